// The record queue as a production line leans on it: a full disk leaves it
// whole and says why, a job begun and never ended is stored as interrupted
// once its process is gone, lines that are not records are moved aside once,
// a drain counts only the records it stored anew; and the stations a batch
// gives are claimed in the store, old databases included. Also the settings
// files that cannot be read as settings.
#include "RecordKeeper.h"
#include "RecordsSettings.h"
#include "SqlRecordStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

// The number sets both module ID and station, so records made with different numbers differ: 4
// gives module 504 at station 4.
ProductionRecord Sample(int i)
{
    ProductionRecord r = NewRecord(QStringLiteral("write"), QStringLiteral("zrv7716-cli 1.0"));
    r.moduleId = 500 + i;
    r.station = i;
    r.line = QStringLiteral("9600 8N1");
    r.batch = QStringLiteral("Q");
    r.values = {{QStringLiteral("offset1"), QStringLiteral("0.00"), QStringLiteral("1.00")}};
    r.passed = true;
    return r;
}

RecordsTarget SqliteAt(const QString& file)
{
    QString error;
    return *ParseRecordsUrl(QStringLiteral("sqlite://") + file, error);
}

// A file that cannot be opened gives the same answer as an empty one, so a comparison with
// expected content fails instead of crashing.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes past the queue's own Append, so a test can plant lines the queue would not write itself.
// A failed QVERIFY leaves this helper, not the test that called it, though the test is still
// marked as failed.
void AppendLine(const QString& path, const QByteArray& line)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    f.write(line + '\n');
}

// A begun line of a process that has ended.
QByteArray BegunByAGoneProcess(const ProductionRecord& r)
{
    QProcess p;
    p.start(QStringLiteral("true"));
    p.waitForFinished();
    // A begun line is the record's usual JSON form with extra keys beside it, so the job's UUID
    // and values can be read back from it.
    QJsonObject o = RecordJson(r);
    o.insert(QStringLiteral("state"), QStringLiteral("begun"));
    o.insert(QStringLiteral("pid"), double(p.processId()));
    o.insert(QStringLiteral("pidHost"), QSysInfo::machineHostName());
    o.insert(QStringLiteral("pidStarted"), QStringLiteral("1"));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// How many more writes succeed. It is global because the write function is a plain function
// pointer and can capture nothing.
int writesBeforeFull = 0;
// Takes the place of write() in the queue. Each write let through stores at most 7 bytes, so the
// queue has to go on with the remainder itself. With 3, the calls see 3, 2 and 1 and write; the
// fourth sees 0 and fails, and so does each one after it, as the count goes on below zero.
ssize_t FillingWrite(int fd, const void* data, size_t size)
{
    if (writesBeforeFull-- > 0)
        return ::write(fd, data, std::min<size_t>(size, 7));
    // The queue's message is made from errno, so it has to be set as the real write() would.
    errno = ENOSPC;
    return -1;
}

} // namespace

class TestRecordQueue : public QObject
{
    Q_OBJECT

private slots:
    void aFullDiskLeavesTheQueueWhole_data()
    {
        QTest::addColumn<int>("writesBeforeFull");
        QTest::newRow("nothing written") << 0;
        // Three writes of at most 7 bytes put up to 21 bytes of the new line on the disk before
        // the failure, which the queue must not leave behind.
        QTest::newRow("part of the line written") << 3;
    }
    void aFullDiskLeavesTheQueueWhole()
    {
        QFETCH(int, writesBeforeFull);
        QTemporaryDir dir;
        RecordQueue queue(dir.filePath(QStringLiteral("queue.jsonl")));
        QString error;
        const ProductionRecord first = Sample(1);
        QVERIFY(queue.Append(first, error));
        // Taken with one good record in the file, so that the comparison below shows both that it
        // is kept and that nothing was added, byte for byte.
        const QByteArray before = Bytes(queue.Path());
        ::writesBeforeFull = writesBeforeFull;
        // The function is set for the class, not for this queue. It is put back before the first
        // check, because a failing QVERIFY returns at once and would leave the tests after it with
        // a full disk.
        RecordQueue::SetWriteFunctionForTests(FillingWrite);
        const bool appended = queue.Append(Sample(2), error);
        // The count is used up by the Append above, so this one fails at its first write.
        const bool begun = queue.AppendBegun(Sample(3), error);
        RecordQueue::SetWriteFunctionForTests(nullptr);
        QVERIFY(!appended && !begun);
        QVERIFY2(error.contains(QStringLiteral("No space left on device")) && error.contains(queue.Path()),
                 qPrintable(error));
        // Waiting() alone would not do: it passes over a torn line, so a partly written one would
        // show up only in the bytes.
        QCOMPARE(Bytes(queue.Path()), before);
        QCOMPARE(queue.Waiting(), QList<ProductionRecord>{first});
        // A rewrite given up on must not leave its temporary file beside the queue.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".new")), QStringList{});
    }

    // What a drain makes of a job begun: its outcome when one followed, else
    // nothing while its process runs, else the record as interrupted.
    void aJobBegunIsStoredAsItEnded_data()
    {
        // The two flags say which lines the queue file holds; sent is how many records the drain
        // should then hand over, 0 or 1.
        QTest::addColumn<bool>("outcomeFollowed");
        QTest::addColumn<bool>("processGone");
        QTest::addColumn<int>("sent");
        QTest::newRow("ended, by this process") << true << false << 1;
        QTest::newRow("ended, process gone") << true << true << 1;
        QTest::newRow("still running") << false << false << 0;
        QTest::newRow("killed before its outcome") << false << true << 1;
    }
    void aJobBegunIsStoredAsItEnded()
    {
        QFETCH(bool, outcomeFollowed);
        QFETCH(bool, processGone);
        QFETCH(int, sent);
        QTemporaryDir dir;
        RecordQueue queue(dir.filePath(QStringLiteral("queue.jsonl")));
        ProductionRecord job = Sample(4);
        QString error;
        // A begun line of this process is written by the queue itself and so names a process that
        // is still running; the other kind has to be planted by hand.
        if (processGone)
            AppendLine(queue.Path(), BegunByAGoneProcess(job));
        else
            QVERIFY(queue.AppendBegun(job, error));
        // A copy keeps the job's UUID, and that is what ties the outcome to its begun line. The
        // changed value, result and reason show which of the two lines was sent.
        ProductionRecord outcome = job;
        outcome.values[0].after = QStringLiteral("0.99");
        outcome.passed = false;
        outcome.reason = QStringLiteral("read back 0.99");
        if (outcomeFollowed)
            QVERIFY(queue.Append(outcome, error));
        // Begun line and outcome count as one waiting record, not two.
        QCOMPARE(queue.Waiting().size(), 1);
        QList<ProductionRecord> got;
        // The comma expression appends the record and then returns true, which tells the drain
        // that it was stored.
        QCOMPARE(queue.Drain([&](const ProductionRecord& r, QString&) { return got << r, true; }, error), sent);
        QCOMPARE(got.size(), sent);
        if (outcomeFollowed) {
            QCOMPARE(got.front(), outcome);
        } else if (processGone) {
            // The job was begun with passed set to true. With no outcome to confirm it, the record
            // sent must say FAIL with the interrupted reason, under the same UUID.
            QCOMPARE(got.front().uuid, job.uuid);
            QCOMPARE(got.front().passed, false);
            QCOMPARE(got.front().reason, RecordQueue::InterruptedReason());
            QCOMPARE(got.front().values, job.values); // what it was writing
        }
        // The job still running stays in the queue (1 - 0); in the other rows the queue is left
        // empty (1 - 1).
        QCOMPARE(queue.Waiting().size(), 1 - sent);
    }

    void junkLinesAreMovedAsideAndToldOnce()
    {
        QTemporaryDir dir;
        RecordQueue queue(dir.filePath(QStringLiteral("queue.jsonl")));
        QString error, notice;
        const ProductionRecord a = Sample(5);
        QVERIFY(queue.Append(a, error));
        // Two kinds of junk: text that is no JSON at all, and a record cut off in its middle.
        AppendLine(queue.Path(), "not a record");
        AppendLine(queue.Path(), "{\"uuid\":\"cut-sh");
        // Reading the queue passes over the junk; moving it aside is the drain's work.
        QCOMPARE(queue.Waiting(), QList<ProductionRecord>{a});
        // The database is down: the record stays, the junk goes all the same.
        QCOMPARE(queue.Drain([](const ProductionRecord&, QString& why) { return why = "down", false; }, error, &notice),
                 0);
        QVERIFY2(notice.contains(QStringLiteral("2 line(s)")) && notice.contains(queue.JunkPath()), qPrintable(notice));
        // The junk is kept as it was, in its order, so somebody can still look at what was lost.
        QCOMPARE(Bytes(queue.JunkPath()), QByteArray("not a record\n{\"uuid\":\"cut-sh\n"));
        QCOMPARE(queue.Waiting(), QList<ProductionRecord>{a});
        // Emptied so that a text left from the first drain is not taken for a second notice.
        notice.clear();
        QCOMPARE(queue.Drain([](const ProductionRecord&, QString&) { return true; }, error, &notice), 1);
        QVERIFY2(notice.isEmpty(), qPrintable(notice));
        // A queue drained to the end removes its file.
        QVERIFY(!QFile::exists(queue.Path()));
    }

    void aDrainCountsTheRecordsStoredAnew()
    {
        QTemporaryDir dir;
        const RecordsTarget target = SqliteAt(dir.filePath(QStringLiteral("r.sqlite")));
        RecordKeeper keeper(target, dir.filePath(QStringLiteral("queue.jsonl")));
        const ProductionRecord stored = Sample(6), waiting = Sample(7);
        QString error;
        // Goes to the store directly, past Keep, so the queue knows nothing of it.
        QVERIFY2(keeper.Store().Append(stored, error), qPrintable(error));
        // Stored, and still queued (a tool killed between the two).
        RecordQueue queue(keeper.Queue().Path());
        // This queue object works on the keeper's own file, so the keeper finds both lines at its
        // next drain.
        QVERIFY(queue.Append(stored, error));
        QVERIFY(queue.Append(waiting, error));
        const KeepOutcome o = keeper.Keep(Sample(8));
        QVERIFY2(o.stored, qPrintable(o.why));
        // Two records were waiting, but the database already had Sample(6) by its UUID. The count
        // is 1, for Sample(7); the record just kept is not part of it.
        QCOMPARE(o.sentFromQueue, 1);
        QVERIFY(KeepSentence(o, keeper).contains(QStringLiteral("and 1 queued record(s) sent")));
    }

    void aStationIsClaimedOnce()
    {
        QTemporaryDir dir;
        const RecordsTarget target = SqliteAt(dir.filePath(QStringLiteral("r.sqlite")));
        // Two stores on one file stand for two tools at work on the same database.
        SqlRecordStore a(target), b(target);
        QString error;
        // The answer is the module that holds the station, whoever asks. A caller that gets its
        // own ID back has the station; 1002 getting 1001 back learns that it is taken.
        QCOMPARE(a.ClaimStation(QStringLiteral("B"), 40, 1001, error), std::optional<qint64>(1001));
        QCOMPARE(b.ClaimStation(QStringLiteral("B"), 40, 1002, error), std::optional<qint64>(1001));
        // Asking again for the holder changes nothing, so a repeated claim does no harm.
        QCOMPARE(b.ClaimStation(QStringLiteral("B"), 40, 1001, error), std::optional<qint64>(1001));
        QCOMPARE(b.ClaimStation(QStringLiteral("B"), 41, 1002, error), std::optional<qint64>(1002));
        // A claim belongs to batch and station together, so station 40 is free again in another
        // batch.
        QCOMPARE(b.ClaimStation(QStringLiteral("other batch"), 40, 1002, error), std::optional<qint64>(1002));
    }

    // A database of schema version 1 (no claims) gets them from its PASSed provisions.
    void aVersionOneDatabaseKeepsTheStationsItGave()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("old.sqlite"));
        {
            // The inner block ends the lives of db and q before removeDatabase below; Qt warns
            // about a connection still in use and leaves its queries broken.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const char* s :
                 {"CREATE TABLE zrv_records_schema (version INTEGER NOT NULL)",
                  "INSERT INTO zrv_records_schema (version) VALUES (1)",
                  "CREATE TABLE production_records (uuid TEXT PRIMARY KEY, time_utc TEXT NOT NULL, host TEXT NOT "
                  "NULL, operator TEXT NOT NULL, tool TEXT NOT NULL, job TEXT NOT NULL, module_id BIGINT, station "
                  "INTEGER NOT NULL, line TEXT NOT NULL, batch TEXT NOT NULL, value_changes TEXT NOT NULL, result "
                  "TEXT NOT NULL, reason TEXT NOT NULL)",
                  "INSERT INTO production_records VALUES ('u1', '2026-12-01T10:00:00.000Z', 'h', 'o', 't', "
                  "'provision', 77, 40, '9600 8N1', 'B', '[]', 'PASS', '')",
                  "INSERT INTO production_records VALUES ('u2', '2026-12-01T10:01:00.000Z', 'h', 'o', 't', "
                  "'provision', 78, 41, '9600 8N1', 'B', '[]', 'FAIL', 'no reply')"})
                QVERIFY2(q.exec(QString::fromLatin1(s)), qPrintable(q.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        SqlRecordStore store(SqliteAt(file));
        QString error;
        // Module 77 passed at station 40 in the old records, so it holds the station and the
        // newcomer 99 is told so.
        QCOMPARE(store.ClaimStation(QStringLiteral("B"), 40, 99, error), std::optional<qint64>(77));
        // The provision at station 41 failed and therefore gave no claim, so 99 gets it.
        QCOMPARE(store.ClaimStation(QStringLiteral("B"), 41, 99, error), std::optional<qint64>(99));
        QCOMPARE(store.SchemaVersion(), std::optional<int>(SqlRecordStore::kSchemaVersion));
    }

    void settingsThatCannotBeReadAreTold_data()
    {
        QTest::addColumn<QByteArray>("content"); // "DIR": a folder; "FIFO": a named pipe
        QTest::addColumn<QString>("problem");    // empty: none
        // The second url is in another section, so it must not count as a [Records] url given
        // twice.
        QTest::newRow("fine") << QByteArray("[Records]\nurl=sqlite:///srv/r.sqlite\n[Config]\nurl=x\n") << "";
        // The length is given because the content holds zero bytes, at which a plain C string
        // would end. The literal is split after \x7f because the E that follows is a hex digit and
        // would be read as part of the escape.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\0\0\0",
                                              10)
                                << "not text";
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe[\0R\0e\0c\0]\0\n\0", 14) << "not text";
        // In UTF-8 the byte e9 begins a sequence of three, and a line end cannot continue it.
        QTest::newRow("not UTF-8") << QByteArray("[Records]\nurl=\xe9\n") << "not UTF-8";
        QTest::newRow("a folder") << QByteArray("DIR") << "not a regular file";
        QTest::newRow("a FIFO") << QByteArray("FIFO") << "not a regular file";
        QTest::newRow("url twice") << QByteArray("[Records]\nurl=sqlite:///a.sqlite\nurl=sqlite:///b.sqlite\n")
                                   << "line 3: the [Records] url is given twice";
        QTest::newRow("section unclosed")
            << QByteArray("[Records\nurl=sqlite:///a.sqlite\n") << "line 1: the section \"[Records\" lacks its \"]\"";
    }
    void settingsThatCannotBeReadAreTold()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zrv7716.ini"));
        if (content == "DIR") {
            QVERIFY(QDir().mkpath(path));
        } else if (content == "FIFO") {
            // Opening a FIFO to read blocks until somebody writes to it, so the kind of file has
            // to be found out before its content is read; otherwise this row would hang.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // No value means no problem. A problem has to name the file as well as the fault, so the
        // user knows which one to mend.
        const std::optional<QString> got = SettingsFileProblem(path);
        if (problem.isEmpty())
            QVERIFY2(!got, qPrintable(got.value_or(QString())));
        else
            QVERIFY2(got && got->contains(problem) && got->contains(path), qPrintable(got.value_or("none")));
        // A settings file that does not exist is no problem: the tool can run without one.
        QVERIFY(!SettingsFileProblem(dir.filePath(QStringLiteral("absent.ini"))));
    }
};

QTEST_GUILESS_MAIN(TestRecordQueue)
#include "tst_record_queue.moc"
