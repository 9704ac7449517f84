// zrv-records-writer URL COUNT BATCH QUEUE: keeps COUNT provision records through
// the record keeper, as a provisioning bench does, and prints
// "stored S queued Q us-per-record N".
#include "RecordKeeper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    QString error;
    const std::optional<RecordsTarget> target = ParseRecordsUrl(args[1], error);
    if (!target) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    RecordKeeper keeper(*target, args[4]);
    // Text that is not a number becomes 0, so nothing is kept and zeros are printed.
    const int count = args[2].toInt();
    int stored = 0, queued = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        ProductionRecord r = NewRecord(QStringLiteral("provision"), QStringLiteral("zrv-records-writer"));
        // Gives each process its own block of 100 numbers: pid 54321 yields 432100 + i. Writers
        // running side by side stay apart while COUNT is at most 100 and their pids differ in the
        // last four digits.
        r.moduleId = QCoreApplication::applicationPid() % 10000 * 100 + i;
        // Stations run from 1 to 247 and start again: i = 247 gives 1.
        r.station = 1 + i % 247;
        r.line = QStringLiteral("9600 8N1");
        r.batch = args[3];
        r.values = {{QStringLiteral("station"), QStringLiteral("1"), QString::number(r.station)}};
        r.passed = true;
        const KeepOutcome o = keeper.Keep(r);
        stored += o.stored ? 1 : 0;
        queued += o.queued ? 1 : 0;
        if (!o.stored)
            std::fprintf(stderr, "%s\n", qPrintable(o.why));
    }
    // The average covers failed records too. 3000000 ns for 2 records give 1500; a count of 0
    // skips the division.
    const qint64 us = count > 0 ? timer.nsecsElapsed() / 1000 / count : 0;
    std::printf("stored %d queued %d us-per-record %lld\n", stored, queued, static_cast<long long>(us));
    return 0;
}
