#include "FittingLabel.h"

#include <QResizeEvent>
#include <algorithm>

QSize FittingLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    if (wordWrap() && width() > 0)
        size.setHeight(std::max(size.height(), heightForWidth(width())));
    return size;
}

void FittingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // At another width the text takes another number of lines.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}
