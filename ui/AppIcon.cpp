#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon AppIcon()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // Glass: a rounded stem ending in a bulb.
    QPainterPath glass;
    glass.addRoundedRect(QRectF(9, 1.5, 6, 15), 3, 3);
    glass.addEllipse(QRectF(6.5, 13.5, 11, 9.5));
    p.setPen(QPen(QColor(40, 40, 60), 1.2));
    p.setBrush(QColor(235, 240, 250));
    p.drawPath(glass.simplified());

    // Mercury column and bulb.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 30, 30));
    p.drawRoundedRect(QRectF(11, 6, 2, 10), 1, 1);
    p.drawEllipse(QRectF(8.5, 15.5, 7, 6));

    // Scale marks.
    p.setPen(QPen(QColor(40, 40, 60), 1));
    for (int y = 4; y <= 12; y += 4)
        p.drawLine(QPointF(16.5, y + 0.5), QPointF(19, y + 0.5));
    p.end();

    QIcon icon;
    icon.addPixmap(pixmap);
    return icon;
}
