// Wall time of an auto-search that finds the virtual module (as COM3 at each of
// a few rates), against the sum of the waits the scan plans.
#include "BenchMode.h"
#include "SimProcess.h"
#include "SimSearch.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QList<int> rates = ShortBenchRun() ? QList<int>{9600} : QList<int>{2400, 9600, 115200};
    int notFound = 0;
    for (int rate : rates) {
        SimProcess sim;
        if (!sim.start({QStringLiteral("--baud"), QString::number(rate)})) {
            std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
            return 1;
        }
        SimSearch search(sim.linkPath());
        const bool ended = search.Run(60000);
        const bool found = ended && search.window->Combt->currentText() == QString::number(rate);
        const int planned = search.PlannedWaitsMs();
        std::printf("| auto-search finding the module at %d bit/s on COM3 | wall %lld ms, planned waits %d ms, rest "
                    "%lld ms%s |\n",
                    rate, search.wallMs, planned, search.wallMs - planned, found ? "" : " (NOT FOUND)");
        notFound += found ? 0 : 1;
    }
    return notFound == 0 ? 0 : 4;
}
