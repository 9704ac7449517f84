#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The thermometer drawn on a 24-unit grid, at n×n pixels.
QPixmap Thermometer(int n)
{
    QPixmap pixmap(n, n);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(n / 24.0, n / 24.0);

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
    return pixmap;
}

} // namespace

QIcon AppIcon()
{
    // Drawn at every size the desktop asks for, so large icons stay sharp.
    QIcon icon;
    for (int n : {24, 32, 48, 64, 128, 256})
        icon.addPixmap(Thermometer(n));
    return icon;
}
