#include "AppIcon.h"

#include <QCoreApplication>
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

// The icon drawn once for the application and shared by every window that asks
// (the pictures at the six sizes hold 360 kB); it goes with the application.
class SharedIcon final : public QObject
{
public:
    explicit SharedIcon(QObject* application) : QObject(application)
    {
        setObjectName(QStringLiteral("zrvSharedAppIcon"));
        // Drawn at every size the desktop asks for, so large icons stay sharp.
        for (int n : {24, 32, 48, 64, 128, 256})
            icon.addPixmap(Thermometer(n));
    }
    QIcon icon;
};

} // namespace

QIcon AppIcon()
{
    QObject* application = QCoreApplication::instance();
    if (!application)
        return SharedIcon(nullptr).icon;
    for (QObject* child : application->children())
        if (auto* shared = dynamic_cast<SharedIcon*>(child))
            return shared->icon;
    return (new SharedIcon(application))->icon;
}
