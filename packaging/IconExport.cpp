// Writes the program's icon as PNGs for the desktop's icon theme:
//   zrv7716-icon-export OUT_DIR SIZE...
// creates OUT_DIR/<n>x<n>/apps/zrv7716.png for each SIZE.
#include "AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <cstdio>

namespace {

// The icon at exactly n×n. A size the icon has no picture for is scaled from the
// largest it has, since the theme wants every size filled edge to edge.
QImage Render(const QIcon& icon, int n)
{
    QSize largest;
    for (const QSize& s : icon.availableSizes())
        if (s.width() * s.height() > largest.width() * largest.height())
            largest = s;
    const QSize target(n, n);
    const QSize source = largest.isValid() && largest.width() < n ? largest : target;
    QImage image = icon.pixmap(source, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "Usage: zrv7716-icon-export OUT_DIR SIZE...\n");
        return 2;
    }
    const QIcon icon = AppIcon();
    if (icon.isNull()) {
        std::fprintf(stderr, "zrv7716-icon-export: the icon is empty\n");
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || n < 1 || n > 1024) {
            std::fprintf(stderr, "zrv7716-icon-export: bad size %s\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1x%1/apps").arg(n);
        const QString file = out.filePath(dir + QStringLiteral("/zrv7716.png"));
        const QImage image = Render(icon, n);
        if (!out.mkpath(dir) || image.size() != QSize(n, n) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "zrv7716-icon-export: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
