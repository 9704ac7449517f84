// calibrate and check against the virtual module over a pseudo-terminal. The
// module's channel 1 sensor has a true B of 3800 while its B register holds
// 3950, so it reads right only at 25 °C; the bath moves through the module's
// bath file. After a two-point calibration it reads right in both baths.
#include "CliRun.h"
#include "SimProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = CliRun;

// Runs the program in the folder (where its --state file is by default).
Run RunProgram(const QString& program, const QStringList& args, const QString& folder)
{
    CliRunOptions options;
    options.folder = folder;
    return RunCliProgram(program, args, options);
}

Run RunCli(const QStringList& args, const QString& folder) { return RunProgram(QStringLiteral(ZRV_CLI), args, folder); }

QList<QJsonObject> JsonRows(const Run& r)
{
    QList<QJsonObject> rows;
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts))
        rows << QJsonDocument::fromJson(line.toUtf8()).object();
    return rows;
}

QString QueueFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/zrv7716/records-queue.jsonl");
}

QJsonObject Json(const Run& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }

} // namespace

class TestCalibrateEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    SimProcess sim;
    QString log, bath;

    QStringList At(const QStringList& more) const { return QStringList{"-p", sim.linkPath()} + more; }

    void SetBath(const QByteArray& celsius)
    {
        QFile f(bath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(celsius + '\n');
    }

    // Channel 1's temperature in 0.01 degree as the module reports it.
    double Temp1()
    {
        const Run r = RunCli(At({"--json", "--hundredths", "read", "temp1"}), dir.path());
        return Json(r).value("temp1").toDouble(-999);
    }

    qsizetype FramesSent() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    }

private slots:
    void init()
    {
        log = dir.filePath("frames.log");
        bath = dir.filePath("bath");
        QFile::remove(log);
        QFile::remove(dir.filePath("zrv7716-first-point-ch1.json"));
        SetBath("0");
        QVERIFY2(sim.start({"--log", log, "--bath-file", bath, "--sensor-b", "1=3800", "--stations", "1,2"}),
                 qPrintable(sim.errorString()));
    }
    void cleanup() { sim.stop(); }

    void twoPointMakesBothBathsRight()
    {
        // Before: the register's B is not the sensor's, so the ice bath reads 0.87.
        QCOMPARE(Temp1(), 0.87);

        const Run first =
            RunCli(At({"--json", "calibrate", "--channel", "1", "--at", "0", "--first-point"}), dir.path());
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QCOMPARE(Json(first).value("ohms1").toDouble(), 32108.0);
        QVERIFY(QFile::exists(dir.filePath("zrv7716-first-point-ch1.json")));

        SetBath("60");
        const Run second =
            RunCli(At({"--json", "calibrate", "--channel", "1", "--at", "60", "--two-point"}), dir.path());
        QVERIFY2(second.exitCode == 0, qPrintable(second.err));
        const QJsonObject o = Json(second);
        QCOMPARE(o.value("b-before").toInt(), 3950);
        QCOMPARE(o.value("b").toInt(), 3800);
        QCOMPARE(o.value("reading-after").toDouble(), 60.0);
        // Used up: a later second point cannot reuse yesterday's bath.
        QVERIFY(!QFile::exists(dir.filePath("zrv7716-first-point-ch1.json")));

        QCOMPARE(Temp1(), 60.0);
        SetBath("0");
        QCOMPARE(Temp1(), 0.0);
        SetBath("37.5");
        QCOMPARE(Temp1(), 37.5);

        // And the module passes the check against a reference module on the line
        // (station 2's channel 2, a sensor matching its register).
        const Run check = RunCli(
            At({"--json", "check", "--reference-station", "2", "--reference-channel", "2", "--tolerance", "0.05"}),
            dir.path());
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        QCOMPARE(Json(check).value("result").toString(), QStringLiteral("PASS"));
    }

    // Each calibration leaves a record that history shows; a refused one too,
    // as FAIL with why and the offset unchanged. The first bath alone leaves none.
    void calibrationsLeaveRecords()
    {
        const QString url = QStringLiteral("sqlite://") + dir.filePath(QStringLiteral("records.sqlite"));
        QFile::remove(dir.filePath(QStringLiteral("records.sqlite")));
        const QStringList records = {"--records", url, "--batch", "cal"};
        // Ice bath, wrong B: channel 1 reads 0.87 (in the 0.01 degree registers), so the offset goes to -0.87.
        Run r = RunCli(At(QStringList{"calibrate", "--channel", "1", "--at", "0"} + records), dir.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains("record stored in"), qPrintable(r.err));
        // No module at station 3: a FAIL without an ID, and why.
        r = RunCli(At(QStringList{"-a", "3", "-t", "100", "calibrate", "--channel", "2", "--at", "25"} + records),
                   dir.path());
        QVERIFY(r.exitCode != 0);
        r = RunCli(At(QStringList{"calibrate", "--channel", "1", "--at", "0", "--first-point"} + records), dir.path());
        QCOMPARE(r.exitCode, 0);
        SetBath("60");
        r = RunCli(At(QStringList{"calibrate", "--channel", "1", "--at", "60", "--two-point"} + records), dir.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        const Run history = RunCli({"--json", "history", "--batch", "cal", "--records", url}, dir.path());
        QCOMPARE(history.exitCode, 0);
        const QStringList rows = history.out.trimmed().split(u'\n');
        QCOMPARE(rows.size(), 3);
        const auto row = [&](int i) { return QJsonDocument::fromJson(rows[i].toUtf8()).object(); };
        QCOMPARE(row(0).value("job").toString(), QStringLiteral("calibrate"));
        QCOMPARE(row(0).value("result").toString(), QStringLiteral("PASS"));
        QCOMPARE(row(0).value("station").toInt(), 1);
        QVERIFY(row(0).value("id").isDouble());
        QCOMPARE(row(0).value("values").toString(), QStringLiteral("offset1 0.00->-0.87, at 0.00"));
        QCOMPARE(row(1).value("result").toString(), QStringLiteral("FAIL"));
        QVERIFY2(row(1).value("reason").toString().contains("Reading the ID"), qPrintable(rows[1]));
        QVERIFY2(row(1).value("id").isNull(), qPrintable(rows[1]));
        QCOMPARE(row(1).value("station").toInt(), 3);
        QVERIFY2(row(1).value("values").toString().endsWith("at 25.00"), qPrintable(rows[1]));
        QCOMPARE(row(2).value("result").toString(), QStringLiteral("PASS"));
        const QString values = row(2).value("values").toString();
        QVERIFY2(values.startsWith("offset1 -0.87->") && values.contains("b1 3950->3800") &&
                     values.contains("point1 0.00, ohms1 32108.0, point2 60.00, ohms2 "),
                 qPrintable(values));
    }

    // A store that cannot take the record changes nothing of the calibration's
    // result: it is said, and the record waits in the queue (emptied here, so
    // that no later run sends it into another test's store).
    void aRecordNotStoredLeavesTheResult()
    {
        const QString queue = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                              QStringLiteral("/zrv7716/records-queue.jsonl");
        QFile::remove(queue);
        // A file that is not a database (a records file in a missing folder is refused before the job).
        const Run r = RunCli(
            At({"--json", "calibrate", "--channel", "1", "--at", "0", "--records", "sqlite:///proc/self/status"}),
            dir.path());
        QFile::remove(queue);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(Json(r).value("offset").toDouble(), -0.87);
        QVERIFY2(r.err.contains("record NOT stored") && r.err.contains("records-queue.jsonl"), qPrintable(r.err));
    }

    // Each check that reaches a module leaves a record that history shows: its
    // ID, what it measured against, what it read, and PASS or FAIL with the
    // checks that failed; one whose module does not answer is a FAIL with why.
    void checksLeaveRecords()
    {
        const QString file = dir.filePath(QStringLiteral("checks.sqlite"));
        QFile::remove(file);
        const QString url = QStringLiteral("sqlite://") + file;
        const QStringList records = {"--records", url, "--batch", "chk"};
        // Ice bath with the wrong B: channel 1 reads 0.87, channel 2 0.00.
        Run r = RunCli(At(QStringList{"--hundredths", "check", "--reference", "0", "--tolerance", "1"} + records),
                       dir.path());
        QVERIFY2(r.exitCode == 0 && r.err.contains("record stored in"), qPrintable(r.err));
        r = RunCli(At(QStringList{"--hundredths", "check", "--reference", "0", "--tolerance", "0.5"} + records),
                   dir.path());
        QCOMPARE(r.exitCode, 4);
        QVERIFY2(r.err.contains("record stored in"), qPrintable(r.err));
        r = RunCli(At(QStringList{"-a", "2", "--hundredths", "check", "--reference-station", "1", "--reference-channel",
                                  "2", "--tolerance", "1"} +
                      records),
                   dir.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        r = RunCli(At(QStringList{"-a", "3", "-t", "100", "check", "--reference", "0", "--tolerance", "1"} + records),
                   dir.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("record stored in"), qPrintable(r.err));

        const Run history = RunCli({"--json", "history", "--batch", "chk", "--records", url}, dir.path());
        QCOMPARE(history.exitCode, 0);
        const QList<QJsonObject> rows = JsonRows(history);
        QCOMPARE(rows.size(), 4);
        for (const QJsonObject& row : rows) {
            QCOMPARE(row.value("job").toString(), QStringLiteral("check"));
            QCOMPARE(row.value("line").toString(), QStringLiteral("9600 8N1"));
            QVERIFY(row.value("tool").toString().startsWith("zrv7716-cli "));
            QCOMPARE(row.value("batch").toString(), QStringLiteral("chk"));
        }
        QCOMPARE(rows[0].value("result").toString(), QStringLiteral("PASS"));
        QCOMPARE(rows[0].value("station").toInt(), 1);
        QVERIFY(rows[0].value("id").isDouble());
        QCOMPARE(rows[0].value("reason").toString(), QString());
        QCOMPARE(rows[0].value("values").toString(),
                 QStringLiteral("reference 0.00, temp1 0.87, temp2 0.00, tolerance 1.00"));
        QCOMPARE(rows[1].value("result").toString(), QStringLiteral("FAIL"));
        QCOMPARE(rows[1].value("reason").toString(), QStringLiteral("temp1: outside the tolerance (+0.87 from 0.00)"));
        QCOMPARE(rows[1].value("values").toString(),
                 QStringLiteral("reference 0.00, temp1 0.87, temp2 0.00, tolerance 0.50"));
        QCOMPARE(rows[2].value("result").toString(), QStringLiteral("PASS"));
        QCOMPARE(rows[2].value("station").toInt(), 2);
        QCOMPARE(rows[2].value("values").toString(),
                 QStringLiteral("reference-station 1 temp2, reference 0.00, temp1 0.87, temp2 0.00, tolerance 1.00"));
        QCOMPARE(rows[3].value("result").toString(), QStringLiteral("FAIL"));
        QCOMPARE(rows[3].value("station").toInt(), 3);
        QVERIFY(rows[3].value("id").isNull());
        QVERIFY2(rows[3].value("reason").toString().contains("Reading the ID"),
                 qPrintable(rows[3].value("reason").toString()));
    }

    // With no --records the settings' [Records] url names the store; --no-records
    // leaves none there.
    void checkRecordsFollowTheSettings()
    {
        const QString file = dir.filePath(QStringLiteral("settings-records.sqlite"));
        QFile::remove(file);
        const QString settingsFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zrv7716");
        QVERIFY(QDir().mkpath(settingsFolder));
        QFile settings(settingsFolder + QStringLiteral("/zrv7716.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write("[Records]\nurl=sqlite://" + file.toUtf8() + "\n");
        settings.close();
        const QStringList check = {"check", "--reference", "0", "--tolerance", "1"};
        const Run kept = RunCli(At(check), dir.path());
        const Run notKept = RunCli(At(check + QStringList{"--no-records"}), dir.path());
        QFile::remove(settings.fileName());
        QVERIFY2(kept.exitCode == 0 && kept.err.contains("record stored in " + file), qPrintable(kept.err));
        QVERIFY2(notKept.exitCode == 0 && !notKept.err.contains("record"), qPrintable(notKept.err));
        const Run history = RunCli({"--json", "history", "--records", "sqlite://" + file}, dir.path());
        QCOMPARE(history.exitCode, 0);
        QCOMPARE(JsonRows(history).size(), 1);
    }

    // The SQL store is a module the program loads when it keeps a record. A
    // program that cannot find it still gives the check's verdict and exit code;
    // the record is not stored, says why, and waits in the queue, which the next
    // program that finds the module sends. Its history says it cannot read.
    void aMissingRecordsModuleLeavesTheResult()
    {
        if (QFile::exists(QStringLiteral(ZRV_INSTALLED_RECORDS_MODULE)))
            QSKIP("the records module is installed on this machine, where a program finds it from anywhere");
        QTemporaryDir alone;
        const QString program = alone.filePath(QStringLiteral("zrv7716-cli"));
        QVERIFY(QFile::copy(QStringLiteral(ZRV_CLI), program));
        const QString file = dir.filePath(QStringLiteral("module.sqlite"));
        QFile::remove(file);
        QFile::remove(QueueFile());
        const QString url = QStringLiteral("sqlite://") + file;
        const QStringList records = {"--records", url, "--batch", "alone"};

        const Run pass = RunProgram(
            program, At(QStringList{"--json", "check", "--reference", "0", "--tolerance", "1"} + records), dir.path());
        QCOMPARE(pass.exitCode, 0);
        QCOMPARE(Json(pass).value("result").toString(), QStringLiteral("PASS"));
        QVERIFY2(pass.err.contains("record NOT stored") && pass.err.contains("libzrv7716-records-sql.so") &&
                     pass.err.contains("records-queue.jsonl"),
                 qPrintable(pass.err));
        const Run fail = RunProgram(
            program, At(QStringList{"check", "--reference", "0", "--tolerance", "0.5"} + records), dir.path());
        QCOMPARE(fail.exitCode, 4);
        QVERIFY2(fail.err.contains("record NOT stored"), qPrintable(fail.err));
        QVERIFY(!QFile::exists(file));
        QFile queue(QueueFile());
        QVERIFY(queue.open(QIODevice::ReadOnly));
        QCOMPARE(queue.readAll().count('\n'), 2);
        queue.close();

        const Run unread = RunProgram(program, {"history", "--records", url}, dir.path());
        QCOMPARE(unread.exitCode, 1);
        QVERIFY2(unread.err.contains("cannot be read") && unread.err.contains("libzrv7716-records-sql.so"),
                 qPrintable(unread.err));
        QVERIFY(unread.out.isEmpty());

        // The program beside its module sends what waits, once.
        const Run history = RunCli({"--json", "history", "--batch", "alone", "--records", url}, dir.path());
        QFile::remove(QueueFile());
        QCOMPARE(history.exitCode, 0);
        const QList<QJsonObject> rows = JsonRows(history);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("result").toString(), QStringLiteral("PASS"));
        QCOMPARE(rows[1].value("result").toString(), QStringLiteral("FAIL"));
    }

    void bothPointsInOneRun()
    {
        // The bath is moved to 60 before the Enter arrives; the sim reads it on the next request.
        SetBath("0");
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(ZRV_CLI),
                At({"--json", "calibrate", "--channel", "1", "--point1", "0", "--point2", "60"}));
        QVERIFY(p.waitForStarted());
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("press Enter"), 10000);
        SetBath("60");
        p.write("\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("b").toInt(), 3800);
        SetBath("0");
        QCOMPARE(Temp1(), 0.0);
    }

    void checkSaysWhichPartFailed()
    {
        // Ice bath with the wrong B: channel 1 reads 0.87, channel 2 0.00.
        const Run r = RunCli(At({"--hundredths", "check", "--reference", "0", "--tolerance", "0.5"}), dir.path());
        QCOMPARE(r.exitCode, 4);
        QVERIFY2(r.out.contains("result: FAIL\n"), qPrintable(r.out));
        QVERIFY2(r.out.contains("temp1: outside the tolerance (+0.87 from 0.00)"), qPrintable(r.out));
        QVERIFY2(!r.out.contains("temp2: outside"), qPrintable(r.out));
    }

    void refusalsSendNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("no channel")        << QStringList{"calibrate", "--at", "25"} << 2 << "--channel 1";
        QTest::newRow("channel 3")         << QStringList{"calibrate", "--channel", "3", "--at", "25"} << 2 << "--channel 1";
        QTest::newRow("not a temperature") << QStringList{"calibrate", "--channel", "1", "--at", "warm"} << 2 << "--at warm";
        QTest::newRow("three decimals")    << QStringList{"calibrate", "--channel", "1", "--at", "25.001"} << 2 << "two decimals";
        QTest::newRow("points too close")  << QStringList{"calibrate", "--channel", "1", "--point1", "20", "--point2", "24"} << 2 << "less than 5";
        QTest::newRow("same point twice")  << QStringList{"calibrate", "--channel", "1", "--point1", "20", "--point2", "20"} << 2 << "Both reference";
        QTest::newRow("no first point")    << QStringList{"calibrate", "--channel", "1", "--at", "60", "--two-point"} << 2 << "no first point";
        QTest::newRow("both steps")        << QStringList{"calibrate", "--channel", "1", "--at", "60", "--two-point", "--first-point"} << 2 << "exclude";
        QTest::newRow("broadcast")         << QStringList{"-a", "0", "calibrate", "--channel", "1", "--at", "25"} << 2 << "";
        QTest::newRow("check, no tolerance") << QStringList{"check", "--reference", "25"} << 2 << "--tolerance";
        QTest::newRow("check, two references") << QStringList{"check", "--reference", "25", "--reference-station", "2", "--tolerance", "1"} << 2 << "one reference";
        QTest::newRow("check, itself as reference") << QStringList{"check", "--reference-station", "1", "--tolerance", "1"} << 2 << "not the checked";
        QTest::newRow("provision, check option alone") << QStringList{"provision", "--from-station", "5", "--tolerance", "1"} << 2 << "give --check";
        QTest::newRow("provision, reference station") << QStringList{"provision", "--from-station", "5", "--check", "--reference-station", "2", "--tolerance", "1"} << 2 << "alone on the line";
        // clang-format on
    }

    void refusalsSendNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run r = RunCli(At(args), dir.path());
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(FramesSent(), 0);
    }

    // A first point taken on another module is refused before anything is written.
    void firstPointOfAnotherModule()
    {
        const Run first = RunCli(At({"calibrate", "--channel", "1", "--at", "0", "--first-point"}), dir.path());
        QCOMPARE(first.exitCode, 0);
        SetBath("60");
        const Run second =
            RunCli(At({"-a", "2", "calibrate", "--channel", "1", "--at", "60", "--two-point"}), dir.path());
        QCOMPARE(second.exitCode, 4);
        QVERIFY2(second.err.contains("first point of module"), qPrintable(second.err));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only reads (function 03) went out.
        for (const QByteArray& line : f.readAll().split('\n'))
            QVERIFY2(line.isEmpty() || line.mid(3, 2) == "03", line.constData());
    }
};

QTEST_GUILESS_MAIN(TestCalibrateEndToEnd)
#include "tst_calibrate_e2e.moc"
