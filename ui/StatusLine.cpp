/*
 * Passes the layout's size questions on to an inner label and fits that label to its own rectangle
 * by hand. SetText and resizeEvent share shownHeight.
 */
#include "StatusLine.h"

#include <QLabel>

StatusLine::StatusLine(QWidget* parent) : QWidget(parent), label(new QLabel(this))
{
    label->setWordWrap(true);
    QSizePolicy policy = label->sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatusLine::SetText(const QString& text)
{
    label->setText(text);
    const int height = label->heightForWidth(width());
    if (height != shownHeight) {
        shownHeight = height;
        updateGeometry();
    }
}

QSize StatusLine::sizeHint() const { return label->sizeHint(); }

QSize StatusLine::minimumSizeHint() const { return label->minimumSizeHint(); }

int StatusLine::heightForWidth(int width) const { return label->heightForWidth(width); }

void StatusLine::resizeEvent(QResizeEvent* event)
{
    label->setGeometry(rect());
    // Worked out again for the new width, so that the next SetText does not compare against a
    // height from the old one.
    shownHeight = label->heightForWidth(width());
    QWidget::resizeEvent(event);
}
