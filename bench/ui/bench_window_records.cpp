// What the window's records cost, in this process: the first record (the SQL
// module loaded, the SQLite file made with its schema, one record stored) and
// the memory it adds, a record on the open database, and the records window's
// listing of its newest 2000 (kRecordsListed) out of 5000, with the table filled.
//   bench_window_records [RECORDS]   default 5000 in the file
#include "BenchMode.h"
#include "FakeRequestLine.h"
#include "ManualClock.h"
#include "ProcessMemory.h"
#include "RecordingPrompt.h"
#include "RecordsWindow.h"
#include "SqlStoreLoader.h"
#include "WindowRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

ProductionRecord Sample(int i)
{
    ProductionRecord r = WindowRecords::NewWindowRecord(QStringLiteral("restore"));
    r.moduleId = 14000 + i % 500;
    r.station = 1 + i % 247;
    r.line = QStringLiteral("9600 8N1");
    r.values = {{QStringLiteral("offset1"), QStringLiteral("0.00"), QStringLiteral("0.25")}};
    r.passed = i % 7 != 0;
    return r;
}

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int stored = argc > 1 ? std::atoi(argv[1]) : BenchCount(5000, 500);
    QTemporaryDir dir;
    const QString url = QStringLiteral("sqlite://") + dir.filePath(QStringLiteral("records.sqlite"));
    WindowRecords records({[url](QString& why) { return ParseRecordsUrl(url, why); },
                           dir.filePath(QStringLiteral("q.jsonl")), LoadSqlRecordStore});

    const long before = ResidentKb();
    QElapsedTimer t;
    t.start();
    if (!records.Keep(Sample(0)).stored)
        return 1;
    const double firstMs = double(t.nsecsElapsed()) / 1e6;
    const long after = ResidentKb();

    QList<double> each;
    for (int i = 1; i < 20; ++i) {
        t.restart();
        records.Keep(Sample(i));
        each << double(t.nsecsElapsed()) / 1e6;
    }
    // The rest in one go, through a store of the same file (one transaction each would take minutes).
    {
        QString why;
        std::unique_ptr<RecordStore> bulk = LoadSqlRecordStore(*ParseRecordsUrl(url, why), why);
        for (int i = 20; i < stored; ++i)
            bulk->Append(Sample(i), why);
    }

    ManualClock clock;
    RecordingPrompt prompt;
    FakeRequestLine line;
    RecordsWindow window({&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [] { return false; }},
                         records);
    QList<double> listing;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        window.Refresh();
        listing << double(t.nsecsElapsed()) / 1e6;
    }
    std::printf("| first record of the window (module loaded, SQLite file and schema made) | %.1f ms |\n", firstMs);
    std::printf("| memory the first record adds (Qt Sql, the SQLite driver) | %.1f MB |\n", (after - before) / 1024.0);
    std::printf("| one record on the open SQLite file, median of 19 | %.1f ms |\n", Median(each));
    std::printf("| records window refresh: newest %d of %d, table filled, median of 5 | %.1f ms |\n",
                std::min(stored, int(kRecordsListed)), stored, Median(listing));
    return 0;
}
