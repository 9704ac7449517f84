// The command line's records end to end: provision against the virtual module
// stores records that history lists, in SQLite and in a PostgreSQL server the
// test starts itself, and a batch never gives one station to two modules.
#include "SimProcess.h"
#include "ThrowawayPostgres.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString out, err;
};

Run RunCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(ZRV_CLI), args);
    Run r;
    if (!p.waitForFinished(20000))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Runs provision and plugs in one virtual module after another (each at station 1
// with its ID), each unplugged once its verdict line came; the lines printed.
QStringList Provision(const QString& link, const QStringList& options, const QList<int>& ids, QString& err)
{
    QProcess p;
    p.start(QStringLiteral(ZRV_CLI), QStringList{"-p", link, "-t", "100", "provision"} + options);
    if (!p.waitForStarted()) {
        err = QStringLiteral("provision did not start");
        return {};
    }
    QString out;
    for (int i = 0; i < ids.size(); ++i) {
        SimProcess bench;
        if (!bench.start({"--link", link, "--station", "1", "--id", QString::number(ids[i])})) {
            err = bench.errorString();
            return {};
        }
        // Waits for the verdict line (an event), bounded so a hung run fails instead of blocking.
        if (!QTest::qWaitFor([&] { return (out += QString::fromUtf8(p.readAllStandardOutput())).count('\n') > i; },
                             30000)) {
            err = QStringLiteral("no verdict for module %1; stdout: %2; stderr: %3")
                      .arg(i)
                      .arg(out, QString::fromUtf8(p.readAllStandardError()));
            return {};
        }
        bench.stop();
    }
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(30000)) {
        err = QStringLiteral("provision did not end; stdout: %1").arg(out);
        return {};
    }
    out += QString::fromUtf8(p.readAllStandardOutput());
    err = QString::fromUtf8(p.readAllStandardError());
    return out.trimmed().split(u'\n');
}

} // namespace

class TestCliRecords : public QObject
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

    void provisionRecordsWhatHistoryLists_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }
    void provisionRecordsWhatHistoryLists()
    {
        QFETCH(bool, postgres);
        if (postgres && !serverUp)
            QSKIP(qPrintable(serverMissing));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString url =
            postgres ? server.Url() : QStringLiteral("sqlite://") + dir.filePath(tag + QStringLiteral(".sqlite"));
        const QString link = dir.filePath(tag + QStringLiteral("-bench"));
        const QStringList records = {"--records", url, "--batch", "B-" + tag};

        QString err;
        QStringList lines =
            Provision(link, QStringList{"--from-station", "30", "--count", "2"} + records, {201, 202}, err);
        QVERIFY2(lines.size() == 2, qPrintable(err));
        QVERIFY2(lines[0].contains("PASS station=30 id=201") && lines[1].contains("PASS station=31 id=202"),
                 qPrintable(lines.join(u'\n')));
        QCOMPARE(err.count("record stored in"), 2);

        // Another run of the batch starting at a station it gave: refused, nothing
        // written, and the next module gets the next station.
        lines = Provision(link, QStringList{"--from-station", "31", "--count", "1"} + records, {203, 203}, err);
        QVERIFY2(lines.size() == 2, qPrintable(err));
        QVERIFY2(lines[0].contains("FAIL station=31 id=203") && lines[0].contains("given to module 202"),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("PASS station=32 id=203"), qPrintable(lines[1]));

        const Run history = RunCli({"--json", "history", "203", "--records", url});
        QCOMPARE(history.exitCode, 0);
        const QStringList rows = history.out.trimmed().split(u'\n');
        QCOMPARE(rows.size(), 2);
        const QJsonObject refused = QJsonDocument::fromJson(rows[0].toUtf8()).object();
        const QJsonObject passed = QJsonDocument::fromJson(rows[1].toUtf8()).object();
        QCOMPARE(refused.value("result").toString(), QStringLiteral("FAIL"));
        QCOMPARE(refused.value("station").toInt(), 31);
        QVERIFY(refused.value("reason").toString().contains("module 202"));
        QCOMPARE(passed.value("result").toString(), QStringLiteral("PASS"));
        QCOMPARE(passed.value("id").toInt(), 203);
        QCOMPARE(passed.value("station").toInt(), 32);
        QVERIFY2(passed.value("values").toString().contains("station 1->32"), qPrintable(rows[1]));
        QCOMPARE(passed.value("operator").toString().isEmpty(), false);

        const Run batch = RunCli({"--csv", "history", "--batch", "B-" + tag, "--records", url});
        QCOMPARE(batch.exitCode, 0);
        QCOMPARE(batch.out.trimmed().split(u'\n').size(), 1 + 4);
    }

    void writeAndRestoreLeaveRecords()
    {
        const QString url = QStringLiteral("sqlite://") + dir.filePath(QStringLiteral("jobs.sqlite"));
        SimProcess sim;
        QVERIFY2(sim.start({"--station", "5", "--id", "300"}), qPrintable(sim.errorString()));
        const QString file = dir.filePath(QStringLiteral("module.json"));
        QCOMPARE(RunCli({"-p", sim.linkPath(), "-a", "5", "backup", file}).exitCode, 0);
        Run r = RunCli({"-p", sim.linkPath(), "-a", "5", "write", "offset1=1.5", "--records", url});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("record stored in"), qPrintable(r.err));
        QCOMPARE(RunCli({"-p", sim.linkPath(), "-a", "5", "restore", file, "--dry-run", "--records", url}).exitCode, 0);
        QCOMPARE(RunCli({"-p", sim.linkPath(), "-a", "5", "restore", file, "--records", url}).exitCode, 0);
        QCOMPARE(
            RunCli({"-p", sim.linkPath(), "-a", "5", "write", "b1=3900", "--no-records", "--records", url}).exitCode,
            0);
        const Run history = RunCli({"--csv", "history", "300", "--records", url});
        QCOMPARE(history.exitCode, 0);
        const QStringList rows = history.out.trimmed().split(u'\n');
        QCOMPARE(rows.size(), 1 + 2); // the dry run and --no-records leave none
        QVERIFY2(rows[1].contains(",write,300,5,") && rows[1].contains("offset1 0.00->1.50"), qPrintable(rows[1]));
        QVERIFY2(rows[2].contains(",restore,300,5,") && rows[2].contains("offset1 1.50->0.00, offset2 0.00, b1 3950") &&
                     rows[2].contains(",PASS,"),
                 qPrintable(rows[2]));
    }

    void aPasswordOnTheCommandLineIsRefusedUnshown()
    {
        const Run r = RunCli({"history", "--records", "postgresql://bench:s3cret@db.invalid/records"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("password"));
        QVERIFY(!r.err.contains("s3cret"));
    }
};

QTEST_GUILESS_MAIN(TestCliRecords)
#include "tst_cli_records.moc"
