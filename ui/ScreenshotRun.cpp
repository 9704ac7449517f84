#include "ScreenshotRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QWidget>
#include <cstdio>

bool SavePicture(QWidget* widget, const QString& path)
{
    QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

void RunFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool RunUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

QString StartVirtualModule(QProcess& sim, const QString& linkPath, const QStringList& arguments)
{
    QString simPath = qEnvironmentVariable("ZRV7716_SIM");
    if (simPath.isEmpty())
        simPath = QCoreApplication::applicationDirPath() + QStringLiteral("/zrv7716-sim");
    sim.start(simPath, QStringList{QStringLiteral("--link"), linkPath} + arguments);
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the virtual module %s did not start\n", qPrintable(simPath));
        return QString();
    }
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}
