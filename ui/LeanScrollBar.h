#pragma once
// A scroll bar that paints again only what a change of its range or value
// changes: the handle's old and new places when the handle moved, the arrows
// when the value reaches or leaves an end, nothing when it looks as it was last
// painted (a long log that grows by a line keeps its handle at the bottom, at
// its least length). Everything else (size, hover, presses, enabling, style)
// repaints it whole, as any scroll bar.

#include <QRect>
#include <QScrollBar>
#include <QStyle>

class LeanScrollBar final : public QScrollBar
{
    Q_OBJECT
public:
    explicit LeanScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What a paint of the bar depends on, with the range and the value.
    struct Look
    {
        QRect handle;
        QSize size;
        QStyle::State state;
        QStyle::SubControls active;
        bool atMinimum = false, atMaximum = false, empty = false;
    };
    Look CurrentLook() const;
    QRect SubControl(QStyle::SubControl control) const;

    Look shown; // as last painted
    bool painted = false;
};
