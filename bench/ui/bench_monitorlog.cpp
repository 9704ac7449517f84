// Time to append one line to the monitor log when it already holds 1,000 and
// 100,000 lines, and the memory each line costs.
#include "BenchMode.h"
#include "MonitorLog.h"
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
    return 0;
}
