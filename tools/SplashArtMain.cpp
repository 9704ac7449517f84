// zrv7716-splash-art: draws the splash window's picture once per language into
// PNG files, at build time, for the program to carry as resources.
//   zrv7716-splash-art OUTDIR ENGLISH_QM
// writes OUTDIR/splash-zh.png (the texts as written) and OUTDIR/splash-en.png
// (with the English translation ENGLISH_QM installed).
#include "SplashArt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTranslator>
#include <cstdio>

namespace {

bool Write(const QImage& picture, const QString& path)
{
    if (picture.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "zrv7716-splash-art: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zrv7716-splash-art OUTDIR ENGLISH_QM\n");
        return 2;
    }
    // Drawn off screen, as the build has no display, with the fonts of the build machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime; // Qt asks for one and warns without it
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    if (!Write(DrawSplashArt(), out.filePath(QStringLiteral("splash-zh.png"))))
        return 1;
    QTranslator english;
    if (!english.load(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "zrv7716-splash-art: cannot load %s\n", argv[2]);
        return 1;
    }
    QCoreApplication::installTranslator(&english);
    return Write(DrawSplashArt(), out.filePath(QStringLiteral("splash-en.png"))) ? 0 : 1;
}
