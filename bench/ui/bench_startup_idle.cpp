// Start-up and idle cost of the tool:
// - from process start to the splash painted, and the hand-over time line
//   (main window shown, splash closed) against the planned 1.5 s and 2.0 s;
// - with the port open and nothing arriving: CPU share of one core over a
//   period (default 60 s, or the first argument) and resident memory.
#include "BenchMode.h"
#include "MemorySerialBackend.h"
#include "ProcessMemory.h"
#include "Prompt.h"
#include "PseudoTerminal.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "Startup.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Milliseconds since this process started (the kernel keeps the start in clock ticks).
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name before the last ')' may itself hold spaces or brackets, so the split begins
    // after it, and the 2 skips ") ". The first item is then field 3 of the line, which puts field
    // 22 at index 19.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    // The kernel counts the start from boot with suspended time included, so the clock read here
    // must include it too.
    clock_gettime(CLOCK_BOOTTIME, &now);
    // With 100 ticks a second, a start at 12345 ticks is 123450 ms; at 123.70 s since boot the
    // result is 250 ms, in steps of 10 ms.
    return (now.tv_sec + now.tv_nsec / 1e9) * 1000.0 - startTicks * 1000.0 / sysconf(_SC_CLK_TCK);
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Notes when the first paint event reaches the watched widget. A filter runs before the widget's
// own handler, so the time is that of the event's arrival, before the drawing.
class PaintWatch : public QObject
{
public:
    double paintedAtMs = -1;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && paintedAtMs < 0)
            paintedAtMs = msSinceProcessStart();
        // The event must go on to the widget; returning true would swallow it and nothing would be
        // drawn.
        return false;
    }
};

void startUp(RecordingPrompt& prompt)
{
    auto backend = std::make_shared<MemorySerialBackend>();
    backend->AddPort(1);
    PComm::UseBackend(backend);

    // Includes the making of the QApplication, which main does first.
    const double beforeMain = msSinceProcessStart();
    Main(&prompt);
    // The splash may be deleted while events run below; the QPointer then turns null, which the
    // loop takes as closed.
    QPointer<frmSplash> splash;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<frmSplash*>(w))
            splash = s;
    if (!splash)
        return;
    PaintWatch watch;
    splash->installEventFilter(&watch);
    QElapsedTimer sinceShow;
    sinceShow.start();
    double mainShownMs = -1, splashClosedMs = -1;
    // Ends once the splash is gone, or after 3 s. A step not seen by then keeps its -1, which is
    // printed as it stands.
    while (sinceShow.elapsed() < 3000 && splashClosedMs < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (mainShownMs < 0 && splash && splash->MainWindow() && splash->MainWindow()->isVisible())
            mainShownMs = sinceShow.nsecsElapsed() / 1e6;
        if (!splash || !splash->isVisible())
            splashClosedMs = sinceShow.nsecsElapsed() / 1e6;
    }
    std::printf("| start-up, process start to Main | %.0f ms |\n", beforeMain);
    std::printf("| start-up, process start to splash painted | %.0f ms |\n", watch.paintedAtMs);
    std::printf("| hand-over, main window shown after the splash (planned 1500 ms) | %.0f ms |\n", mainShownMs);
    std::printf("| hand-over, splash closed (planned 2000 ms) | %.0f ms |\n", splashClosedMs);
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    // No event loop is running here to carry out deferred deletions, so they are delivered by
    // hand, before the backend is taken away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PComm::UseBackend(nullptr);
}

void idle(RecordingPrompt& prompt, int seconds)
{
    PseudoTerminal master;
    if (master.path().isEmpty())
        return;
    PComm::UseBackend(std::make_shared<QtSerialBackend>(QMap<int, QString>{{1, master.path()}}));
    {
        // The inner scope destroys the window while its backend is still set.
        frmMain window(Seams::Real(&prompt));
        window.Form_Load();
        window.show();
        window.Combt->setCurrentIndex(window.Combt->findText(QStringLiteral("9600")));
        window.cmdOpenPort_Click();
        QElapsedTimer settle;
        settle.start();
        // Lets the work of showing the window and opening the port pass, so that neither figure
        // below is taken in the middle of it.
        while (settle.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const long rss = ResidentKb();
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
        QApplication::exec();
        // Divides by the measured time, since the timer may fire late: 0.12 s of CPU in 60 s gives
        // 0.20 %.
        const double share = (cpuSeconds() - cpuBefore) / (wall.nsecsElapsed() / 1e9) * 100.0;
        std::printf("| idle with the port open, CPU share of one core over %d s | %.2f %% |\n", seconds, share);
        std::printf("| idle with the port open, resident memory | %.1f MB |\n", rss / 1024.0);
        window.Form_Unload();
    }
    PComm::UseBackend(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // startUp closes all top-level windows, and that must not ask the application to quit while
    // idle still needs its event loop.
    app.setQuitOnLastWindowClosed(false);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : BenchCount(60, 1);
    RecordingPrompt prompt;
    // Has to come first: its figures count from process start, and the idle period would be added
    // to them.
    startUp(prompt);
    idle(prompt, seconds);
    return 0;
}
