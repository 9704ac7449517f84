// The records store against a real PostgreSQL server the test starts itself:
// two benches writing at once, and a server stopped in the middle of a batch.
#include "ListingCases.h"
#include "RecordKeeper.h"
#include "SqlRecordStore.h"
#include "ThrowawayPostgres.h"

#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the records store and the record keeper against one live PostgreSQL server, started before
// the first test and shared by all of them. The searches write through a store in this process,
// and the two benches are child processes. The last test follows records through a keeper to the
// database, or into its queue file while the server is down. Tests after the searches list by
// batch name, which narrows the shared database to their own records.
RecordsTarget TargetOf(const QString& url)
{
    QString error;
    return *ParseRecordsUrl(url, error);
}

ProductionRecord Sample(int i, const QString& batch)
{
    ProductionRecord r = NewRecord(QStringLiteral("provision"), QStringLiteral("zrv7716-cli 1.0"));
    r.moduleId = 1000 + i;
    r.station = 1 + i;
    r.line = QStringLiteral("9600 8N1");
    r.batch = batch;
    r.passed = true;
    // Adds i milliseconds so that samples made within the same millisecond still get rising times:
    // made at T, samples 0, 1 and 2 carry T, T+1 and T+2. The last test compares a listing with
    // the samples in the order they were made.
    r.timeUtc = QDateTime::fromMSecsSinceEpoch(r.timeUtc.toMSecsSinceEpoch() + i, Qt::UTC);
    return r;
}

// A repeated uuid collapses in the set, so a set smaller than the list means that a record is
// there twice.
QSet<QString> Uuids(const QList<ProductionRecord>& records)
{
    QSet<QString> uuids;
    for (const ProductionRecord& r : records)
        uuids.insert(r.uuid);
    return uuids;
}

} // namespace

class TestRecordsPostgres : public QObject
{
    Q_OBJECT

    ThrowawayPostgres server;
    // Holds a separate queue file for each writer and for the keeper, and is removed with the test
    // object.
    QTemporaryDir dir;

private slots:
    // Qt Test runs this first, and a skip here skips every test. A missing server or driver is a
    // skip, but a server that is there and fails to start is a failure.
    void initTestCase()
    {
        QString why;
        if (!server.Available(why))
            QSKIP(qPrintable(why));
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QSKIP("Qt's PostgreSQL driver (QPSQL) is not installed (on Debian: libqt6sql6-psql)");
        QVERIFY2(server.Start(why), qPrintable(why));
    }

    void listingSearches_data()
    {
        QTest::addColumn<int>("index");
        const QList<ListingCase> cases = ListingCases(QStringLiteral("listing"));
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name) << i;
    }
    void listingSearches()
    {
        QFETCH(int, index);
        // One set of records for all the searches, stored on the first.
        SqlRecordStore store(TargetOf(server.Url()));
        // Built anew for each row, so it has to give equal records on every call: later rows
        // compare these with the ones the first row stored.
        const QList<ProductionRecord> records = ListingRecords(QStringLiteral("listing"));
        QString error;
        if (index == 0)
            for (const ProductionRecord& r : records)
                QVERIFY2(store.Append(r, error), qPrintable(error));
        const ListingCase c = ListingCases(QStringLiteral("listing"))[index];
        const std::optional<QList<ProductionRecord>> got = store.List(c.filter, error);
        QVERIFY2(got, qPrintable(error));
        QList<ProductionRecord> want;
        // The expected numbers are positions in records, and their order counts: 2, 0 would want
        // records[2] before records[0].
        for (int i : c.expected)
            want << records[i];
        QCOMPARE(*got, want);
    }

    // Both start on an empty database, so they also race to make the schema.
    void twoBenchesWritingAtOnceLoseNothing()
    {
        constexpr int kEach = 100;
        QProcess a, b;
        const QStringList common = {server.Url(), QString::number(kEach), QStringLiteral("two-benches")};
        // Both processes are started before either is waited for, otherwise the writes would not
        // overlap.
        a.start(QStringLiteral(ZRV_RECORDS_WRITER), common + QStringList{dir.filePath(QStringLiteral("qa.jsonl"))});
        b.start(QStringLiteral(ZRV_RECORDS_WRITER), common + QStringList{dir.filePath(QStringLiteral("qb.jsonl"))});
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        for (QProcess* p : {&a, &b}) {
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            // Anything left in a queue fails the test even if the writer exits with 0, because the
            // count below looks only at the database.
            QVERIFY2(p->exitCode() == 0 && out.startsWith(QStringLiteral("stored %1 queued 0").arg(kEach)),
                     qPrintable(out + QString::fromUtf8(p->readAllStandardError())));
            qInfo("%s", qPrintable(out.trimmed()));
        }
        SqlRecordStore store(TargetOf(server.Url()));
        QString error;
        const std::optional<QList<ProductionRecord>> all =
            store.List({std::nullopt, QStringLiteral("two-benches"), std::nullopt, false}, error);
        QVERIFY2(all, qPrintable(error));
        QCOMPARE(all->size(), 2 * kEach);
        // The size check alone would miss a lost record hidden by a doubled one: 199 distinct
        // records with one repeated still make 200 rows, but only 199 uuids.
        QCOMPARE(Uuids(*all).size(), 2 * kEach);
        QCOMPARE(store.SchemaVersion(), std::optional<int>(SqlRecordStore::kSchemaVersion));
    }

    void recordsQueuedWhileTheServerIsStoppedArriveOnce()
    {
        const QString batch = QStringLiteral("stopped-midway");
        RecordKeeper keeper(TargetOf(server.Url()), dir.filePath(QStringLiteral("queue.jsonl")));
        QList<ProductionRecord> records;
        for (int i = 0; i < 7; ++i)
            records << Sample(i, batch);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(keeper.Keep(records[i]).stored, qPrintable(keeper.Keep(records[i]).why));
        QString error;
        QVERIFY2(server.Stop(error), qPrintable(error));
        for (int i = 3; i < 6; ++i) {
            const KeepOutcome o = keeper.Keep(records[i]);
            QVERIFY(!o.stored);
            QVERIFY2(o.queued, qPrintable(o.why));
            QVERIFY(!o.why.isEmpty());
        }
        // Records 3, 4 and 5, in the order they were kept.
        QCOMPARE(keeper.Queue().Waiting(), records.mid(3, 3));
        // The restarted server must still hold records 0 to 2 and answer at the target the keeper
        // was given before the stop.
        QVERIFY2(server.Start(error), qPrintable(error));
        // One queued record had reached the server before a kill left it in the queue too.
        SqlRecordStore other(TargetOf(server.Url()));
        QVERIFY2(other.Append(records[3], error), qPrintable(error));
        // Keeping record 6 also sends the waiting queue, with no separate call for it.
        const KeepOutcome o = keeper.Keep(records[6]);
        QVERIFY2(o.stored, qPrintable(o.why));
        // Three were sent; the one already there is not counted as stored.
        QCOMPARE(o.sentFromQueue, 2);
        QVERIFY(keeper.Queue().Waiting().isEmpty());
        const std::optional<QList<ProductionRecord>> stored =
            other.List({std::nullopt, batch, std::nullopt, false}, error);
        QVERIFY2(stored, qPrintable(error));
        // All seven, in order, with record 3 there once although it was sent both directly and
        // from the queue.
        QCOMPARE(*stored, records);
    }
};

QTEST_GUILESS_MAIN(TestRecordsPostgres)
#include "tst_records_postgres.moc"
