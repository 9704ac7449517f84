// Time to append one line to the monitor log when it already holds 1,000 and
// 100,000 lines, and the memory each line costs; then the same with the window's
// bound (the newest 20,000 lines): the append at the bound, which drops the
// oldest lines, and the memory, which stays flat however long it runs.
#include "BenchMode.h"
#include "MonitorLog.h"
#include "MonitorLogFile.h"
#include "ProcessMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <cstdio>

namespace {

const QString kLine = QStringLiteral("接收: \r\n01 03 04 09 C4 F8 00 FB 92");

// Mean microseconds for one AddMonitorLine over `samples` appends, shown window.
double appendMicros(MonitorLog& w, int samples)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < samples; ++i)
        w.AddMonitorLine(kLine);
    QCoreApplication::processEvents();
    return static_cast<double>(t.nsecsElapsed()) / 1000.0 / samples;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 400);
    MonitorLog w(&window);
    w.setGeometry(0, 0, 629, 107);
    window.show();
    QCoreApplication::processEvents();

    int held = 0;
    const long before = ResidentKb();
    const QList<int> targets = ShortBenchRun() ? QList<int>{1000} : QList<int>{1000, 10000, 100000};
    for (int target : targets) {
        while (held < target) {
            w.AddMonitorLine(kLine);
            held += 2;
        }
        QCoreApplication::processEvents();
        std::printf("| monitor log, append one frame entry at %d lines | %.1f µs (resident %ld kB) |\n", held,
                    appendMicros(w, 200), ResidentKb());
        held += 400;
    }
    const long after = ResidentKb();
    std::printf("| monitor log, memory per line | about %.0f bytes |\n", (after - before) * 1024.0 / held);

    {
        MonitorLog bounded(&window);
        bounded.setGeometry(0, 0, 629, 107);
        BoundMonitorLog(&bounded);
        bounded.show();
        long atBound = 0;
        int appended = 0;
        const QList<int> boundTargets =
            ShortBenchRun() ? QList<int>{2 * kMonitorLogMaxLines}
                            : QList<int>{2 * kMonitorLogMaxLines, 10 * kMonitorLogMaxLines, 20 * kMonitorLogMaxLines};
        for (int target : boundTargets) {
            // In the tool every entry comes from an event, so the loop runs between
            // them; a bounded log left without it for hours would gather posted events.
            while (appended < target) {
                bounded.AddMonitorLine(kLine);
                appended += 2;
                if (appended % 1000 == 0)
                    QCoreApplication::processEvents();
            }
            QCoreApplication::processEvents();
            const double micros = appendMicros(bounded, 200);
            appended += 400;
            if (atBound == 0)
                atBound = ResidentKb();
            std::printf("| monitor log kept to %d lines, append one frame entry after %d lines "
                        "| %.1f µs (%d lines held, "
                        "resident %+ld kB since %d) |\n",
                        kMonitorLogMaxLines, appended, micros, bounded.document()->blockCount(), ResidentKb() - atBound,
                        2 * kMonitorLogMaxLines);
        }
    }
    return 0;
}
