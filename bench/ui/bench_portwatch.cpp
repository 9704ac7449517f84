// What following the hardware costs with the port closed:
// - CPU share of one core over a period (default 60 s, or the first argument),
//   the main window loaded and idle, with the device folders watched and without;
// - one look after a folder changed (the snapshot) and one refresh of the list;
// - one try again of a port another program holds, which the window makes every
//   few seconds while its port is closed;
// - for comparison, one reading of the system's port list, which a poll every
//   second would pay each second.
#include "BenchMode.h"
#include "DeviceLock.h"
#include "PortListWatcher.h"
#include "PortSurvey.h"
#include "Prompt.h"
#include "PseudoTerminal.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU share of one core while the event loop runs for `seconds`.
double idleShare(int seconds)
{
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // A loop of its own: quitting the application would close the window.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - before) / (wall.nsecsElapsed() / 1e9) * 100.0;
}

template <typename F>
double meanMicros(int samples, F&& f)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < samples; ++i)
        f();
    return t.nsecsElapsed() / 1e3 / samples;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : BenchCount(60, 1);
    RecordingPrompt prompt;

    // A virtual module's link in a folder of its own, as ./scripts/run makes it.
    PseudoTerminal master;
    QTemporaryDir run;
    const QString link = run.filePath(QStringLiteral("ttyVIRT"));
    if (master.path().isEmpty() || !QFile::link(master.path(), link))
        return 1;
    qputenv("ZRV7716_PORTS", ("COM3=" + link).toLocal8Bit());
    PComm::UseBackend(std::make_shared<QtSerialBackend>());
    {
        frmMain window(Seams::Real(&prompt));
        window.Form_Load();
        window.show();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

        PortListWatcher& watcher = window.Ports().Watcher();
        const QStringList watched = watcher.Watched();
        const double watching = idleShare(seconds);
        watcher.Watch({});
        const double notWatching = idleShare(seconds);
        std::printf("| idle with the port closed, device folders watched (%lld), CPU share over %d s | %.2f %% |\n",
                    static_cast<long long>(watched.size()), seconds, watching);
        std::printf("| idle with the port closed, nothing watched, CPU share over %d s | %.2f %% |\n", seconds,
                    notWatching);

        const QStringList named{link};
        std::printf("| port list, one look after a folder changed (snapshot) | %.0f µs |\n",
                    meanMicros(50, [&] { (void)PortListWatcher::DeviceSnapshot(named); }));
        std::printf("| port list, one refresh (ports tried, list and survey) | %.0f µs |\n",
                    meanMicros(10, [&] { window.Ports().RefreshPortList(); }));
        std::printf("| port list, one reading of the system's ports (a 1 s poll pays it every second) | %.0f µs |\n",
                    meanMicros(50, [] { (void)QSerialPortInfo::availablePorts(); }));
        {
            // Another holder of the device, as this program's other front holds it: Qt
            // Serial Port's lock file under the device's name, exclusive mode and flock
            // (which hold off root too, where exclusive mode alone does not).
            QSerialPort holder;
            holder.setPortName(DeviceToOpen(link));
            if (holder.open(QIODevice::ReadWrite) && LockOpenDevice(static_cast<int>(holder.handle())) == 0) {
                const double tryMicros = meanMicros(50, [] {
                    if (sio_open(3) == PComm::SIO_OK)
                        std::abort(); // the holder must keep it
                    sio_close(3);
                });
                std::printf("| a port another program holds, tried again (every %d s while the port is closed) | %.0f "
                            "µs, %.4f %% of one core |\n",
                            PortListWatcher::RecheckMs / 1000, tryMicros,
                            tryMicros / (PortListWatcher::RecheckMs * 1000.0) * 100.0);
            }
        }
        window.Form_Unload();
    }
    PComm::UseBackend(nullptr);
    return 0;
}
