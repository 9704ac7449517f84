/*
 * Gives a screenshot program its building blocks: start the simulator, let the application catch
 * up, save a widget's picture. The waits run a nested event loop, so timers and repaints go on
 * while the caller's code stands still.
 */
#include "ScreenshotRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <cstdio>

bool SavePicture(QWidget* widget, const QString& path)
{
    QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// Both wait in the event loop rather than spinning it: processEvents() with a
// time limit returns at once when nothing is pending, which kept a core busy.
void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RunUntil(const std::function<bool()>& done, int limitMs)
{
    if (done())
        return true;
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer check;
    // Asked every 20 ms, so the return can come up to one tick after done() turns true or the
    // limit passes.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() >= limitMs)
            loop.quit();
    });
    check.start(20);
    loop.exec();
    // Asked once more, so a condition that came true on the limit's own tick still counts as
    // success.
    return done();
}

QString StartVirtualModule(QProcess& sim, const QString& linkPath, const QStringList& arguments)
{
    QString simPath = qEnvironmentVariable("ZRV7716_SIM");
    if (simPath.isEmpty())
        simPath = QCoreApplication::applicationDirPath() + QStringLiteral("/zrv7716-sim");
    sim.start(simPath, QStringList{QStringLiteral("--link"), linkPath} + arguments);
    // Up to 5 s for the process, then up to 5 s for its first output, which is read as the link's
    // path.
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the virtual module %s did not start\n", qPrintable(simPath));
        return QString();
    }
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}
