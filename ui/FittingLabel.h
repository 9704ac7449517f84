#pragma once
// A word-wrapped label that asks its layout for the height its text takes at its
// present width. A QFormLayout inside a group box gives a wrapped field the
// height of one line, whatever its heightForWidth says, and the rest of a longer
// text (a check's verdict in Chinese, twenty readings) is cut off.

#include <QLabel>

class FittingLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
