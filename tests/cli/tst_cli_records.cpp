// The command line's records end to end: provision against the virtual module
// stores records that history lists, in SQLite and in a PostgreSQL server the
// test starts itself, and a batch never gives one station to two modules; a
// database that hangs costs a job seconds, a job killed at any moment leaves
// the record of what it wrote, and a record that cannot be kept says so in the
// exit code.
#include "CliRun.h"
#include "RecordQueue.h"
#include "SimProcess.h"
#include "ThrowawayPostgres.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <csignal>
#include <sys/stat.h>

namespace {

using Run = CliRun;

Run RunCli(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    CliRunOptions options;
    options.environment = env;
    return RunCliProgram(QStringLiteral(ZRV_CLI), args, options);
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

// The environment of a command line with a data folder (and so a queue) of its own.
QProcessEnvironment WithDataFolder(const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder);
    return env;
}

// The frames the virtual module's log holds, and whether one of them is a write (function 6 or 16).
QStringList LoggedFrames(const QString& log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
bool AWriteReached(const QStringList& frames)
{
    for (const QString& frame : frames) {
        const QString function = frame.section(u' ', 1, 1);
        if (function == u"06" || function == u"10")
            return true;
    }
    return false;
}

// Provision --count 1 against one module started with the given options; ends by itself.
Run ProvisionOnce(const QStringList& simOptions, const QStringList& options, const QProcessEnvironment& env)
{
    SimProcess sim;
    if (!sim.start(simOptions))
        return Run{-1, {}, sim.errorString()};
    return RunCli(QStringList{"-p", sim.linkPath(), "-t", "100", "provision", "--count", "1"} + options, env);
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

        // Another run of the batch starting at a station it gave: the module gets
        // the next free station at once, and stderr says so.
        lines = Provision(link, QStringList{"--from-station", "31", "--count", "1"} + records, {203}, err);
        QVERIFY2(lines.size() == 1, qPrintable(err));
        QVERIFY2(lines[0].contains("PASS station=32 id=203"), qPrintable(lines[0]));
        QVERIFY2(err.contains("station 31 was given to module 202 in this batch; module 203 gets station 32"),
                 qPrintable(err));

        const Run history = RunCli({"--json", "history", "203", "--records", url});
        QCOMPARE(history.exitCode, 0);
        const QStringList rows = history.out.trimmed().split(u'\n');
        QCOMPARE(rows.size(), 1);
        const QJsonObject passed = QJsonDocument::fromJson(rows[0].toUtf8()).object();
        QCOMPARE(passed.value("result").toString(), QStringLiteral("PASS"));
        QCOMPARE(passed.value("id").toInt(), 203);
        QCOMPARE(passed.value("station").toInt(), 32);
        QVERIFY2(passed.value("values").toString().contains("station 1->32"), qPrintable(rows[0]));
        QCOMPARE(passed.value("operator").toString().isEmpty(), false);

        const Run batch = RunCli({"--csv", "history", "--batch", "B-" + tag, "--records", url});
        QCOMPARE(batch.exitCode, 0);
        QCOMPARE(batch.out.trimmed().split(u'\n').size(), 1 + 3);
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
    void anExplicitRecordsFileInAMissingFolderIsRefused()
    {
        const Run r = RunCli(
            {"-p", dir.filePath("no-port"), "write", "offset1=1", "--records", "sqlite:///nonexistent/dir/x.sqlite"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("the folder /nonexistent/dir does not exist") && r.err.contains("Nothing was written"),
                 qPrintable(r.err));
    }

    // A record that can be neither queued nor stored: nothing is written to the
    // module, and the exit code says the record was lost.
    void aJobWhoseRecordCannotBeKeptWritesNothing()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--station", "5", "--id", "310"}), qPrintable(sim.errorString()));
        const QProcessEnvironment env = WithDataFolder(QStringLiteral("/proc/zrv7716-no-data"));
        const Run r = RunCli(
            {"-p", sim.linkPath(), "-a", "5", "write", "offset1=1.5", "--records", "sqlite:///proc/self/status"}, env);
        QCOMPARE(r.exitCode, 5);
        QVERIFY2(r.err.contains("record cannot be queued") && r.err.contains("nothing was written"), qPrintable(r.err));
        const Run read = RunCli({"-p", sim.linkPath(), "-a", "5", "--json", "read", "offset1"});
        QVERIFY2(read.out.contains("\"offset1\":0"), qPrintable(read.out));
    }

    // kill -9 at each moment of a write: every write that reached the module
    // leaves its record, stored by the next drain (history's).
    void aWriteKilledAtAnyMomentLeavesItsRecord_data()
    {
        QTest::addColumn<int>("framesBeforeKill");
        QTest::addColumn<bool>("provision");
        for (int n : {2, 4, 5, 8})
            QTest::newRow(qPrintable(QStringLiteral("write, after %1 frame(s)").arg(n))) << n << false;
        for (int n : {6, 12, 14, 19, 22})
            QTest::newRow(qPrintable(QStringLiteral("provision, after %1 frame(s)").arg(n))) << n << true;
    }
    void aWriteKilledAtAnyMomentLeavesItsRecord()
    {
        QFETCH(int, framesBeforeKill);
        QFETCH(bool, provision);
        const QString tag = QStringLiteral("kill-%1-%2").arg(provision).arg(framesBeforeKill);
        const QString log = dir.filePath(tag + QStringLiteral(".log"));
        const QString url = QStringLiteral("sqlite://") + dir.filePath(tag + QStringLiteral(".sqlite"));
        const QProcessEnvironment env = WithDataFolder(dir.filePath(tag + QStringLiteral("-data")));
        SimProcess sim;
        QVERIFY2(sim.start({"--station", provision ? "1" : "5", "--id", "320", "--paced", "--reply-delay", "60",
                            "--log", log}),
                 qPrintable(sim.errorString()));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZRV_CLI), provision ? QStringList{"-p", sim.linkPath(), "provision", "--from-station",
                                                                 "5", "--count", "1", "--records", url}
                                                   : QStringList{"-p", sim.linkPath(), "-a", "5", "write", "offset1=1",
                                                                 "offset2=2", "b1=3900", "--records", url});
        QVERIFY(p.waitForStarted());
        QVERIFY(QTest::qWaitFor(
            [&] { return LoggedFrames(log).size() >= framesBeforeKill || p.state() == QProcess::NotRunning; }, 10000));
        // Only a process still running (its ID is 0 once it has ended: kill(0) would hit the test's own group).
        if (const qint64 pid = p.processId(); p.state() != QProcess::NotRunning && pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        QVERIFY(p.waitForFinished(5000) || p.state() == QProcess::NotRunning);
        QTest::qWait(200); // the last request's frame reaches the module's log
        const QStringList frames = LoggedFrames(log);
        const Run history = RunCli({"--csv", "history", "320", "--records", url}, env);
        QCOMPARE(history.exitCode, 0);
        const QStringList rows = history.out.trimmed().split(u'\n');
        if (AWriteReached(frames)) {
            QVERIFY2(rows.size() == 2 && rows[1].contains(provision ? ",provision,320," : ",write,320,5,"),
                     qPrintable(frames.join(u'\n') + u'\n' + history.out + history.err));
            qInfo("%d frame(s) at the kill: %s", int(frames.size()),
                  rows[1].contains("interrupted") ? "stored as interrupted" : "stored with its outcome");
        } else {
            qInfo("%d frame(s) at the kill, no write among them: %d record(s)", int(frames.size()),
                  int(rows.size()) - 1);
        }
        QVERIFY2(
            RecordQueue(dir.filePath(tag + QStringLiteral("-data/zrv7716/records-queue.jsonl"))).Waiting().isEmpty(),
            "the drain left records in the queue");
    }

    void provisionRefusesAModuleNotAtTheFactorySettings()
    {
        const QString url = QStringLiteral("sqlite://") + dir.filePath(QStringLiteral("factory.sqlite"));
        const QProcessEnvironment env = WithDataFolder(dir.filePath(QStringLiteral("factory-data")));
        const QStringList records = {"--records", url, "--batch", "F"};
        // --count 1 ends after the refusal: no wait for an unplug.
        Run r = ProvisionOnce({"--station", "9", "--id", "330"}, QStringList{"--from-station", "60"} + records, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains("FAIL station=60 id=330") && r.out.contains("not at the factory settings") &&
                     r.out.contains("--reprovision"),
                 qPrintable(r.out + r.err));
        r = ProvisionOnce({"--station", "9", "--id", "330"},
                          QStringList{"--from-station", "60", "--reprovision"} + records, env);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("PASS station=60 id=330"), qPrintable(r.out + r.err));
        const Run history = RunCli({"--csv", "history", "330", "--records", url}, env);
        const QStringList rows = history.out.trimmed().split(u'\n');
        QCOMPARE(rows.size(), 3);
        QVERIFY2(rows[1].contains(",FAIL,") && rows[1].contains("station 9,"), qPrintable(rows[1]));
        QVERIFY2(rows[2].contains("station 9->60"), qPrintable(rows[2]));
    }

    // Without the database provision cannot know which stations the batch gave:
    // it writes nothing, unless the range is this bench's alone; queued
    // provisions count as given.
    void provisionWithoutTheDatabaseGoesByTheOfflineRange()
    {
        const QString url = QStringLiteral("postgresql://bench@/records?host=%1&port=1").arg(dir.filePath("no-server"));
        const QProcessEnvironment env = WithDataFolder(dir.filePath(QStringLiteral("offline-data")));
        const QStringList records = {"--records", url, "--batch", "OFF"};
        Run r = ProvisionOnce({"--station", "1", "--id", "340"}, QStringList{"--from-station", "70"} + records, env);
        QCOMPARE(r.exitCode, 5);
        QVERIFY2(r.out.contains("FAIL station=70 id=340") && r.out.contains("cannot be learnt") &&
                     r.err.contains("--offline-stations"),
                 qPrintable(r.out + r.err));
        r = ProvisionOnce({"--station", "1", "--id", "341"},
                          QStringList{"--from-station", "70", "--offline-stations", "70-79"} + records, env);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("PASS station=70 id=341") && r.err.contains("record NOT stored"),
                 qPrintable(r.out + r.err));
        // The queued PASS holds station 70 for module 341.
        r = ProvisionOnce({"--station", "1", "--id", "342"},
                          QStringList{"--from-station", "70", "--offline-stations", "70-79"} + records, env);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("PASS station=71 id=342") && r.err.contains("given to module 341"),
                 qPrintable(r.out + r.err));
    }

    // Another connection holds the records table's lock: the job gives up on the
    // database within seconds, and the record is stored once the lock is gone.
    void aLockedDatabaseHoldsTheJobSecondsOnly()
    {
        if (!serverUp)
            QSKIP(qPrintable(serverMissing));
        const QProcessEnvironment env = WithDataFolder(dir.filePath(QStringLiteral("locked-data")));
        QCOMPARE(RunCli({"history", "--records", server.Url()}, env).exitCode, 0); // the schema is made
        QString error;
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("holder"));
        {
            const QUrl u(server.Url());
            const QUrlQuery q(u);
            holder.setHostName(q.queryItemValue("host"));
            holder.setPort(q.queryItemValue("port").toInt());
            holder.setUserName(u.userName());
            holder.setDatabaseName(u.path().mid(1));
        }
        QVERIFY2(holder.open(), qPrintable(holder.lastError().text()));
        QVERIFY(holder.transaction());
        QSqlQuery lock(holder);
        QVERIFY2(lock.exec("LOCK TABLE production_records IN ACCESS EXCLUSIVE MODE"),
                 qPrintable(lock.lastError().text()));
        SimProcess sim;
        QVERIFY2(sim.start({"--station", "5", "--id", "350"}), qPrintable(sim.errorString()));
        QElapsedTimer held;
        held.start();
        const Run r = RunCli({"-p", sim.linkPath(), "-a", "5", "write", "offset1=1", "--records", server.Url()}, env);
        const qint64 ms = held.elapsed();
        holder.commit();
        holder.close();
        qInfo("the job waited %lld ms on the locked database", ms);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("record NOT stored") && r.err.contains("waits in"), qPrintable(r.err));
        QVERIFY2(ms < 12000, qPrintable(QString::number(ms)));
        const Run history = RunCli({"--csv", "history", "350", "--records", server.Url()}, env);
        QVERIFY2(history.out.trimmed().split(u'\n').size() == 2 && history.out.contains(",write,350,5,"),
                 qPrintable(history.out + history.err));
    }
    // A pipe given as the parameter file is refused at once, not opened (which waits for a writer).
    void aParameterFileMustBeARegularFile()
    {
        const QString fifo = dir.filePath(QStringLiteral("setup.fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QStringList& args :
             {QStringList{"provision", "--from-station", "5", "--file", fifo}, QStringList{"restore", fifo}}) {
            const Run r = RunCli(QStringList{"-p", dir.filePath("no-port")} + args);
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains("not a regular file"), qPrintable(r.err));
        }
    }
    // Settings that cannot be read as settings are told once, not taken for the defaults.
    void unreadableSettingsAreToldNotReplaced()
    {
        QProcessEnvironment env = WithDataFolder(dir.filePath(QStringLiteral("settings-data")));
        const QString config = dir.filePath(QStringLiteral("settings-config"));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/zrv7716")));
        {
            QFile f(config + QStringLiteral("/zrv7716/zrv7716.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Records\nurl=sqlite:///srv/bench.sqlite\n");
        }
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        const Run r = RunCli({"-p", dir.filePath("no-port"), "write", "offset1=1"}, env);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.count(QStringLiteral("lacks its")), 1);
        QVERIFY2(r.err.contains("line 1") && r.err.contains("Nothing was written"), qPrintable(r.err));
    }
    // Two benches provision one batch at the same moment: each station once.
    void twoBenchesAtOnceGetTwoStations_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }
    void twoBenchesAtOnceGetTwoStations()
    {
        QFETCH(bool, postgres);
        if (postgres && !serverUp)
            QSKIP(qPrintable(serverMissing));
        const QString url = postgres ? server.Url() : QStringLiteral("sqlite://") + dir.filePath("benches.sqlite");
        const QStringList options = {"provision",
                                     "--from-station",
                                     "40",
                                     "--count",
                                     "1",
                                     "--records",
                                     url,
                                     "--batch",
                                     QStringLiteral("AT-ONCE-%1").arg(postgres)};
        SimProcess simA, simB;
        QVERIFY2(simA.start({"--id", "361"}), qPrintable(simA.errorString()));
        QVERIFY2(simB.start({"--id", "362"}), qPrintable(simB.errorString()));
        QProcess a, b;
        // Each bench with its own queue, as on two machines.
        a.setProcessEnvironment(WithDataFolder(dir.filePath(QStringLiteral("bench-a-%1").arg(postgres))));
        b.setProcessEnvironment(WithDataFolder(dir.filePath(QStringLiteral("bench-b-%1").arg(postgres))));
        a.start(QStringLiteral(ZRV_CLI), QStringList{"-p", simA.linkPath(), "-t", "100"} + options);
        b.start(QStringLiteral(ZRV_CLI), QStringList{"-p", simB.linkPath(), "-t", "100"} + options);
        QVERIFY(a.waitForFinished(20000) && b.waitForFinished(20000));
        const QString outA = QString::fromUtf8(a.readAllStandardOutput());
        const QString outB = QString::fromUtf8(b.readAllStandardOutput());
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        const bool aFirst = outA.contains("PASS station=40 id=361") && outB.contains("PASS station=41 id=362");
        const bool bFirst = outB.contains("PASS station=40 id=362") && outA.contains("PASS station=41 id=361");
        QVERIFY2(aFirst || bFirst, qPrintable(outA + outB));
    }
};

QTEST_GUILESS_MAIN(TestCliRecords)
#include "tst_cli_records.moc"
