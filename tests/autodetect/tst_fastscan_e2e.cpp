// The fast scan in real time over pseudo-terminals against the virtual module:
// the engine in this process, and `zrv7716-cli scan` as the user runs it.
#include "CliRun.h"
#include "FastScan.h"
#include "PseudoTerminal.h"
#include "SimProcess.h"
#include "TimeSeams.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

namespace {

// configHome: a settings folder of the run's own (none: the test's), so that no
// setting remembered by an earlier run comes first.
CliRun RunCli(const QStringList& arguments, const QString& ports = {}, const QString& configHome = {})
{
    CliRunOptions options;
    options.timeoutMs = 30000;
    options.environment.insert(QStringLiteral("ZRV7716_PORTS"), ports);
    if (!configHome.isEmpty())
        options.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    return RunCliProgram(QStringLiteral(ZRV_CLI_PATH), arguments, options);
}

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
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
        QTest::newRow("38400 odd, 2 stop bits, behind a USB adapter (16 ms)")
            << SimProcess::usbAdapter(16) +
                   QStringList{"--baud", "38400", "--parity", "odd", "--stop", "2", "--station", "9"}
            << 38400 << "odd" << 2;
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
        // Gone while the scan is under way: once its first probe is on the line.
        QTRY_VERIFY_WITH_TIMEOUT(!pty->Received().isEmpty(), 5000);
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
        // R stands for the reply time, a whole number of milliseconds.
        QTest::newRow("plain") << QStringList{}
                               << "port: COM16\ndevice: %1\nbaud: 57600\nparity: odd\nstop: 1\nstation: 3\nid: 4660\n"
                                  "reply-ms: R\nmodule-baud: 57600\nmodule-parity: odd\nmodule-stop: 1\n";
        QTest::newRow("json")
            << QStringList{"--json"}
            << "{\"port\":\"COM16\",\"device\":\"%1\",\"baud\":57600,\"parity\":\"odd\",\"stop\":1,\"station\":3,"
               "\"id\":4660,\"reply-ms\":R,\"module-baud\":57600,\"module-parity\":\"odd\",\"module-stop\":1}\n";
        QTest::newRow("csv")
            << QStringList{"--csv"}
            << "port,device,baud,parity,stop,station,id,reply-ms,module-baud,module-parity,module-stop\n"
               "COM16,%1,57600,odd,1,3,4660,R,57600,odd,1\n";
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
        QString out = run.out;
        static const QRegularExpression replyTime(QStringLiteral("(reply-ms: |\"reply-ms\":|,4660,)\\d+"));
        out.replace(replyTime, QStringLiteral("\\1R"));
        QCOMPARE(out, expected.arg(sim.linkPath()));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.err.contains(QStringLiteral("scan ")), qPrintable(run.err)); // no progress line off a terminal
    }

    // A line with real timing whose replies a USB adapter hands over after 16 ms.
    void commandLineFindsTheModuleBehindAUsbAdapter_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("scanArgs");
        QTest::addColumn<QString>("line"); // the record's line fields
        QTest::newRow("9600 8N1") << QStringList{} << QStringList{} << R"("baud":9600,"parity":"none","stop":1,)";
        QTest::newRow("19200 odd") << QStringList{"--baud", "19200", "--parity", "odd"} << QStringList{}
                                   << R"("baud":19200,"parity":"odd","stop":1,)";
        QTest::newRow("115200") << QStringList{"--baud", "115200"} << QStringList{}
                                << R"("baud":115200,"parity":"none","stop":1,)";
        // A pty shows odd parity as long as the odd flag stays: none after odd must clear it.
        QTest::newRow("none right after odd")
            << QStringList{"--baud", "115200"} << QStringList{"-b", "115200", "-P", "odd,none"}
            << R"("baud":115200,"parity":"none","stop":1,)";
        // The module waits 3.5 characters (29 ms) before its reply, and its first
        // character takes 8 ms more: the try's wait covers both.
        QTest::newRow("1200") << QStringList{"--baud", "1200"} << QStringList{"-b", "1200"}
                              << R"("baud":1200,"parity":"none","stop":1,)";
        // The stations after the module are given up at the hand-over its replies measured.
        QTest::newRow("a sweep past the module")
            << QStringList{"--station", "2"} << QStringList{"-b", "9600", "--stations", "1-6"}
            << R"("baud":9600,"parity":"none","stop":1,"station":2,)";
    }
    void commandLineFindsTheModuleBehindAUsbAdapter()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, scanArgs);
        QFETCH(QString, line);
        SimProcess sim;
        QVERIFY2(sim.start(SimProcess::usbAdapter(16) + simArgs), qPrintable(sim.errorString()));
        QTemporaryDir config;
        const CliRun run = RunCli(QStringList{"--json", "scan", "-p", sim.linkPath()} + scanArgs, {}, config.path());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(line), qPrintable(run.out));
        QCOMPARE(run.out.count(u'\n'), 1);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err)); // no reply was taken for noise
    }

    void commandLineListsEveryModuleOfASharedLine()
    {
        SimProcess sim;
        QVERIFY2(sim.start(SimProcess::usbAdapter(16) + QStringList{"--stations", "3,7,12"}),
                 qPrintable(sim.errorString()));
        QTemporaryDir config;
        const CliRun run = RunCli({"--csv", "scan", "-p", sim.linkPath(), "--stations", "1-15"}, {}, config.path());
        QCOMPARE(run.exitCode, 0);
        QStringList rows = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 4);
        rows.removeFirst();
        QStringList stationsAndIds;
        for (const QString& row : rows)
            stationsAndIds << row.section(u',', 5, 6);
        QCOMPARE(stationsAndIds, (QStringList{"3,14977", "7,14981", "12,14986"}));
    }

    // The module hangs up after its probe reply, as an unplugged adapter does: the
    // line's scan ends at once, reported as gone, without spinning on the dead line.
    void aLineThatHangsUpMidScanIsReportedGone()
    {
        SimProcess sim;
        QVERIFY2(sim.start(SimProcess::usbAdapter(16) + QStringList{"--unplug-after", "1"}),
                 qPrintable(sim.errorString()));
        FastScan scan(ScanEnvironment::Real(NewQtTimer, nullptr));
        QSignalSpy finished(&scan, &FastScan::Finished);
        QSignalSpy failed(&scan, &FastScan::PortFailed);
        QSignalSpy found(&scan, &FastScan::ModuleFound);
        ScanOptions options;
        options.targets = {{1, sim.linkPath()}};
        const double before = ProcessCpuMs();
        scan.Start(options);
        QVERIFY(finished.wait(20000));
        const double spent = ProcessCpuMs() - before;
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][1].value<SerialError>().kind, SerialErrorKind::LineVanished);
        QCOMPARE(found.size(), 0);
        QCOMPARE(scan.Done(), scan.Total());
        // Polling a hung-up line for the rest of the plan costs seconds of CPU.
        QVERIFY2(spent < 300.0, qPrintable(QStringLiteral("%1 ms of CPU").arg(spent)));
    }

    // SIGTERM (as Ctrl-C) ends the scan through its own exit: the lines closed, the end reported.
    void commandLineStopsCleanlyOnASignal()
    {
        PseudoTerminal silent;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZRV7716_PORTS"), QString());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZRV_CLI_PATH), {"scan", "-p", silent.path()});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!silent.Received().isEmpty(), 10000);
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("stopped before its end")), qPrintable(err));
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
        QTest::qWait(50); // a while for anything it might have sent to show: nothing may
        QCOMPARE(line.Received(), QByteArray());
    }
};

Q_DECLARE_METATYPE(FoundModule)
Q_DECLARE_METATYPE(ScanTarget)
Q_DECLARE_METATYPE(SerialError)

QTEST_GUILESS_MAIN(tst_fastscan_e2e)
#include "tst_fastscan_e2e.moc"
