// The live trend as a user runs it: the program's own start (splash, then the
// main window), the port opened on the virtual module at 9600 bit/s, the trend
// window opened from the menu ("实时曲线"), reading CH1 and CH2 every second.
// Over the period (default 60 s): CPU share of one core, resident and private
// dirty memory at its end, the reads, the threads of the process and the font
// files it maps; then,
// the trend stopped, 10 s with the port open and nothing sent (what holding
// the line open costs). Run it on
// a real display (./scripts/bench runs it under Xvfb); the platform is named.
//   bench_window_trend [SECONDS [SIM ARGS...]]   default (or 0) 60; ZRV_BENCH_SHORT=1: 5 s
//   bench_window_trend 0 --usb-latency 16        the module's bytes handed over as by a USB adapter
#include "BenchMode.h"
#include "FormControl.h"
#include "LeanMemory.h"
#include "ProcFigures.h"
#include "Prompt.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "SimProcess.h"
#include "Startup.h"
#include "TrendWindow.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void RunEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The main window once the splash has handed over and closed.
frmMain* StartLikeTheProgram(RecordingPrompt& prompt)
{
    Main(&prompt);
    QPointer<frmSplash> splash;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<frmSplash*>(w))
            splash = s;
    QPointer<frmMain> window;
    QElapsedTimer t;
    t.start();
    while (splash && t.elapsed() < 5000) {
        if (splash->MainWindow())
            window = splash->MainWindow();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    RunEvents(300); // the splash's deletion and what follows it
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program's main does.
    LimitMallocArenas();
    QApplication app(argc, argv);
    LimitWorkerThreads();
    app.setQuitOnLastWindowClosed(false);
    const int seconds = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : BenchCount(60, 5);
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default platform"));

    // Further arguments go to the virtual module: --usb-latency 16 hands its bytes
    // over as a USB adapter does, instead of each as it comes off the line.
    QStringList simArgs{QStringLiteral("--baud"), QStringLiteral("9600")};
    for (int i = 2; i < argc; ++i)
        simArgs << QString::fromLocal8Bit(argv[i]);
    const QString line = simArgs.size() > 2 ? QStringLiteral("zrv7716-sim ") + simArgs.mid(2).join(QLatin1Char(' '))
                                            : QStringLiteral("each byte as it comes off the line");
    SimProcess sim;
    if (!sim.start(simArgs)) {
        std::fprintf(stderr, "virtual module: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    PComm::UseBackend(std::make_shared<QtSerialBackend>(QMap<int, QString>{{1, sim.linkPath()}}));
    RecordingPrompt prompt;
    QPointer<frmMain> window = StartLikeTheProgram(prompt);
    if (!window) {
        std::fprintf(stderr, "the main window did not come up\n");
        return 1;
    }
    window->ComboPort->setCurrentIndex(window->ComboPort->findText(QStringLiteral("COM1")));
    window->Combt->setCurrentIndex(window->Combt->findText(QStringLiteral("9600")));
    window->cmdOpenPort_Click();
    auto* trendAction = window->findChild<QAction*>(QStringLiteral("trendAction"));
    if (!window->oComm() || !trendAction) {
        std::fprintf(stderr, "port not opened or no trend in the menu\n");
        return 1;
    }
    trendAction->trigger();
    auto* trend = window->findChild<TrendWindow*>();
    if (!trend)
        return 1;
    Named<QDoubleSpinBox>(*trend, "intervalBox")->setValue(1.0);
    int reads = 0, gaps = 0;
    QObject::connect(&trend->Schedule(), &TrendSchedule::SampleTaken, [&](const TrendSample& s) {
        ++reads;
        if (s.problem != TrendProblem::None)
            ++gaps;
    });
    Named<QPushButton>(*trend, "startButton")->click();
    RunEvents(2000); // the first reads and redraws
    // A program just linked has its pages dirty in the page cache until they are
    // written out, and /proc counts them as the process's private dirty memory.
    sync();

    const pid_t self = getpid();
    const double cpuBefore = ProcFigures::CpuSeconds(self);
    const int readsBefore = reads;
    QElapsedTimer wall;
    wall.start();
    // exit, not quit: quit closes every window first.
    QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double share = (ProcFigures::CpuSeconds(self) - cpuBefore) / elapsed * 100.0;
    const long resident = ProcFigures::ResidentKb(self);
    const long privateDirty = ProcFigures::PrivateDirtyKb(self);
    const QStringList threads = ProcFigures::ThreadNames(self);
    const QStringList fonts = ProcFigures::MappedFonts(self);

    if (!window) {
        std::fprintf(stderr, "the main window went away during the run\n");
        return 1;
    }
    trend->Schedule().Stop();
    // The trend stopped, the port still open and nothing sent: what holding the line open costs.
    const int quietSeconds = BenchCount(10, 2);
    RunEvents(1000);
    const double quietCpuBefore = ProcFigures::CpuSeconds(self);
    QElapsedTimer quietWall;
    quietWall.start();
    QTimer::singleShot(quietSeconds * 1000, &app, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    const double quietShare =
        (ProcFigures::CpuSeconds(self) - quietCpuBefore) / (quietWall.nsecsElapsed() / 1e9) * 100.0;
    window->cmdClosePort_Click();
    const QString where = platform + QStringLiteral(", ") + line;
    std::printf("| trend at 1 s for %.0f s in the program (%s), CPU share of one core (aim 0.5 %%) | %.2f %% |\n",
                elapsed, qPrintable(where), share);
    std::printf("| trend at 1 s in the program (%s), resident memory (aim 52 MB) | %.1f MB (private dirty %.1f MB) |\n",
                qPrintable(where), resident / 1024.0, privateDirty / 1024.0);
    std::printf("| trend at 1 s in the program (%s), reads (gaps) | %d (%d) |\n", qPrintable(where),
                reads - readsBefore, gaps);
    std::printf("| trend at 1 s in the program (%s), threads | %lld: %s |\n", qPrintable(where),
                static_cast<long long>(threads.size()), qPrintable(ProcFigures::Summary(threads)));
    std::printf("| trend at 1 s in the program (%s), font files mapped | %s |\n", qPrintable(where),
                qPrintable(fonts.join(QStringLiteral(", "))));
    std::printf("| the trend stopped, the port open, nothing sent, for %d s (%s), CPU share of one core | %.2f %% |\n",
                quietSeconds, qPrintable(where), quietShare);
    std::fflush(stdout);
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PComm::UseBackend(nullptr);
    sim.stop();
    return reads > readsBefore ? 0 : 1;
}
