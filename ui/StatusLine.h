#pragma once
// A word-wrapped label for a status that changes often (a time at every
// reading), in a box of its own without a layout: a new text lays the window
// out again only when it needs another height, not every time. A label set
// straight into the window's layout asks the whole window for its sizes anew
// at each text.

#include <QWidget>

class QLabel;

class StatusLine : public QWidget
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    QLabel* Label() const { return label; }
    void SetText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* label;
    int shownHeight = -1; // the height asked of the layout last
};
