#include "SplashArt.h"

#include <QCoreApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

QFont ArtFont(int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                   QStringLiteral("Microsoft YaHei"), QStringLiteral("AR PL UMing CN"), QStringLiteral("SimSun")});
    f.setPixelSize(pixelSize);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

void DrawBackground(QPainter& p, const QRectF& area)
{
    QLinearGradient sky(area.topLeft(), area.bottomRight());
    sky.setColorAt(0.0, QColor(12, 34, 66));
    sky.setColorAt(0.55, QColor(18, 82, 112));
    sky.setColorAt(1.0, QColor(28, 132, 140));
    p.fillRect(area, sky);

    // Faint isotherms across the picture.
    p.setPen(QPen(QColor(255, 255, 255, 22), 1.5));
    for (int i = 0; i < 9; ++i) {
        QPainterPath wave;
        const double y = 90 + i * 62;
        wave.moveTo(0, y);
        wave.cubicTo(220, y - 50, 520, y + 60, 800, y - 10);
        p.drawPath(wave);
    }

    QRadialGradient glow(QPointF(560, 300), 300);
    glow.setColorAt(0, QColor(255, 255, 255, 40));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(area, glow);
}

// A thermistor bead on two leads, from the module's terminal to the bead.
void DrawThermistor(QPainter& p, QPointF terminal, QPointF bead, const QColor& colour)
{
    QPainterPath lead;
    lead.moveTo(terminal);
    lead.cubicTo(terminal + QPointF(0, 80), bead + QPointF(-90, -40), bead);
    p.setPen(QPen(QColor(230, 230, 230), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lead);
    p.drawPath(lead.translated(8, 0));

    QRadialGradient shine(bead + QPointF(-4, -5), 18);
    shine.setColorAt(0, colour.lighter(170));
    shine.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(160), 1.5));
    p.setBrush(shine);
    p.drawEllipse(bead + QPointF(4, 0), 16, 13);
}

void DrawModule(QPainter& p)
{
    const QRectF body(470, 150, 210, 300);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(body.translated(10, 12), 14, 14);

    QLinearGradient shell(body.topLeft(), body.topRight());
    shell.setColorAt(0, QColor(232, 236, 240));
    shell.setColorAt(1, QColor(196, 204, 212));
    p.setBrush(shell);
    p.setPen(QPen(QColor(90, 100, 110), 2));
    p.drawRoundedRect(body, 14, 14);

    // Terminal rows on top and bottom.
    p.setBrush(QColor(40, 110, 60));
    p.setPen(QPen(QColor(20, 60, 30), 1.5));
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(body.left() + 22 + i * 44, body.top() - 18, 32, 22));
        p.drawRect(QRectF(body.left() + 22 + i * 44, body.bottom() - 4, 32, 22));
    }

    // Face plate with the model and two status lights.
    const QRectF plate(body.left() + 24, body.top() + 40, body.width() - 48, 150);
    p.setBrush(QColor(30, 52, 84));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(plate, 8, 8);
    p.setPen(QColor(235, 240, 250));
    p.setFont(ArtFont(30, true));
    p.drawText(plate.adjusted(0, 18, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("ZRV7716"));
    p.setFont(ArtFont(15, false));
    p.drawText(plate.adjusted(0, 66, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("NTC × 2  ·  RS-485"));
    p.setBrush(QColor(70, 220, 110));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(plate.left() + 40, plate.bottom() - 26), 6, 6);
    p.setBrush(QColor(250, 180, 40));
    p.drawEllipse(QPointF(plate.left() + 70, plate.bottom() - 26), 6, 6);

    p.setPen(QColor(60, 70, 80));
    p.setFont(ArtFont(13, false));
    p.drawText(QRectF(body.left(), body.bottom() - 70, body.width(), 24), Qt::AlignHCenter,
               QStringLiteral("Modbus RTU"));
}

} // namespace

QImage DrawSplashArt()
{
    // RGB32, the format of an opaque pixmap on a 24- or 32-bit screen, so the
    // picture is the one the splash drew on its own pixmap.
    QImage picture(kSplashPictureWidth, kSplashPictureHeight, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(0, 0, kSplashPictureWidth, kSplashPictureHeight);

    DrawBackground(p, area);
    DrawThermistor(p, QPointF(514, 468), QPointF(360, 560), QColor(200, 60, 50));
    DrawThermistor(p, QPointF(602, 468), QPointF(700, 590), QColor(60, 90, 200));
    DrawModule(p);

    // The product's name on the left, over three lines: "ZRV7716 温度变送器工具",
    // in English "ZRV7716 Temperature Transmitter Tool".
    p.setPen(Qt::white);
    p.setFont(ArtFont(64, true));
    p.drawText(QRectF(56, 150, 400, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZRV7716"));
    p.setFont(ArtFont(28, false));
    p.drawText(QRectF(60, 240, 400, 44), Qt::AlignLeft | Qt::AlignVCenter,
               QCoreApplication::translate("SplashPicture", "温度变送器"));
    p.setPen(QColor(190, 225, 235));
    p.setFont(ArtFont(20, false));
    p.drawText(QRectF(60, 292, 400, 34), Qt::AlignLeft | Qt::AlignVCenter,
               QCoreApplication::translate("SplashPicture", "工具"));
    p.setPen(QPen(QColor(255, 255, 255, 120), 2));
    p.drawLine(QPointF(60, 340), QPointF(380, 340));
    p.setPen(QColor(220, 235, 240));
    p.setFont(ArtFont(16, false));
    p.drawText(QRectF(60, 352, 400, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QCoreApplication::translate("SplashPicture", "双通道 NTC  ·  0.1 ℃ / 0.01 ℃"));
    p.end();
    return picture;
}
