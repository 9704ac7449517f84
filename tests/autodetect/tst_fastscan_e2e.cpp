// The fast scan in real time over pseudo-terminals against the virtual module:
// the engine in this process, and `zrv7716-cli scan` as the user runs it.
#include "FastScan.h"
#include "PseudoTerminal.h"
#include "SimProcess.h"
#include "TimeSeams.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct CliRun
{
    int exitCode = -1;
    QString out, err;
};

CliRun RunCli(const QStringList& arguments, const QString& ports = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZRV7716_PORTS"), ports);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZRV_CLI_PATH), arguments);
    if (!p.waitForFinished(30000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class tst_fastscan_e2e : public QObject
{
    Q_OBJECT
private slots:
    void theEngineFindsTheModuleBesideSilentLines_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("parity"); // the module's own, as reported
        QTest::addColumn<int>("stopCode");
        QTest::newRow("115200 odd") << QStringList{"--baud", "115200", "--parity", "odd", "--station", "9"} << 115200
                                    << "odd" << 0;
        QTest::newRow("factory setting") << QStringList{"--station", "9"} << 9600 << "none" << 0;
        // A pty shows even parity as none: the line answers at none, the module says even.
        QTest::newRow("2400 even") << QStringList{"--baud", "2400", "--parity", "even", "--station", "9"} << 2400
                                   << "even" << 0;
    }
    void theEngineFindsTheModuleBesideSilentLines()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(int, rate);
        QFETCH(QString, parity);
        QFETCH(int, stopCode);
        SimProcess sim;
        QVERIFY2(sim.start(simArgs), qPrintable(sim.errorString()));
        PseudoTerminal silent1, silent2;
        FastScan scan(ScanEnvironment::Real(NewQtTimer, nullptr));
        QSignalSpy found(&scan, &FastScan::ModuleFound);
        QSignalSpy finished(&scan, &FastScan::Finished);
        QSignalSpy failed(&scan, &FastScan::PortFailed);
        ScanOptions options;
        options.targets = {
            {1, silent1.path()}, {2, QStringLiteral("/nonexistent/zrv-e2e")}, {3, silent2.path()}, {4, sim.linkPath()}};
        scan.Start(options);
        QVERIFY(finished.wait(20000));
        QCOMPARE(found.size(), 1);
        const auto m = found[0][0].value<FoundModule>();
        QCOMPARE(m.target.comPort, 4);
        QCOMPARE(m.setting.rate, rate);
        QCOMPARE(ScanPlan::ParityName(ModuleParity(m)), parity);
        QCOMPARE(m.stopCode, stopCode);
        QCOMPARE(m.station, 9);
        QCOMPARE(m.id, 0x3A7F);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].value<ScanTarget>().comPort, 2);
        // The silent lines heard the probe and nothing else: station 0, function 03, five registers.
        QVERIFY(silent1.Received().startsWith(QByteArray::fromHex("000300000005")));
    }

    // Closing the master side is what an unplugged adapter looks like to the serial layer.
    void aLineThatGoesAwayEndsItsScanWithAReport()
    {
        auto pty = std::make_unique<PseudoTerminal>();
        FastScan scan(ScanEnvironment::Real(NewQtTimer, nullptr));
        QSignalSpy finished(&scan, &FastScan::Finished);
        QSignalSpy failed(&scan, &FastScan::PortFailed);
        ScanOptions options;
        options.targets = {{1, pty->path()}};
        scan.Start(options);
        QTest::qWait(100);
        pty.reset();
        QVERIFY(finished.wait(10000));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][1].value<SerialError>().kind, SerialErrorKind::LineVanished);
        QCOMPARE(scan.Done(), scan.Total());
    }

    void commandLineFindsTheModuleInEveryFormat_data()
    {
        QTest::addColumn<QStringList>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringList{}
                               << "port: COM16\ndevice: %1\nbaud: 57600\nparity: odd\nstop: 1\nstation: 3\nid: 4660\n";
        QTest::newRow("json")
            << QStringList{"--json"}
            << "{\"port\":\"COM16\",\"device\":\"%1\",\"baud\":57600,\"parity\":\"odd\",\"stop\":1,\"station\":3,"
               "\"id\":4660}\n";
        QTest::newRow("csv") << QStringList{"--csv"}
                             << "port,device,baud,parity,stop,station,id\nCOM16,%1,57600,odd,1,3,4660\n";
    }
    void commandLineFindsTheModuleInEveryFormat()
    {
        QFETCH(QStringList, format);
        QFETCH(QString, expected);
        SimProcess sim;
        QVERIFY2(sim.start({"--baud", "57600", "--parity", "odd", "--station", "3", "--id", "0x1234"}),
                 qPrintable(sim.errorString()));
        PseudoTerminal silent;
        const QString ports = QStringLiteral("COM2=%1,COM16=%2").arg(silent.path(), sim.linkPath());
        const CliRun run = RunCli(format + QStringList{"scan", "-p", "COM2,COM16", "-b", "57600,9600"}, ports);
        QCOMPARE(run.out, expected.arg(sim.linkPath()));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.err.contains(QStringLiteral("scan ")), qPrintable(run.err)); // no progress line off a terminal
    }

    void commandLineWithoutAModuleExitsOne()
    {
        PseudoTerminal silent;
        const CliRun run =
            RunCli({"scan", "-p", silent.path() + QStringLiteral(",/nonexistent/zrv-e2e"), "-b", "115200"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(QStringLiteral("/nonexistent/zrv-e2e")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("No module answered")), qPrintable(run.err));
    }

    void commandLineNamesBytesThatWereNoReply()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--garbage"}), qPrintable(sim.errorString()));
        const CliRun run = RunCli({"scan", "-p", sim.linkPath(), "-b", "9600", "-P", "none"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(sim.linkPath() + QStringLiteral(" gave back bytes that were no reply at 9600 none")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("--stations 1-247")), qPrintable(run.err));
    }

    void badArgumentsSendNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("stations") << QStringList{"--stations", "300"};
        QTest::newRow("rate") << QStringList{"-b", "56000"};
        QTest::newRow("parity") << QStringList{"-P", "mark"};
        QTest::newRow("allowance") << QStringList{"-t", "x"};
        QTest::newRow("unmapped port beside a good one") << QStringList{"COM99"};
    }
    void badArgumentsSendNothing()
    {
        QFETCH(QStringList, arguments);
        PseudoTerminal line;
        const CliRun run = RunCli(QStringList{"scan", "-p", line.path()} + arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
        QTest::qWait(50);
        QCOMPARE(line.Received(), QByteArray());
    }
};

Q_DECLARE_METATYPE(FoundModule)
Q_DECLARE_METATYPE(ScanTarget)
Q_DECLARE_METATYPE(SerialError)

QTEST_GUILESS_MAIN(tst_fastscan_e2e)
#include "tst_fastscan_e2e.moc"
