// A records server that stops answering once the job's connection is made (a
// relay in front of the test's own PostgreSQL passes nothing from the job's
// first record statement on): the job ends within the database bound with its
// record in the queue, and so does a job stopped by Ctrl-C or SIGTERM while it
// waits; once the server goes on, a later drain stores the record once.
#include "BoundedRecordStore.h"
#include "CliRun.h"
#include "FreezingRelay.h"
#include "RecordQueue.h"
#include "SimProcess.h"
#include "ThrowawayPostgres.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <csignal>

namespace {

// The server's socket file, from its URL's host= and port=.
QString SocketOf(const QString& url)
{
    const QUrlQuery q{QUrl(url)};
    return q.queryItemValue(QStringLiteral("host")) + QStringLiteral("/.s.PGSQL.") +
           q.queryItemValue(QStringLiteral("port"));
}

constexpr int kHeldAtMostMs = kDatabaseCallBoundMs + 8000; // the bound, and the job's own work around it

} // namespace

class TestCliRecordsFrozen : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    ThrowawayPostgres server;
    bool serverUp = false;
    QString serverMissing;

private slots:
    void initTestCase()
    {
        if (server.Available(serverMissing) && QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            QVERIFY2((serverUp = server.Start(serverMissing)), qPrintable(serverMissing));
    }

    void aFrozenServerHoldsTheJobNoLongerThanTheBound_data()
    {
        QTest::addColumn<int>("stopSignal"); // 0: the job ends by itself
        QTest::addColumn<int>("moduleId");
        QTest::newRow("ends by itself") << 0 << 361;
        QTest::newRow("SIGTERM while it waits") << int(SIGTERM) << 362;
        QTest::newRow("Ctrl-C while it waits") << int(SIGINT) << 363;
    }
    void aFrozenServerHoldsTheJobNoLongerThanTheBound()
    {
        if (!serverUp)
            QSKIP(qPrintable(serverMissing));
        QFETCH(int, stopSignal);
        QFETCH(int, moduleId);
        const QString data = dir.filePath(QStringLiteral("data-%1").arg(moduleId));
        const QByteArray dataBefore = qgetenv("XDG_DATA_HOME");
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataBefore); });
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        const RecordQueue queue(data + QStringLiteral("/zrv7716/records-queue.jsonl"));

        FreezingRelay relay(SocketOf(server.Url()), "INSERT INTO production_records");
        const QString relayUrl = QStringLiteral("postgresql://postgres@127.0.0.1:%1/postgres").arg(relay.Port());
        SimProcess sim;
        QVERIFY2(sim.start({"--station", "5", "--id", QString::number(moduleId)}), qPrintable(sim.errorString()));
        const QStringList write{"-p", sim.linkPath(), "-a", "5", "write", "offset1=1", "--records", relayUrl};

        QElapsedTimer held;
        held.start();
        if (stopSignal == 0) {
            const CliRun r = RunCliProgram(QStringLiteral(ZRV_CLI), write, kHeldAtMostMs);
            qInfo("a frozen server held the job %lld ms", held.elapsed());
            QVERIFY(relay.WaitFrozen(0));
            QCOMPARE(r.exitCode, 0); // the job's outcome; its record is kept
            QVERIFY2(r.err.contains("record NOT stored") && r.err.contains("did not answer") &&
                         r.err.contains(queue.Path()),
                     qPrintable(r.err));
        } else {
            QProcess job;
            job.start(QStringLiteral(ZRV_CLI), write);
            QVERIFY(relay.WaitFrozen(kHeldAtMostMs));
            ::kill(pid_t(job.processId()), stopSignal);
            QVERIFY(job.waitForFinished(kHeldAtMostMs));
        }
        const QList<ProductionRecord> waiting = queue.Waiting();
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.first().moduleId, std::optional<qint64>(moduleId));
        QCOMPARE(waiting.first().job, QStringLiteral("write"));
        QVERIFY(waiting.first().passed);

        // The server goes on, with what the job sent before it ended; the next
        // drain stores the record once.
        relay.Resume();
        const CliRun history = RunCliProgram(QStringLiteral(ZRV_CLI),
                                             {"--csv", "history", QString::number(moduleId), "--records", relayUrl});
        QCOMPARE(history.exitCode, 0);
        const QStringList rows = history.out.trimmed().split(u'\n');
        QVERIFY2(rows.size() == 2 && rows[1].contains(QStringLiteral(",write,%1,5,").arg(moduleId)),
                 qPrintable(history.out + history.err));
        QVERIFY(queue.Waiting().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliRecordsFrozen)
#include "tst_cli_records_frozen.moc"
