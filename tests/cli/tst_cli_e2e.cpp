// zrv7716-cli against the virtual module over a pseudo-terminal: every command
// and output form, bad arguments and damaged files that must send nothing (the
// module's frame log proves it), the open-failure message, watch across an
// unplugged and replugged module, provisioning three modules in a row, and
// mbpoll agreeing with read.
#include "Module1.h"
#include "PseudoTerminal.h"
#include "SimProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <thread>

namespace {

struct Run
{
    int exitCode = -1;
    QString out, err;
};

Run RunCli(const QStringList& args, int timeoutMs = 20000)
{
    QProcess p;
    p.start(QStringLiteral(ZRV_CLI), args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QJsonObject Json(const Run& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }

const QByteArray kGoodSetup = R"({"format": "zrv7716-parameters", "version": 1, "station": 7, "baud-code": 11,
    "stop-code": 0, "parity-code": 1, "offset1": -1.25, "offset2": 0.5, "b1": 3800, "b2": 4100})";

// A module that takes every write and then reads back one more than was written.
class ForgetfulModule
{
public:
    ForgetfulModule()
        : thread([this] {
              while (!done) {
                  const QByteArray got = pty.WaitFor(8, 50, [] { QThread::usleep(200); });
                  if (got.size() < 8)
                      continue;
                  const QByteArray request = got.left(8);
                  pty.Forget();
                  if (request[1] == 0x06) {
                      pty.Write(request);
                      last = static_cast<uint16_t>((uint8_t(request[4]) << 8) | uint8_t(request[5]));
                  } else {
                      QByteArray body = request.left(2) + QByteArray(1, 2);
                      const uint16_t v = last + 1;
                      body.append(static_cast<char>(v >> 8)).append(static_cast<char>(v & 0xFF));
                      pty.Write(WithCRC(body));
                  }
              }
          })
    {}
    ~ForgetfulModule()
    {
        done = true;
        thread.join();
    }
    QString path() const { return pty.path(); }

private:
    PseudoTerminal pty;
    std::atomic<bool> done{false};
    std::atomic<uint16_t> last{0};
    std::thread thread;
};

} // namespace

class TestCliEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    SimProcess sim;
    QString log;

    QStringList At(const QStringList& more) const { return QStringList{"-p", sim.linkPath()} + more; }

private slots:
    void init()
    {
        log = dir.filePath(QStringLiteral("frames.log"));
        QFile::remove(log);
        QVERIFY2(sim.start({"--log", log, "--fixed-temp", "25.04"}), qPrintable(sim.errorString()));
    }
    void cleanup() { sim.stop(); }

    void readsInEachForm()
    {
        const Run plain = RunCli(At({"read"}));
        QCOMPARE(plain.exitCode, 0);
        QVERIFY2(plain.out.startsWith("station: 1\nbaud: 9600\nstop: 1.0\nparity: NONE\nid: 14975\n"),
                 qPrintable(plain.out));
        QVERIFY(plain.out.contains("temp1: 25\n"));
        QCOMPARE(FileBytes(log).count('\n'), 7); // read all: seven requests

        const Run json = RunCli(At({"--json", "--hundredths", "read", "temps", "bvalues"}));
        QCOMPARE(json.exitCode, 0);
        const QJsonObject o = Json(json);
        QCOMPARE(o.value("temp1").toDouble(), 25.04);
        QCOMPARE(o.value("temp1-alarm").toBool(true), false);
        QCOMPARE(o.value("b2").toInt(), 3950);

        const Run csv = RunCli(At({"--csv", "read", "station", "id"}));
        QCOMPARE(csv.exitCode, 0);
        QCOMPARE(csv.out, QStringLiteral("station,id\n1,14975\n"));
    }

    void writesFollowsTheModuleAndReadsBack()
    {
        const Run w = RunCli(At({"write", "baud=115200", "parity=odd", "station=9", "offset1=-1.25", "b2=4000"}));
        QVERIFY2(w.exitCode == 0, qPrintable(w.err));
        QVERIFY(w.out.contains("offset1: -1.25\n") && w.out.contains("b2: 4000\n"));
        QVERIFY2(w.out.contains("now-baud: 115200\nnow-parity: odd\nnow-stop: 1\nnow-address: 9\n"), qPrintable(w.out));
        const Run r =
            RunCli(At({"-b", "115200", "-P", "odd", "-a", "9", "--json", "read", "station", "baud", "offsets"}));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(Json(r).value("baud").toInt(), 115200);
        QCOMPARE(Json(r).value("offset1").toDouble(), -1.25);
    }

    void badArgumentsSendNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("station option") << QStringList{"-a", "300", "read"};
        QTest::newRow("rate option") << QStringList{"-b", "1000", "read"};
        QTest::newRow("read word") << QStringList{"read", "temps", "pressure"};
        QTest::newRow("offset") << QStringList{"write", "offset1=327.68"};
        QTest::newRow("B value") << QStringList{"write", "b1=-32769"};
        QTest::newRow("station") << QStringList{"write", "station=65536"};
        QTest::newRow("baud") << QStringList{"write", "baud=43000"};
        QTest::newRow("good then bad") << QStringList{"write", "offset2=1", "parity=space"};
        QTest::newRow("watch interval") << QStringList{"watch", "--interval", "10ms"};
        QTest::newRow("watch count") << QStringList{"watch", "--count", "0"};
        QTest::newRow("provision station") << QStringList{"provision", "--from-station", "248"};
        QTest::newRow("provision count") << QStringList{"provision", "--from-station", "240", "--count", "9"};
        QTest::newRow("backup without file") << QStringList{"backup"};
        QTest::newRow("unknown command") << QStringList{"erase"};
    }
    void badArgumentsSendNothing()
    {
        QFETCH(QStringList, args);
        const Run r = RunCli(At(args));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith("zrv7716-cli: ") && r.err.count('\n') == 1, qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QTest::qWait(50);
        QCOMPARE(FileBytes(log), QByteArray());
    }

    void damagedFilesWriteNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("names");
        QTest::newRow("truncated") << kGoodSetup.left(60) << "not complete JSON";
        QTest::newRow("wrong type") << QByteArray(kGoodSetup).replace("\"b1\": 3800", "\"b1\": \"3800\"") << "\"b1\"";
        QTest::newRow("out of range") << QByteArray(kGoodSetup).replace("0.5", "400") << "\"offset2\"";
        QTest::newRow("unknown key") << QByteArray(kGoodSetup).replace("\"b2\"", "\"b3\"") << "\"b3\"";
        QTest::newRow("10 MB of nesting") << QByteArray(5 << 20, '[') + QByteArray(5 << 20, ']') << "larger than";
    }
    void damagedFilesWriteNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, names);
        const QString path = dir.filePath("damaged.json");
        WriteFile(path, bytes);
        const Run r = RunCli(At({"restore", path}));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(names) && r.err.contains("Nothing was written"), qPrintable(r.err));
        QCOMPARE(FileBytes(log), QByteArray());
    }

    void backupAndRestore()
    {
        const QString setup = dir.filePath("setup.json");
        WriteFile(setup, kGoodSetup);
        const Run dry = RunCli(At({"restore", setup, "--dry-run", "--keep-station"}));
        QCOMPARE(dry.exitCode, 0);
        QVERIFY2(dry.out.contains("baud-code: 9600 -> 115200\n") && !dry.out.contains("station"), qPrintable(dry.out));
        QVERIFY(!FileBytes(log).contains(" 06 ")); // read only

        const Run restore = RunCli(At({"restore", setup}));
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
        QVERIFY2(restore.out.contains("now: " + sim.linkPath() + " at 115200 8O1, station 7"), qPrintable(restore.out));
        // The line settings were written last: parity, then the rate.
        const QList<QByteArray> frames = FileBytes(log).split('\n');
        QList<QByteArray> writes;
        for (const QByteArray& f : frames)
            if (f.mid(3, 2) == "06")
                writes << f.mid(6, 5);
        QCOMPARE(writes, (QList<QByteArray>{"01 F4", "01 F5", "02 58", "02 59", "00 01", "00 09", "00 03"}));

        const QString backup = dir.filePath("backup.json");
        const Run b = RunCli(At({"-b", "115200", "-P", "odd", "-a", "7", "backup", backup}));
        QCOMPARE(b.exitCode, 0);
        const QJsonObject saved = QJsonDocument::fromJson(FileBytes(backup)).object();
        for (const QString& key : QJsonDocument::fromJson(kGoodSetup).object().keys())
            QCOMPARE(saved.value(key), QJsonDocument::fromJson(kGoodSetup).object().value(key));
        QCOMPARE(saved.value("id").toInt(), 14975);
        QVERIFY(saved.value("tool").toString().startsWith("zrv7716-cli "));
    }

    void watchesIntoCsvAndStopsOnCtrlC()
    {
        const QString csv = dir.filePath("watch.csv");
        const Run counted = RunCli(At({"watch", "--count", "2", "--interval", "100ms", "--csv", csv, "--resistance"}));
        QCOMPARE(counted.exitCode, 0);
        QCOMPARE(counted.out.count('\n'), 2);
        const QList<QByteArray> lines = FileBytes(csv).split('\n');
        QCOMPARE(lines.size(), 4); // header, two rows, the empty rest after the last line break
        QCOMPARE(lines[0], QByteArray("time,ch1,ch2,res1,res2,error"));
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z,25,25,\\d+,\\d+,$")
                    .match(QString::fromLatin1(lines[1]))
                    .hasMatch());

        QProcess p;
        p.start(QStringLiteral(ZRV_CLI), At({"--json", "watch", "--interval", "100ms"}));
        QVERIFY(p.waitForStarted());
        QByteArray rows;
        QTRY_VERIFY_WITH_TIMEOUT((rows += p.readAllStandardOutput()).count('\n') >= 2, 5000);
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(
            QString::fromUtf8(p.readAllStandardError()).contains(QRegularExpression("watch: \\d+ rows, 0 without")));
    }

    void watchSurvivesAnUnpluggedModule()
    {
        sim.stop();
        const QString link = dir.filePath("replug");
        QVERIFY(sim.start({"--link", link, "--unplug-after", "3"}));
        const QString csv = dir.filePath("replug.csv");
        QProcess p;
        p.start(QStringLiteral(ZRV_CLI), {"-p", link, "-t", "100", "--retries", "0", "watch", "--interval", "200ms",
                                          "--count", "14", "--csv", csv});
        QVERIFY(p.waitForStarted());
        QVERIFY(sim.waitForExit(5000)); // unplugged after three replies
        QTest::qWait(600);
        SimProcess again;
        QVERIFY(again.start({"--link", link}));
        QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(15000));
        QCOMPARE(p.exitCode(), 0);
        const QList<QByteArray> rows = FileBytes(csv).trimmed().split('\n').mid(1);
        QCOMPARE(rows.size(), 14);
        int missed = 0;
        for (const QByteArray& row : rows) {
            QCOMPARE(row.count(','), 3); // every line whole
            missed += row.endsWith(',') ? 0 : 1;
        }
        QVERIFY2(missed >= 1 && !rows.last().contains("no reply") && rows.last().endsWith(','),
                 FileBytes(csv).constData());
    }

    void provisionsThreeModulesInARow()
    {
        sim.stop();
        const QString link = dir.filePath("bench");
        const QString setup = dir.filePath("provision.json");
        WriteFile(setup, QByteArray(kGoodSetup)
                             .replace("\"baud-code\": 11", "\"baud-code\": 5")
                             .replace("\"parity-code\": 1", "\"parity-code\": 0"));
        QProcess p;
        p.start(QStringLiteral(ZRV_CLI),
                {"-p", link, "-t", "100", "provision", "--from-station", "20", "--count", "3", "--file", setup});
        QVERIFY(p.waitForStarted());
        QString out;
        for (int module = 0; module < 3; ++module) {
            SimProcess bench;
            QVERIFY(bench.start(
                {"--link", link, "--station", QString::number(1 + module), "--id", QString::number(100 + module)}));
            QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(p.readAllStandardOutput())).count('\n') > module, 10000);
            bench.stop(); // unplugged
        }
        QVERIFY2(p.state() == QProcess::NotRunning || p.waitForFinished(10000), qPrintable(out));
        QCOMPARE(p.exitCode(), 0);
        const QStringList lines = out.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(lines[i].startsWith(QStringLiteral("PASS station=%1 id=%2 ").arg(20 + i).arg(100 + i)),
                     qPrintable(lines[i]));
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("3 passed, 0 failed"));
    }

    void provisionPrintsTheTallyOnCtrlC()
    {
        sim.stop();
        QProcess p;
        p.start(QStringLiteral(ZRV_CLI), {"-p", dir.filePath("nothing-here"), "provision", "--from-station", "5"});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("waiting for a module"), 5000);
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2((err + p.readAllStandardError()).contains("0 passed, 0 failed; the next station is 5."),
                 err.constData());
    }

    void mbpollAgreesWithRead()
    {
        if (QStandardPaths::findExecutable("mbpoll").isEmpty())
            QSKIP("mbpoll is not installed");
        QVERIFY(RunCli(At({"write", "offset1=-2.5", "b2=4321"})).exitCode == 0);
        const QJsonObject read = Json(RunCli(At({"--json", "read", "station", "id", "offsets", "bvalues"})));
        QProcess m;
        // mbpoll prints 16-bit registers signed; -0 counts addresses from 0.
        m.start("mbpoll", {"-m", "rtu", "-b", "9600", "-P", "none", "-a", "1", "-0", "-1", "-q", "-r", "500", "-c", "2",
                           sim.linkPath()});
        QVERIFY(m.waitForFinished(5000));
        const QString offsets = QString::fromUtf8(m.readAllStandardOutput());
        QVERIFY2(QRegularExpression("\\[500\\]:\\s+65286 \\(-250\\)").match(offsets).hasMatch(), qPrintable(offsets));
        QCOMPARE(read.value("offset1").toDouble() * 100, -250.0);
        m.start("mbpoll", {"-m", "rtu", "-b", "9600", "-P", "none", "-a", "1", "-0", "-1", "-q", "-r", "600", "-c", "2",
                           sim.linkPath()});
        QVERIFY(m.waitForFinished(5000));
        const QString bvalues = QString::fromUtf8(m.readAllStandardOutput());
        QVERIFY2(QRegularExpression("\\[601\\]:\\s+4321").match(bvalues).hasMatch(), qPrintable(bvalues));
        QCOMPARE(read.value("b2").toInt(), 4321);
        m.start("mbpoll", {"-m", "rtu", "-b", "9600", "-P", "none", "-a", "1", "-0", "-1", "-q", "-r", "33", "-c", "1",
                           sim.linkPath()});
        QVERIFY(m.waitForFinished(5000));
        QVERIFY(QRegularExpression(QStringLiteral("\\[33\\]:\\s+%1").arg(read.value("id").toInt()))
                    .match(QString::fromUtf8(m.readAllStandardOutput()))
                    .hasMatch());
    }

    void namesThePortThatWouldNotOpen()
    {
        const QString missing = dir.filePath("no-such-tty");
        const Run r = RunCli({"-p", missing, "read"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("zrv7716-cli: Cannot open " + missing) && r.err.count('\n') == 1, qPrintable(r.err));
        qputenv("ZRV7716_PORTS", QStringLiteral("COM7=%1").arg(missing).toLocal8Bit());
        const Run mapped = RunCli({"-p", "COM7", "read"});
        qputenv("ZRV7716_PORTS", "");
        QVERIFY2(mapped.err.contains("COM7 (" + missing + ")"), qPrintable(mapped.err));
        const Run unmapped = RunCli({"-p", "COM42", "read"});
        QCOMPARE(unmapped.exitCode, 2);
        QVERIFY(unmapped.err.contains("COM42 is not mapped"));
    }

    void aDifferentReadBackIsExitThree()
    {
        ForgetfulModule module;
        const Run r = RunCli({"-p", module.path(), "write", "b1=3950"});
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains("b1 wrote 3950, read 3951"), qPrintable(r.err));
        QVERIFY(r.out.contains("b1: 3951\n"));
    }

    void namesTheProgramHoldingThePort()
    {
        QProcess holder;
        holder.start(QStringLiteral(ZRV_CLI), At({"watch", "--interval", "200ms"}));
        QVERIFY(holder.waitForStarted());
        QByteArray rows;
        QTRY_VERIFY_WITH_TIMEOUT((rows += holder.readAllStandardOutput()).contains('\n'), 5000);
        const Run r = RunCli(At({"read", "id"}));
        const qint64 pid = holder.processId();
        holder.terminate();
        holder.waitForFinished(3000);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Cannot open " + sim.linkPath() + ": the port is busy"), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("zrv7716-cli (pid %1) holds it.").arg(pid)) ||
                     r.err.contains("another program"),
                 qPrintable(r.err));
    }

    void silentModuleIsExitOne()
    {
        sim.stop();
        QVERIFY(sim.start({"--silent"}));
        const Run r = RunCli(At({"-t", "50", "read", "temps"}));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("no reply after 2 tries"), qPrintable(r.err));
        sim.stop();
        QVERIFY(sim.start({"--garbage"}));
        QCOMPARE(RunCli(At({"-t", "50", "read", "temps"})).exitCode, 1);
    }
};

QTEST_GUILESS_MAIN(TestCliEndToEnd)
#include "tst_cli_e2e.moc"
