// The records store on SQLite, its queue and the URLs that name a store.
#include "ListingCases.h"
#include "RecordKeeper.h"
#include "SqlRecordStore.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// A provision record with a fresh identity at each call, so two samples with the same arguments
// are still two records.
ProductionRecord Sample(qint64 id, int station, bool passed = true, const QString& batch = QStringLiteral("B"))
{
    ProductionRecord r = NewRecord(QStringLiteral("provision"), QStringLiteral("zrv7716-cli 1.0"));
    r.moduleId = id;
    r.station = station;
    r.line = QStringLiteral("9600 8N1");
    r.batch = batch;
    // The two changes let a comparison notice lost values or a changed order; the station's new
    // value follows the argument.
    r.values = {{QStringLiteral("station"), QStringLiteral("1"), QString::number(station)},
                {QStringLiteral("offset1"), QStringLiteral("0.00"), QStringLiteral("1.50")}};
    r.passed = passed;
    // The reason mixes Chinese text with quotation marks, so it comes back equal only if JSON and
    // SQL keep both the encoding and the quoting right.
    r.reason = passed ? QString() : QStringLiteral("读回不同 \"quoted\"");
    // The database keeps milliseconds; compare what it can hold.
    r.timeUtc = QDateTime::fromMSecsSinceEpoch(r.timeUtc.toMSecsSinceEpoch(), Qt::UTC);
    return r;
}

// There is no check on the result, so the path must be absolute, as those from QTemporaryDir are
// here; a relative one is refused by the parser and there would be no target to use.
RecordsTarget SqliteAt(const QString& file)
{
    QString error;
    return *ParseRecordsUrl(QStringLiteral("sqlite://") + file, error);
}

// A store that can be taken down and brought back, as a server is.
class SwitchedStore : public RecordStore
{
public:
    // The flag is kept by reference: the test flips its own variable and the store follows at the
    // next Append. The variable must therefore outlive the store.
    SwitchedStore(const RecordsTarget& target, const bool& up) : inner(target), up(up) {}
    bool Append(const ProductionRecord& r, QString& error) override
    {
        // A store that is down refuses before the inner one is touched, so nothing of the record
        // reaches the file.
        if (!up) {
            error = QStringLiteral("the database is down");
            return false;
        }
        return inner.Append(r, error);
    }
    // Listing works whether the store is up or down; only Append fails.
    std::optional<QList<ProductionRecord>> List(const RecordFilter& f, QString& error) override
    {
        return inner.List(f, error);
    }

private:
    SqlRecordStore inner;
    const bool& up;
};

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void listingSearches_data()
    {
        // The table carries just the index, and the test asks ListingCases again for the case
        // itself. That works as long as the function gives the same cases in the same order at
        // each call.
        QTest::addColumn<int>("index");
        const QList<ListingCase> cases = ListingCases(QStringLiteral("listing"));
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name) << i;
    }
    void listingSearches()
    {
        QFETCH(int, index);
        QTemporaryDir dir;
        SqlRecordStore store(SqliteAt(dir.filePath("records.sqlite")));
        const QList<ProductionRecord> records = ListingRecords(QStringLiteral("listing"));
        QString error;
        // The records go in by their position in the list, which is what a case's expected indexes
        // refer to.
        for (const ProductionRecord& r : records)
            QVERIFY2(store.Append(r, error), qPrintable(error));
        const ListingCase c = ListingCases(QStringLiteral("listing"))[index];
        const std::optional<QList<ProductionRecord>> got = store.List(c.filter, error);
        QVERIFY2(got, qPrintable(error));
        // Built in the order of the indexes, so the comparison checks the order of the listing
        // too, not just which records are in it.
        QList<ProductionRecord> want;
        for (int i : c.expected)
            want << records[i];
        QCOMPARE(*got, want);
    }

    void urlsNameTheirStore_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("password");
        // The form given to the user, which must leave out a password.
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("default") << "" << true << "QSQLITE" << DefaultRecordsFile() << "" << -1 << "" << false << DefaultRecordsFile();
        // Three slashes mean an empty host and then an absolute path, so the database keeps its
        // leading slash.
        QTest::newRow("sqlite file") << "sqlite:///srv/r.sqlite" << true << "QSQLITE" << "/srv/r.sqlite" << "" << -1 << "" << false << "/srv/r.sqlite";
        // Refused, because a relative file would depend on the folder the tool was started in. In
        // the rows that are refused the remaining cells are fillers: the test returns before it
        // reads them.
        QTest::newRow("sqlite relative") << "sqlite:r.sqlite" << false << "" << "" << "" << -1 << "" << false << "";
        QTest::newRow("postgres host") << "postgresql://bench@db.lan:5433/records" << true << "QPSQL" << "records" << "db.lan" << 5433 << "bench" << false << "postgresql://bench@db.lan:5433/records";
        // The short scheme is accepted and shown in its long form. A port of -1 means that the URL
        // gave none.
        QTest::newRow("postgres short scheme") << "postgres://db/records" << true << "QPSQL" << "records" << "db" << -1 << "" << false << "postgresql://db/records";
        // With no host before the path, host and port come from the options. PostgreSQL takes a
        // host that starts with a slash as the folder of its socket.
        QTest::newRow("socket folder") << "postgresql:///records?host=/run/pg&port=6000" << true << "QPSQL" << "records" << "/run/pg" << 6000 << "" << false << "postgresql:///records?host=/run/pg&port=6000";
        // The target knows that there is a password, but the shown form drops it and keeps the
        // user.
        QTest::newRow("password never shown") << "postgresql://bench:s3cret@db/records" << true << "QPSQL" << "records" << "db" << -1 << "bench" << true << "postgresql://bench@db/records";
        QTest::newRow("no database") << "postgresql://db/" << false << "" << "" << "" << -1 << "" << false << "";
        // An option the parser does not know is refused, not skipped: a user who wrote it would
        // otherwise believe that it had an effect.
        QTest::newRow("unknown option") << "postgresql://db/r?sslmode=disable" << false << "" << "" << "" << -1 << "" << false << "";
        QTest::newRow("other scheme") << "mysql://db/r" << false << "" << "" << "" << -1 << "" << false << "";
        // clang-format on
    }
    void urlsNameTheirStore()
    {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        QString error;
        const std::optional<RecordsTarget> t = ParseRecordsUrl(url, error);
        QCOMPARE(t.has_value(), ok);
        // Stands before the branch on ok, so it holds for a URL that is refused as well as for one
        // that is taken.
        QVERIFY(!error.contains(QStringLiteral("s3cret")));
        if (!ok) {
            // A refusal without a reason would leave the user with nothing to go by.
            QVERIFY(!error.isEmpty());
            return;
        }
        QTEST(t->driver, "driver");
        QTEST(t->database, "database");
        QTEST(t->host, "host");
        QTEST(t->port, "port");
        QTEST(t->user, "user");
        QTEST(t->HasPassword(), "password");
        QTEST(t->Shown(), "shown");
        QVERIFY(!t->Shown().contains(QStringLiteral("s3cret")));
    }

    void recordsSurviveTheirJsonForm_data()
    {
        QTest::addColumn<bool>("withId");
        QTest::addColumn<bool>("passed");
        QTest::newRow("pass with ID") << true << true;
        QTest::newRow("fail without ID") << false << false;
    }
    void recordsSurviveTheirJsonForm()
    {
        QFETCH(bool, withId);
        QFETCH(bool, passed);
        ProductionRecord r = Sample(14975, 20, passed);
        // A record without a module ID must come back without one, not with 0.
        if (!withId)
            r.moduleId.reset();
        QCOMPARE(RecordFromJson(RecordJson(r)), std::optional<ProductionRecord>(r));
    }

    void storeKeepsAndFiltersRecords_data()
    {
        // An empty optional means no restriction on that field; the fields that are set must all
        // match.
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<std::optional<QString>>("batch");
        QTest::addColumn<std::optional<int>>("station");
        QTest::addColumn<bool>("passedOnly");
        QTest::addColumn<QList<int>>("expected"); // indexes into the records stored
        // clang-format off
        QTest::newRow("all") << std::optional<qint64>() << std::optional<QString>() << std::optional<int>() << false << QList<int>{0, 1, 2, 3};
        // Module 7 was stored twice, at stations 5 and 6, as records 0 and 2.
        QTest::newRow("one module") << std::optional<qint64>(7) << std::optional<QString>() << std::optional<int>() << false << QList<int>{0, 2};
        // Record 2 is of batch B too but at station 6, which leaves 0 and 1.
        QTest::newRow("batch and station") << std::optional<qint64>() << std::optional<QString>("B") << std::optional<int>(5) << false << QList<int>{0, 1};
        // The same filter as the row above without the failed record 1.
        QTest::newRow("passed only") << std::optional<qint64>() << std::optional<QString>("B") << std::optional<int>(5) << true << QList<int>{0};
        QTest::newRow("other batch") << std::optional<qint64>() << std::optional<QString>("C") << std::optional<int>() << false << QList<int>{3};
        // clang-format on
    }
    void storeKeepsAndFiltersRecords()
    {
        QFETCH(std::optional<qint64>, id);
        QFETCH(std::optional<QString>, batch);
        QFETCH(std::optional<int>, station);
        QFETCH(bool, passedOnly);
        QFETCH(QList<int>, expected);
        QTemporaryDir dir;
        // The folder "sub" does not exist yet, so the store has to make it before it can open the
        // file.
        SqlRecordStore store(SqliteAt(dir.filePath("sub/records.sqlite")));
        QList<ProductionRecord> stored = {Sample(7, 5), Sample(8, 5, false), Sample(7, 6),
                                          Sample(9, 1, true, QStringLiteral("C"))};
        // Samples made one after another can share a millisecond, and then their order in a
        // listing would be open. Adding 0, 1, 2 and 3 ms sets them apart.
        for (int i = 0; i < stored.size(); ++i)
            stored[i].timeUtc = stored[i].timeUtc.addMSecs(i); // in order
        QString error;
        for (const ProductionRecord& r : stored)
            QVERIFY2(store.Append(r, error), qPrintable(error));
        // The filter is filled by position: module ID, batch, station, passed only. Changing the
        // order of the fields in RecordFilter would change what this asks for.
        const std::optional<QList<ProductionRecord>> got = store.List({id, batch, station, passedOnly}, error);
        QVERIFY2(got, qPrintable(error));
        QList<ProductionRecord> want;
        for (int i : expected)
            want << stored[i];
        QCOMPARE(*got, want);
    }

    void aRecordSentTwiceIsStoredOnce()
    {
        QTemporaryDir dir;
        SqlRecordStore store(SqliteAt(dir.filePath("records.sqlite")));
        const ProductionRecord r = Sample(1, 2);
        QString error;
        QVERIFY(store.Append(r, error));
        // The second Append has to succeed, not fail on the UUID: a queue that sends a stored
        // record again needs a yes to be able to drop it.
        QVERIFY2(store.Append(r, error), qPrintable(error));
        QCOMPARE(store.List({}, error)->size(), 1);
    }

    void schemaCarriesItsVersion_data()
    {
        QTest::addColumn<int>("storedVersion"); // 0: a new file
        QTest::addColumn<bool>("opens");
        QTest::newRow("new file") << 0 << true;
        // The file made for this row has the version table and nothing else, and it must open all
        // the same.
        QTest::newRow("same version") << SqlRecordStore::kSchemaVersion << true;
        // One above the version this code knows, so the row stays right when the version is
        // raised.
        QTest::newRow("newer tool's database") << SqlRecordStore::kSchemaVersion + 1 << false;
    }
    void schemaCarriesItsVersion()
    {
        QFETCH(int, storedVersion);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const QString file = dir.filePath("records.sqlite");
        if (storedVersion > 0) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE zrv_records_schema (version INTEGER NOT NULL)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO zrv_records_schema VALUES (%1)").arg(storedVersion)));
            // The query and then the handle are let go before removeDatabase, which wants nothing
            // left that uses the connection.
            q = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        }
        SqlRecordStore store(SqliteAt(file));
        QString error;
        // Open reads the version, so a database of a newer tool is refused here and not at the
        // first record.
        QCOMPARE(store.Open(error), opens);
        if (opens) {
            QCOMPARE(store.SchemaVersion(), std::optional<int>(SqlRecordStore::kSchemaVersion));
        } else {
            QVERIFY(error.contains(QStringLiteral("newer")));
            // The refusal holds for later calls too: nothing may be written into a schema this
            // code does not know.
            QVERIFY(!store.Append(Sample(1, 1), error));
        }
    }

    void queueSkipsATornLineAndKeepsTheRest()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("queue.jsonl");
        RecordQueue queue(path);
        const ProductionRecord a = Sample(1, 1), b = Sample(2, 2);
        QString error;
        QVERIFY(queue.Append(a, error));
        { // a process killed in the middle of its line
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            // No line end follows, as after a kill in the middle of a write. The next Append must
            // start a line of its own; joined to this rest, record b would be unreadable and lost.
            f.write("{\"uuid\":\"cut-sh");
        }
        QVERIFY(queue.Append(b, error));
        QCOMPARE(queue.Waiting(), (QList<ProductionRecord>{a, b}));
    }

    void drainStopsAtTheFirstFailureAndKeepsTheRest_data()
    {
        QTest::addColumn<int>("acceptBeforeFailing"); // -1: all accepted
        // sent and left add up to the three records queued.
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("left");
        QTest::newRow("all sent") << -1 << 3 << 0;
        QTest::newRow("none sent") << 0 << 0 << 3;
        // The third record is the one refused, so the first two are gone from the queue and it
        // alone stays.
        QTest::newRow("two of three") << 2 << 2 << 1;
    }
    void drainStopsAtTheFirstFailureAndKeepsTheRest()
    {
        QFETCH(int, acceptBeforeFailing);
        QFETCH(int, sent);
        QFETCH(int, left);
        QTemporaryDir dir;
        RecordQueue queue(dir.filePath("queue.jsonl"));
        const QList<ProductionRecord> records = {Sample(1, 1), Sample(2, 2), Sample(3, 3)};
        QString error;
        for (const ProductionRecord& r : records)
            QVERIFY(queue.Append(r, error));
        int calls = 0;
        QList<ProductionRecord> got;
        const int n = queue.Drain(
            [&](const ProductionRecord& r, QString& why) {
                // With 2, calls is 0 and then 1 for the first two records, which pass; the third
                // sees 2 and fails. With -1 the first half is false, so calls is not even counted.
                if (acceptBeforeFailing >= 0 && calls++ >= acceptBeforeFailing) {
                    why = QStringLiteral("down");
                    return false;
                }
                got << r;
                return true;
            },
            error);
        QCOMPARE(n, sent);
        // Records are handed over in the order they were queued, so those sent are the first ones
        // and those that wait are the rest.
        QCOMPARE(got, records.mid(0, sent));
        QCOMPARE(queue.Waiting(), records.mid(sent));
        QCOMPARE(queue.Waiting().size(), left);
        // The file is there exactly as long as something waits in it.
        QCOMPARE(QFile::exists(queue.Path()), left > 0);
    }

    // A record the database cannot take keeps the job's result: it waits in the
    // queue, the outcome says why, and it arrives once, in order, when the
    // database is back; a record stored but still queued (a kill between the
    // two) is not stored twice.
    void keeperQueuesWhileTheDatabaseIsDown()
    {
        QTemporaryDir dir;
        // Declared before the keeper, whose store refers to it: locals are destroyed in reverse
        // order, so the flag outlives the store.
        bool up = true;
        // This form takes a finished store, a queue path and a name for the store. make_unique
        // passes the flag on by reference, so the store sees the test's variable and not a copy.
        RecordKeeper keeper(std::make_unique<SwitchedStore>(SqliteAt(dir.filePath("r.sqlite")), up),
                            dir.filePath("queue.jsonl"), QStringLiteral("the test store"));
        QList<ProductionRecord> records;
        for (int i = 0; i < 6; ++i) {
            records << Sample(100 + i, 10 + i);
            // One millisecond more for each record keeps the listing at the end in the order they
            // were made.
            records.last().timeUtc = records.last().timeUtc.addMSecs(i);
        }
        KeepOutcome o = keeper.Keep(records[0]);
        QVERIFY(o.stored);
        up = false;
        for (int i = 1; i < 4; ++i) {
            o = keeper.Keep(records[i]);
            // Not stored but queued: the job's result is kept, and the reason is the store's own
            // text, unchanged.
            QVERIFY(!o.stored);
            QVERIFY(o.queued);
            QCOMPARE(o.why, QStringLiteral("the database is down"));
            QVERIFY(KeepSentence(o, keeper).contains(QStringLiteral("NOT stored")));
        }
        up = true;
        QString error;
        // Puts records[1] in the database while its line is still in the queue, so the drain below
        // will send it a second time.
        QVERIFY(keeper.Store().Append(records[1], error)); // stored before the kill that left it queued
        // One Keep with the database back both stores its own record and sends those that waited.
        o = keeper.Keep(records[4]);
        QVERIFY(o.stored);
        // All three queued records count here, records[1] included: SwitchedStore does not pass on
        // the inner store's LastAppendAdded, so its word that the record was there already does
        // not get through.
        QCOMPARE(o.sentFromQueue, 3);
        QVERIFY(keeper.Queue().Waiting().isEmpty());
        // Records 0 to 4, each once and in order: the one sent twice has left no second copy.
        QCOMPARE(*keeper.Store().List({}, error), records.mid(0, 5));
    }

    // Two benches on one SQLite file wait for each other instead of failing.
    void twoWritersOnOneFileLoseNothing()
    {
        QTemporaryDir dir;
        const QString url = QStringLiteral("sqlite://") + dir.filePath(QStringLiteral("shared.sqlite"));
        // Two real processes, since the locking to be tested is the one between programs. Each has
        // its own queue file; the database is all they share.
        QProcess a, b;
        a.start(QStringLiteral(ZRV_RECORDS_WRITER), {url, "60", "pair", dir.filePath(QStringLiteral("qa.jsonl"))});
        b.start(QStringLiteral(ZRV_RECORDS_WRITER), {url, "60", "pair", dir.filePath(QStringLiteral("qb.jsonl"))});
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        for (QProcess* p : {&a, &b}) {
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            // "queued 0" matters as much as "stored 60": a writer that gave up on a locked file
            // would put the record in its queue and still lose nothing, but it would not have
            // waited.
            QVERIFY2(p->exitCode() == 0 && out.startsWith(QStringLiteral("stored 60 queued 0")),
                     qPrintable(out + QString::fromUtf8(p->readAllStandardError())));
        }
        SqlRecordStore store(SqliteAt(dir.filePath(QStringLiteral("shared.sqlite"))));
        QString error;
        const std::optional<QList<ProductionRecord>> all = store.List({}, error);
        QVERIFY2(all, qPrintable(error));
        // Two writers with 60 records each.
        QCOMPARE(all->size(), 120);
        QSet<QString> uuids;
        for (const ProductionRecord& r : *all)
            uuids.insert(r.uuid);
        QCOMPARE(uuids.size(), 120);
    }

    // A writer killed in the middle of its records leaves a sound database that
    // holds every record it had stored.
    void aKilledWriterLosesNothingStored()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("killed.sqlite"));
        QProcess w;
        // So many records that the writer is still at work when it is killed.
        w.start(QStringLiteral(ZRV_RECORDS_WRITER),
                {QStringLiteral("sqlite://") + file, "100000", "killed", dir.filePath(QStringLiteral("q.jsonl"))});
        QVERIFY(w.waitForStarted());
        // Reads the file from this process while the other one writes to it.
        SqlRecordStore store(SqliteAt(file));
        QString error;
        // Waits (bounded) until some records are in, then kills the writer mid-run.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // A listing that fails, for instance because the file is not set up yet, counts as
                // "not yet" and is tried again until the time is up.
                const std::optional<QList<ProductionRecord>> some = store.List({}, error);
                return some && some->size() >= 20;
            },
            30000));
        // A lower bound: the writer goes on between this listing and the kill, so the final count
        // may be higher but not lower.
        const qsizetype seen = store.List({}, error)->size();
        ::kill(static_cast<pid_t>(w.processId()), SIGKILL);
        QVERIFY(w.waitForFinished(10000));
        // Shows that the signal ended the writer; had it finished or failed by itself, the test
        // would prove nothing about a kill.
        QCOMPARE(w.exitStatus(), QProcess::CrashExit);
        // A store opened afresh, so it has to cope with whatever the killed writer left in and
        // beside the file.
        SqlRecordStore after(SqliteAt(file));
        const std::optional<QList<ProductionRecord>> all = after.List({}, error);
        QVERIFY2(all, qPrintable(error));
        QVERIFY(all->size() >= seen);
        // A connection of its own, because RecordStore has no call for a check of the file itself.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("checker"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            // SQLite answers this with the single row "ok" when the database is sound, and with a
            // list of faults otherwise.
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
        }
        db.close();
        // Lets go of the last handle, as the block above did of the query, so that the connection
        // can be removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("checker"));
    }

    void keeperSaysWhenNeitherStoreNorQueueTakesTheRecord()
    {
        QTemporaryDir dir;
        // A plain file where a folder is needed stops even root, whom a folder without write
        // permission would not.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Both under a plain file: neither folder can be made.
        RecordKeeper keeper(SqliteAt(dir.filePath("file/r.sqlite")), dir.filePath("file/queue.jsonl"));
        const KeepOutcome o = keeper.Keep(Sample(1, 1));
        QVERIFY(!o.stored);
        QVERIFY(!o.queued);
        // The reason has to tell of both failures, since this is the one case in which the record
        // is kept nowhere.
        QVERIFY(o.why.contains(QStringLiteral("nor could it be queued")));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
