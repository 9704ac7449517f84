// The live trend window at its shortest interval (0.5 s) against the virtual
// module over a pseudo-terminal, through a real request cycle: CPU share of one
// core, resident memory over time (it must level off once the chart's span is
// full: 5 minutes by default), and how many reads came back.
//   bench_trend [SECONDS]     default 600; ZRV_BENCH_SHORT=1: 6 s
#include "CycleRequestLine.h"
#include "FormControl.h"
#include "ProcessMemory.h"
#include "Prompt.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "RequestCycle.h"
#include "SimProcess.h"
#include "TrendWindow.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// User and system time of all threads of this process together, so a share worked out from it can
// pass 100 %. Child processes are not counted.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool shortRun = qEnvironmentVariableIntValue("ZRV_BENCH_SHORT") == 1;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : (shortRun ? 6 : 600);

    SimProcess sim;
    if (!sim.start()) {
        std::fprintf(stderr, "virtual module: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    constexpr int kPort = 3;
    // The number 3 is only the key in this map; OpenComm below must be given the same one to reach
    // the module's link.
    PComm::UseBackend(std::make_shared<QtSerialBackend>(QMap<int, QString>{{kPort, sim.linkPath()}}));
    RecordingPrompt prompt;
    const Seams seams = Seams::Real(&prompt);
    RequestCycle cycle(seams);
    cycle.SetAllowMonitor(true);
    cycle.CreatePortObject();
    if (cycle.oComm()->OpenComm(kPort, 9600, 0, 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(sim.linkPath()));
        return 1;
    }
    CycleRequestLine line(cycle);
    TrendWindow window({&line, seams, [] { return QStringLiteral("1"); }, [] { return false; }});
    Named<QDoubleSpinBox>(window, "intervalBox")->setValue(0.5);
    window.show();

    int samples = 0, gaps = 0;
    // A sample with a problem counts in both, so 1200 reads (3 gaps) means 1197 without one. The
    // lambda holds references to locals of main, which outlive the last event loop run.
    QObject::connect(&window.Schedule(), &TrendSchedule::SampleTaken, [&](const TrendSample& s) {
        ++samples;
        if (s.problem != TrendProblem::None)
            ++gaps;
    });

    QList<long> rssByMinute;
    QElapsedTimer clock;
    // Read before the click, so the cost of starting the trend is part of the share.
    const double cpuStart = CpuSeconds();
    clock.start();
    Named<QPushButton>(window, "startButton")->click();
    QTimer minute;
    // In a short run an entry stands for a second, not a minute; the default 6 s then stay below
    // the ten entries the growth row needs.
    minute.setInterval(shortRun ? 1000 : 60000);
    QObject::connect(&minute, &QTimer::timeout, [&] {
        rssByMinute << ResidentKb();
        // Progress goes to stderr, which leaves stdout to the table rows.
        std::fprintf(stderr, "%3lld s: %ld kB resident, %d reads, %d gaps\n", clock.elapsed() / 1000,
                     rssByMinute.last(), samples, gaps);
    });
    minute.start();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    // Taken after the start click but before the event loop runs, so the memory the samples add
    // comes on top of it.
    const long rssAtStart = ResidentKb();
    app.exec();
    const double wall = clock.elapsed() / 1000.0;
    const double cpu = CpuSeconds() - cpuStart;
    const long rssEnd = ResidentKb();

    // Taken down in the reverse order of use: the schedule stops asking before the port closes,
    // and the port closes before the module behind it ends.
    window.Schedule().Stop();
    cycle.oComm()->CloseComm();
    sim.stop();

    std::printf("| trend at 0.5 s for %.0f s, CPU share of one core | %.2f %% |\n", wall, 100.0 * cpu / wall);
    // One read every 0.5 s makes 2.00 per second the most to expect, about 1200 reads in 600 s; a
    // lower rate shows reads falling behind.
    std::printf("| trend at 0.5 s, reads (gaps) | %d (%d), %.2f per second |\n", samples, gaps, samples / wall);
    std::printf("| trend at 0.5 s, resident memory at start / end | %.1f MB / %.1f MB |\n", rssAtStart / 1024.0,
                rssEnd / 1024.0);
    // The first entry comes after one minute, so index 4 is minute 5 and index 9 is minute 10.
    // Shorter runs leave the row out.
    if (rssByMinute.size() >= 10) {
        const long fifth = rssByMinute[4], tenth = rssByMinute[9];
        std::printf("| trend at 0.5 s, resident memory growth minute 5 to 10 (span 5 min) | %+ld kB |\n",
                    tenth - fifth);
    }
    // A run without a single sample fails, so a caller can tell it from a measurement; samples
    // that were all gaps still pass.
    return samples > 0 ? 0 : 1;
}
