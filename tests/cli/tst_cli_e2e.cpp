// zrv7716-cli against the virtual module over a pseudo-terminal: every command
// and output form, bad arguments and damaged files that must send nothing (the
// module's frame log proves it), the open-failure message, watch across an
// unplugged and replugged module, provisioning three modules in a row, and
// mbpoll agreeing with read.
#include "CliRun.h"
#include "Module1.h"
#include "PseudoTerminal.h"
#include "RegisterMap.h"
#include "SimProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using Run = CliRun;

Run RunCli(const QStringList& args, int timeoutMs = 20000, const QString& folder = {})
{
    return RunCliProgram(QStringLiteral(ZRV_CLI), args, timeoutMs, folder);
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

// A module played on a pseudo-terminal by a thread of its own: each request of
// 8 bytes is answered with what the answer gives (none: no reply).
class PtyModule
{
public:
    using Answer = std::function<std::optional<QByteArray>(const QByteArray& request)>;
    explicit PtyModule(Answer answer)
        : thread([this, answer = std::move(answer)] {
              while (!done) {
                  const QByteArray got = pty.WaitFor(8, 50, [] { QThread::usleep(200); });
                  if (got.size() < 8)
                      continue;
                  const QByteArray request = got.left(8);
                  pty.Forget();
                  if (const std::optional<QByteArray> reply = answer(request))
                      pty.Write(*reply);
              }
          })
    {}
    ~PtyModule()
    {
        done = true;
        thread.join();
    }
    QString path() const { return pty.path(); }

private:
    PseudoTerminal pty;
    std::atomic<bool> done{false};
    std::thread thread;
};

uint16_t Word(const QByteArray& request, int at)
{
    return static_cast<uint16_t>((uint8_t(request[at]) << 8) | uint8_t(request[at + 1]));
}

// The reply to a read with 7 in every register asked for.
QByteArray SevensReply(const QByteArray& request)
{
    const int count = uint8_t(request[5]);
    QByteArray body = request.left(2) + QByteArray(1, char(2 * count));
    for (int i = 0; i < count; ++i)
        body.append('\0').append('\7');
    return WithCRC(body);
}

// A module that takes every write and then reads back one more than was written;
// a stubborn one also says so in its reply to the write.
class ForgetfulModule
{
public:
    explicit ForgetfulModule(bool stubborn = false)
        : module([this, stubborn](const QByteArray& request) -> std::optional<QByteArray> {
              const uint16_t held = last + 1;
              if (request[1] == 0x06) {
                  ++writes;
                  last = Word(request, 4);
                  const uint16_t now = last + 1;
                  return stubborn ? WithCRC(request.left(4)
                                                .append(static_cast<char>(now >> 8))
                                                .append(static_cast<char>(now & 0xFF)))
                                  : request;
              }
              return WithCRC(request.left(2) + QByteArray(1, 2) + QByteArray(1, char(held >> 8)) +
                             QByteArray(1, char(held & 0xFF)));
          })
    {}
    QString path() const { return module.path(); }
    int writesSeen() const { return writes; }

private:
    std::atomic<int> writes{0};
    std::atomic<uint16_t> last{0};
    PtyModule module; // last: its thread counts on the two above
};

// A module that answers every request at one register address with exception 2
// (illegal data address), takes every other write, and holds 7 in every register.
PtyModule::Answer RefusingAt(uint16_t refused)
{
    return [refused](const QByteArray& request) -> std::optional<QByteArray> {
        if (Word(request, 2) == refused)
            return WithCRC(request.left(1) + QByteArray(1, char(request[1] | 0x80)) + QByteArray(1, 2));
        return request[1] == 0x06 ? request : SevensReply(request);
    };
}

// A module that answers reads (every register holds 7) and takes no write: it
// neither answers one nor applies it.
std::optional<QByteArray> DeafToWrites(const QByteArray& request)
{
    if (request[1] != 0x03)
        return std::nullopt;
    return SevensReply(request);
}

// What the virtual module holds with --fixed-temp 25.04 and nothing written: a
// value printed under a name must be this one (the resistances move a little).
// A value printed is the module's own; one not read (null, its key kept) is none.
bool HoldsItsOwnValue(const QString& key, const QJsonValue& v)
{
    if (v.isNull())
        return true;
    static const QMap<QString, double> fixed = {{"station", 1},      {"baud", 9600}, {"stop", 1},   {"id", 14975},
                                                {"module-temp", 30}, {"temp1", 25},  {"temp2", 25}, {"offset1", 0},
                                                {"offset2", 0},      {"b1", 3950},   {"b2", 3950}};
    if (key == QLatin1String("parity"))
        return v.toString() == QLatin1String("none");
    if (key == QLatin1String("res1") || key == QLatin1String("res2"))
        return v.toDouble() > 9900 && v.toDouble() < 10100;
    return fixed.contains(key) && v.toDouble() == fixed.value(key);
}

} // namespace

class TestCliEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    SimProcess sim;
    QString log;

    QStringList At(const QStringList& more) const { return QStringList{"-p", sim.linkPath()} + more; }

private slots:
    // An adapter unplugged while the command waits for the reply (a pty whose
    // master closes hangs up the same way): the command ends at once with the
    // device gone, not "no reply" after its 5 s time-out, and burns no CPU polling;
    // also where the core's jobs send the requests (the check, the set-up read).
    void hungUpLineEndsTheRead_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("what");
        QTest::newRow("read") << QStringList{"read", "temps"} << QString();
        QTest::newRow("backup") << QStringList{"backup", dir.filePath("gone.json")} << "Reading the set-up at ";
        QTest::newRow("check") << QStringList{"check", "--reference", "25", "--tolerance", "1", "--no-records"}
                               << "Reading the ID at ";
    }
    void hungUpLineEndsTheRead()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, what);
        auto pty = std::make_unique<PseudoTerminal>();
        QVERIFY(!pty->path().isEmpty());
        // The command must not inherit the master side, or closing it here would hang nothing up.
        QCOMPARE(::fcntl(pty->masterFd(), F_SETFD, FD_CLOEXEC), 0);
        std::thread unplug([&pty] {
            pty->WaitFor(8, 10000, [] { QThread::usleep(500); });
            QThread::msleep(100);
            pty.reset();
        });
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        const Run r =
            RunCli(QStringList{"-p", pty ? pty->path() : QString(), "-t", "5000", "--retries", "0"} + command);
        getrusage(RUSAGE_CHILDREN, &after);
        unplug.join();
        const auto ms = [](const rusage& u) {
            return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
        };
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("the device went away")), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QLatin1String("no reply")), qPrintable(r.err));
        QVERIFY2(r.err.contains(what) && r.err.count('\n') == 1, qPrintable(r.err));
        QVERIFY(!QFile::exists(dir.filePath("gone.json")));
        // Polling the hung-up line until the time-out costs seconds of CPU.
        const double spent = ms(after) - ms(before);
        QVERIFY2(spent < 1000.0, qPrintable(QStringLiteral("%1 ms of CPU").arg(spent)));
    }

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
        QVERIFY2(plain.out.startsWith("station: 1\nbaud: 9600\nstop: 1\nparity: none\nid: 14975\n"),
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
        // A list of stations is for reading: a write never goes to several modules.
        QTest::newRow("write to a list") << QStringList{"-a", "3,7", "write", "b1=4000"};
        QTest::newRow("write-reg to a range") << QStringList{"-a", "1-3", "write-reg", "b1=1"};
        QTest::newRow("provision with a list") << QStringList{"-a", "1,2", "provision", "--from-station", "5"};
        QTest::newRow("station 0 in a list") << QStringList{"-a", "0,3", "read"};
        QTest::newRow("reserved station in a range") << QStringList{"-a", "240-250", "watch", "--count", "1"};
    }
    // The command's words and options are checked before the port is asked for.
    void argumentsBeforeThePort_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        QTest::newRow("read word") << QStringList{"read", "tempz"} << "read tempz: there is no such value";
        QTest::newRow("watch count") << QStringList{"watch", "--count", "0"} << "--count 0";
        QTest::newRow("check tolerance") << QStringList{"check", "--reference", "25"} << "--tolerance";
        QTest::newRow("write name") << QStringList{"write", "offsetz=1"} << "there is no value \"offsetz\"";
        QTest::newRow("write value") << QStringList{"write", "offset1=x"} << "offset1 must be a number";
        QTest::newRow("read-reg address") << QStringList{"read-reg", "zz"} << "the address must be";
        QTest::newRow("write-reg value") << QStringList{"write-reg", "b1=zz"} << "the value must be";
        QTest::newRow("good words") << QStringList{"read", "temps"} << "No port given";
    }
    void argumentsBeforeThePort()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        const Run r = RunCli(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(err) && r.err.count('\n') == 1, qPrintable(r.err));
    }

    // One name and one spelling per value in read, watch and check, in every form:
    // a failed sensor is "error" in JSON too (null is a value not read).
    void oneVocabularyInEveryCommand()
    {
        sim.stop();
        QVERIFY2(sim.start({"--log", log, "--fixed-temp", "25.04", "--open", "CH1"}), qPrintable(sim.errorString()));
        const Run read = RunCli(At({"--json", "read", "temps", "module-temp"}));
        QCOMPARE(read.out, QStringLiteral("{\"temp1\":\"error\",\"temp2\":25,\"module-temp\":30}\n"));
        const Run watch = RunCli(At({"--json", "watch", "--count", "1", "--module-temp", "--max-missed", "1"}));
        const QJsonObject row = Json(watch);
        QCOMPARE(row.value("temp1").toString(), QStringLiteral("error"));
        QCOMPARE(row.value("temp2").toDouble(), 25.0);
        QCOMPARE(row.value("module-temp").toDouble(), 30.0);
        QVERIFY(!row.contains("ch1") && !row.contains("module_temp"));
        const Run csv = RunCli(At({"--csv", "watch", "--count", "1", "--module-temp", "--max-missed", "1"}));
        QVERIFY2(csv.out.startsWith("time,temp1,temp2,module-temp,error\n"), qPrintable(csv.out));
        const Run check = RunCli(At({"--json", "check", "--reference", "25", "--tolerance", "1", "--no-records"}));
        QCOMPARE(Json(check).value("temp1").toString(), QStringLiteral("error"));
        QVERIFY(Json(check).contains("temp2"));
    }

    // A CSV of no records still names its columns.
    void anEmptyHistoryHasItsHeader()
    {
        const Run r = RunCli({"--csv", "history", "--records", "sqlite://" + dir.filePath("none.sqlite")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith("time,job,id,station,") && r.out.count('\n') == 1, qPrintable(r.out));
    }

    // Options of the command may stand before its name as after it.
    void recordOptionsBeforeTheCommand()
    {
        const Run r = RunCli(QStringList{"--no-records", "--batch", "B-1"} +
                             At({"check", "--tolerance", "0.5", "--reference", "25.04"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith("result: PASS\n"), qPrintable(r.out));
        QVERIFY2(!r.err.contains("record"), qPrintable(r.err));
    }

    void badArgumentsSendNothing()
    {
        QFETCH(QStringList, args);
        const Run r = RunCli(At(args));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith("zrv7716-cli: ") && r.err.count('\n') == 1, qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QTest::qWait(50); // a while for a frame it might have sent to reach the log: none may
        QCOMPARE(FileBytes(log), QByteArray());
    }

    // Each row: the arguments (FILE stands for a parameter file of the row's bytes), the
    // virtual module's options beyond the test's own, the exit code, what stderr and
    // stdout say, and the requests the module received, proven by its log.
    void commandLineCases_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("frames"); // each request's first bytes, in order; empty: nothing sent
        const QByteArray none;
        // Writes that would reach more than one module, or strand one.
        QTest::newRow("write at station 0") << QStringList{"-a", "0", "write", "b1=4000"} << QStringList{} << none << 2
                                            << "reaches every module on the line"
                                            << "" << QStringList{};
        QTest::newRow("write at station 0, alone")
            // write's own frames: a record would first read the values it changes and the ID.
            << QStringList{"-a", "0", "--alone", "write", "b1=4000", "--no-records"} << QStringList{} << none << 0 << ""
            << "b1: 4000\n"
            << QStringList{"00 06 02 58 0F A0", "00 03 02 58 00 01"};
        QTest::newRow("write-reg at station 0")
            << QStringList{"-a", "0", "write-reg", "b1=1"} << QStringList{} << none << 2 << "--alone"
            << "" << QStringList{};
        QTest::newRow("restore at station 0")
            << QStringList{"-a", "0", "restore", "FILE"} << QStringList{} << kGoodSetup << 2 << "--alone"
            << "" << QStringList{};
        QTest::newRow("reserved station")
            << QStringList{"-a", "250", "read"} << QStringList{} << none << 2 << "248 to 255 are reserved"
            << "" << QStringList{};
        QTest::newRow("station=300") << QStringList{"write", "station=300"} << QStringList{} << none << 2 << "1 to 247"
                                     << "" << QStringList{};
        QTest::newRow("file with 1.5 stop bits")
            << QStringList{"restore", "FILE"} << QStringList{}
            << QByteArray(kGoodSetup).replace("\"stop-code\": 0", "\"stop-code\": 1") << 2 << "stop bits are 1.5"
            << "" << QStringList{};
        QTest::newRow("file with station 300")
            << QStringList{"restore", "FILE"} << QStringList{}
            << QByteArray(kGoodSetup).replace("\"station\": 7", "\"station\": 300") << 2 << "\"station\" holds 300"
            << "" << QStringList{};
        QTest::newRow("file with a key twice")
            << QStringList{"restore", "FILE"} << QStringList{}
            << QByteArray(kGoodSetup).replace("\"b2\": 4100", "\"b2\": 4100, \"offset1\": 300") << 2
            << "\"offset1\" is given more than once"
            << "" << QStringList{};
        QTest::newRow("provision with 1.5 stop bits")
            << QStringList{"provision", "--from-station", "3", "--file", "FILE"} << QStringList{}
            << QByteArray(kGoodSetup).replace("\"stop-code\": 0", "\"stop-code\": 1") << 2 << "\"stop-code\""
            << "" << QStringList{};
        // Values the registers cannot hold as typed.
        QTest::newRow("offset, three decimals")
            << QStringList{"write", "offset1=0.125"} << QStringList{} << none << 2 << "at most two decimals"
            << "" << QStringList{};
        QTest::newRow("B value, a fraction")
            << QStringList{"write", "b1=3950.5"} << QStringList{} << none << 2 << "no decimals"
            << "" << QStringList{};
        // One spelling per value, one meaning per option.
        QTest::newRow("parity in capitals")
            << QStringList{"-P", "NONE", "read", "parity", "stop"} << QStringList{} << none << 0 << ""
            << "parity: none\nstop: 1\n"
            << QStringList{"01 03 00 08 00 02"};
        QTest::newRow("read by the output's names")
            << QStringList{"--json", "read", "b1", "offset1", "temp2"} << QStringList{} << none << 0 << ""
            << "{\"b1\":3950,\"offset1\":0,\"temp2\":25}\n"
            << QStringList{"01 03 00 29 00 01", "01 03 01 F4 00 01", "01 03 02 58 00 01"};
        QTest::newRow("CSV columns with a failed sensor")
            << QStringList{"--csv", "--hundredths", "read", "temps"} << QStringList{"--open", "CH1"} << none << 0 << ""
            << "temp1,temp2,temp1-alarm,temp2-alarm\nerror,25.04,error,no\n"
            << QStringList{"01 03 00 3C 00 02"};
        QTest::newRow("JSON and CSV") << QStringList{"--json", "--csv", "read"} << QStringList{} << none << 2
                                      << "give one of them"
                                      << "" << QStringList{};
        QTest::newRow("an option twice") << QStringList{"-b", "9600", "read", "-b", "19200"} << QStringList{} << none
                                         << 2 << "-b is given twice"
                                         << "" << QStringList{};
        // Exit codes and messages.
        QTest::newRow("watch with missed rows")
            << QStringList{"-t", "20", "--retries", "0", "watch", "--count", "2", "--interval", "100ms"}
            << QStringList{"--silent"} << none << 1 << "2 rows without a reading, more than the 0 allowed"
            << "" << QStringList{"01 03 00 28 00 02", "01 03 00 28 00 02"};
        QTest::newRow("watch within --max-missed")
            << QStringList{"-t",         "20",    "--retries",    "0", "watch", "--count", "2",
                           "--interval", "100ms", "--max-missed", "2"}
            << QStringList{"--silent"} << none << 0 << "2 rows, 2 without a reading"
            << "" << QStringList{"01 03 00 28 00 02", "01 03 00 28 00 02"};
        // --echo is what the line is taken to do until a reply tells: one without the echo is taken.
        QTest::newRow("--echo without an echo")
            << QStringList{"--echo", "--retries", "0", "read", "station"} << QStringList{} << none << 0 << ""
            << "station: 1\n"
            << QStringList{"01 03 00 01 00 01"};
        QTest::newRow("--echo, a write's copy alone")
            << QStringList{"--echo", "-t", "50", "--retries", "0", "write-reg", "b2=0x1000"} << QStringList{} << none
            << 1 << "taken for the adapter's echo"
            << "" << QStringList{"01 06 02 59 10 00"};
        QTest::newRow("--echo, and nothing comes")
            << QStringList{"--echo", "-t", "20", "--retries", "0", "read", "station"} << QStringList{"--silent"} << none
            << 1 << "the echo of the request did not come"
            << "" << QStringList{"01 03 00 01 00 01"};
        QTest::newRow("a failed read names what it read") << QStringList{"read-reg", "0x0100", "2"} << QStringList{}
                                                          << none << 1 << "Reading 2 registers from 0x0100 at "
                                                          << "" << QStringList{"01 03 01 00 00 02"};
        // Raw registers.
        QTest::newRow("read-reg") << QStringList{"read-reg", "600", "2"} << QStringList{} << none << 0 << ""
                                  << "address: 600  address-hex: 0x0258  name: b1  value: 3950  value-hex: 0x0F6E\n"
                                     "address: 601  address-hex: 0x0259  name: b2  value: 3950  value-hex: 0x0F6E\n"
                                  << QStringList{"01 03 02 58 00 02"};
        QTest::newRow("write-reg by name, hex value")
            << QStringList{"--csv", "write-reg", "b2=0x1000"} << QStringList{} << none << 0 << ""
            << "address,address-hex,name,value,value-hex\n601,0x0259,b2,4096,0x1000\n"
            << QStringList{"01 06 02 59 10 00"};
        QTest::newRow("write-reg, unlisted")
            << QStringList{"write-reg", "0x0100=1"} << QStringList{} << none << 2 << "--force"
            << "" << QStringList{};
        QTest::newRow("write-reg, read-only")
            << QStringList{"write-reg", "temp1=1"} << QStringList{} << none << 2 << "read-only"
            << "" << QStringList{};
        QTest::newRow("write-reg, the station")
            << QStringList{"write-reg", "1=300"} << QStringList{} << none << 2 << "use write station"
            << "" << QStringList{};
        QTest::newRow("write-reg, unlisted, forced") << QStringList{"write-reg", "--force", "0x0100=1"} << QStringList{}
                                                     << none << 1 << "Modbus exception 2 (illegal data address)"
                                                     << "" << QStringList{"01 06 01 00 00 01"};
        QTest::newRow("trace") << QStringList{"-v", "read", "station"} << QStringList{} << none << 0
                               << " -> 01 03 00 01 00 01 D5 CA\n"
                               << "station: 1\n"
                               << QStringList{"01 03 00 01 00 01"};
    }
    void commandLineCases()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, simArgs);
        QFETCH(QByteArray, file);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        QFETCH(QString, out);
        QFETCH(QStringList, frames);
        if (!simArgs.isEmpty()) {
            sim.stop();
            QFile::remove(log);
            QVERIFY2(sim.start(QStringList{"--log", log, "--fixed-temp", "25.04"} + simArgs),
                     qPrintable(sim.errorString()));
        }
        if (!file.isEmpty()) {
            WriteFile(dir.filePath("case.json"), file);
            args.replaceInStrings(QRegularExpression("^FILE$"), dir.filePath("case.json"));
        }
        const Run r = RunCli(At(args));
        QVERIFY2(r.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        if (exitCode == 2)
            QVERIFY(r.out.isEmpty());
        else if (!out.isEmpty())
            QVERIFY2(r.out == out || (args.contains("-v") && r.out.contains(out)), qPrintable(r.out));
        if (args.contains("-v"))
            QVERIFY2(QRegularExpression("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} <- 01 03 02 00 01 79 84 \\(first byte "
                                        "\\d+\\.\\d ms after the request\\)")
                         .match(r.err)
                         .hasMatch(),
                     qPrintable(r.err));
        QStringList got;
        for (const QByteArray& line : FileBytes(log).split('\n'))
            if (!line.isEmpty())
                got << QString::fromLatin1(line);
        QCOMPARE(got.size(), frames.size());
        for (int i = 0; i < frames.size(); ++i)
            QVERIFY2(got[i].startsWith(frames[i]), qPrintable(got[i]));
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
        QVERIFY2(dry.out.contains("baud: 9600 -> 115200\n") && !dry.out.contains("station"), qPrintable(dry.out));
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
        // The file restored held codes, as earlier files do; a backup holds the values as read prints them.
        const QJsonObject saved = QJsonDocument::fromJson(FileBytes(backup)).object();
        QJsonObject expected = QJsonDocument::fromJson(kGoodSetup).object();
        for (const char* code : {"baud-code", "stop-code", "parity-code"})
            expected.remove(QLatin1String(code));
        expected.insert("baud", 115200);
        expected.insert("stop", 1);
        expected.insert("parity", "odd");
        for (const QString& key : expected.keys())
            QCOMPARE(saved.value(key), expected.value(key));
        QVERIFY(!saved.contains("baud-code") && !saved.contains("stop-code") && !saved.contains("parity-code"));
        QCOMPARE(saved.value("id").toInt(), 14975);
        QVERIFY(saved.value("tool").toString().startsWith("zrv7716-cli "));
    }

    // A file with a rate this tool cannot set: the rest is restored, the rate is left
    // as the module holds it, and the restore says so.
    void aRestoreLeavesWhatTheToolCannotSet()
    {
        const QString setup = dir.filePath("fast.json");
        WriteFile(setup, QByteArray(kGoodSetup).replace("\"baud-code\": 11", "\"baud\": 43000"));
        const Run r = RunCli(At({"restore", setup, "--no-records"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains("the file's baud 43000 is a setting this tool cannot set; baud is left as the module "
                                "holds it (9600), the rest is restored."),
                 qPrintable(r.err));
        QVERIFY2(r.out.contains("left: baud 43000\n") && r.out.contains("at 9600 8O1, station 7"), qPrintable(r.out));
        QVERIFY(!FileBytes(log).contains("06 00 03")); // the rate was not written
    }

    // On a line shared with other modules the set-up is read from the module -a
    // names alone: every request carries its station, none the 0 all of them answer.
    void backupOnASharedLineAsksOnlyItsModule()
    {
        sim.stop();
        QFile::remove(log);
        QVERIFY2(sim.start({"--stations", "3,7", "--log", log}), qPrintable(sim.errorString()));
        const QString backup = dir.filePath("shared.json");
        const Run b = RunCli(At({"-a", "7", "backup", backup}));
        QVERIFY2(b.exitCode == 0, qPrintable(b.err));
        QCOMPARE(QJsonDocument::fromJson(FileBytes(backup)).object().value("station").toInt(), 7);
        QStringList to;
        for (const QByteArray& line : FileBytes(log).split('\n'))
            if (!line.isEmpty())
                to << QString::fromLatin1(line.left(2));
        QCOMPARE(to, QStringList(9, QStringLiteral("07")));
    }

    // A restore whose write the module answers with another value stops there:
    // the write is sent once, nothing more is written, and the exit code is 3.
    void aRestoreWriteTakenOtherwiseStopsTheRestore()
    {
        ForgetfulModule module(true);
        const QString setup = dir.filePath("stubborn.json");
        WriteFile(setup, kGoodSetup);
        const Run r = RunCli({"-p", module.path(), "--retries", "3", "restore", setup, "--no-records"});
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains("offset1: wrote -1.25, module holds -1.24") &&
                     r.err.contains("Nothing more was written"),
                 qPrintable(r.err));
        QCOMPARE(module.writesSeen(), 1);
    }

    // The check with a set-up file: PASS when the module holds the file's set-up,
    // FAIL naming each key that differs (--calibrated leaves offsets and B values
    // aside); the exception of a module that refuses a read is named.
    void checkComparesTheSetupWithTheFile()
    {
        const QString file = dir.filePath("check-setup.json");
        QCOMPARE(RunCli(At({"backup", file})).exitCode, 0);
        const QStringList check = {"--json", "check",        "--reference", "25.04", "--tolerance",
                                   "0.1",    "--no-records", "--file",      file};
        const Run same = RunCli(At(check));
        QVERIFY2(same.exitCode == 0, qPrintable(same.out + same.err));
        QCOMPARE(Json(same).value("result").toString(), QStringLiteral("PASS"));

        WriteFile(file, QByteArray(FileBytes(file)).replace("\"b1\": 3950", "\"b1\": 3800"));
        const Run other = RunCli(At(check));
        QCOMPARE(other.exitCode, 4);
        QCOMPARE(Json(other).value("failed").toString(), QStringLiteral("set-up: b1 is 3950, the file says 3800"));
        QCOMPARE(RunCli(At(check + QStringList{"--calibrated"})).exitCode, 0);
        // The line settings by their names, in the units read prints.
        WriteFile(file, QByteArray(FileBytes(file))
                            .replace("\"b1\": 3800", "\"b1\": 3950")
                            .replace("\"stop\": 1", "\"stop\": 2")
                            .replace("\"parity\": \"none\"", "\"parity\": \"odd\""));
        const Run line = RunCli(At(check));
        QCOMPARE(line.exitCode, 4);
        QCOMPARE(Json(line).value("failed").toString(),
                 QStringLiteral("set-up: stop is 1, the file says 2; set-up: parity is none, the file says odd"));

        PtyModule module(RefusingAt(Reg::BValue2));
        const Run refused = RunCli({"-p", module.path(), "backup", file});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("Reading the set-up at " + module.path() +
                                      " at 9600 8N1, station 1 failed: Modbus exception 2 (illegal data address)."),
                 qPrintable(refused.err));
    }

    // provision --check: each module set up is checked before its PASS.
    void provisionChecksEachModule_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("within the tolerance") << "25"
                                              << "PASS station=40 id=400 ";
        QTest::newRow("outside") << "30"
                                 << "FAIL station=40 id=400 reason=\"check: temp1: outside the tolerance";
    }
    void provisionChecksEachModule()
    {
        QFETCH(QString, reference);
        QFETCH(QString, verdict);
        sim.stop();
        const QString link = dir.filePath("check-bench");
        SimProcess bench;
        QVERIFY(bench.start({"--link", link, "--id", "400", "--fixed-temp", "25"}));
        QProcess p;
        p.start(QStringLiteral(ZRV_CLI), {"-p", link, "-t", "100", "provision", "--from-station", "40", "--count", "1",
                                          "--check", "--reference", reference, "--tolerance", "0.5", "--no-records"});
        QVERIFY(p.waitForStarted());
        QString out;
        QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(p.readAllStandardOutput())).contains('\n'), 10000);
        QVERIFY2(out.contains(verdict), qPrintable(out));
        // A FAIL waits for the next module: Ctrl-C ends the run with the tally.
        if (!verdict.startsWith("PASS"))
            ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), verdict.startsWith("PASS") ? 0 : 1);
    }

    void watchesIntoCsvAndStopsOnCtrlC()
    {
        const QString csv = dir.filePath("watch.csv");
        const Run counted = RunCli(At({"watch", "--count", "2", "--interval", "100ms", "--csv", csv, "--resistance"}));
        QCOMPARE(counted.exitCode, 0);
        QCOMPARE(counted.out.count('\n'), 2);
        const QList<QByteArray> lines = FileBytes(csv).split('\n');
        QCOMPARE(lines.size(), 4); // header, two rows, the empty rest after the last line break
        QCOMPARE(lines[0], QByteArray("time,temp1,temp2,res1,res2,error"));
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
        // --max-missed allows the rows of the unplugged time; without it the run would exit 1.
        p.start(QStringLiteral(ZRV_CLI), {"-p", link, "-t", "100", "--retries", "0", "watch", "--interval", "200ms",
                                          "--count", "14", "--max-missed", "12", "--csv", csv});
        QVERIFY(p.waitForStarted());
        QVERIFY(sim.waitForExit(5000)); // unplugged after three replies
        // Back once the watch has written a row of the unplugged time (a row with its error).
        const auto missedRow = [&] {
            const QList<QByteArray> rows = FileBytes(csv).trimmed().split('\n').mid(1);
            return std::any_of(rows.begin(), rows.end(), [](const QByteArray& row) { return !row.endsWith(','); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(missedRow(), 5000);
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
        p.start(QStringLiteral(ZRV_CLI), {"-p", link, "-t", "100", "provision", "--from-station", "20", "--count", "3",
                                          "--file", setup, "--reprovision"}); // the modules come at stations 1, 2 and 3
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
            QVERIFY2(QRegularExpression(
                         QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z PASS station=%1 id=%2 ")
                             .arg(20 + i)
                             .arg(100 + i))
                         .match(lines[i])
                         .hasMatch(),
                     qPrintable(lines[i]));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY(err.contains("3 passed, 0 failed"));
        QCOMPARE(err.count("waiting for the module to be unplugged"), 2);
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
        QVERIFY2(r.err.contains("b1: wrote 3950, module holds 3951"), qPrintable(r.err));
        QVERIFY(r.out.contains("b1: 3951\n"));
    }

    // A reply to the write that carries another value is the module's word on what it
    // holds: a read-back difference, sent once, not a damaged reply to send again.
    void aWriteReplyWithAnotherValueIsSentOnce()
    {
        ForgetfulModule module(true);
        const Run r = RunCli({"-p", module.path(), "--retries", "3", "write", "offset1=2"});
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains("offset1: wrote 2.00, module holds 2.01"), qPrintable(r.err));
        QCOMPARE(module.writesSeen(), 1);
    }

    // read all prints what came and names what did not, with the exception's name.
    void aPartlyFailedReadPrintsWhatCame()
    {
        PtyModule module(RefusingAt(Reg::Offset1));
        const Run r = RunCli({"-p", module.path(), "read"});
        QCOMPARE(r.exitCode, 1);
        // The failed values keep their lines, empty, so that every read prints the same lines.
        QVERIFY2(r.out.startsWith("station: 7\n") && r.out.contains("b2: 7\n") && r.out.contains("offset1: \n") &&
                     r.out.contains("offset2: \n"),
                 qPrintable(r.out));
        QVERIFY2(r.err.contains("Reading offset1, offset2 at " + module.path() +
                                " at 9600 8N1, station 1 failed: Modbus exception 2 (illegal data address)."),
                 qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1);
    }

    // A part of a read that fails keeps its columns in every form: an empty CSV field,
    // null in JSON; why is said on stderr.
    void aFailedPartKeepsItsColumns_data()
    {
        QTest::addColumn<uint16_t>("refused");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        QTest::newRow("temperatures, CSV")
            << Reg::TemperatureTenths1 << QStringList{"--csv", "read", "temps", "id"} << "temp1,temp2,id\n,,7\n";
        QTest::newRow("resistances, CSV")
            << Reg::Resistance1 << QStringList{"--csv", "read", "resistance", "id"} << "res1,res2,id\n,,7\n";
        QTest::newRow("resistances, JSON") << Reg::Resistance1 << QStringList{"--json", "read", "resistance", "id"}
                                           << "{\"res1\":null,\"res2\":null,\"id\":7}\n";
        QTest::newRow("temperatures, plain")
            << Reg::TemperatureTenths1 << QStringList{"read", "temps", "id"} << "temp1: \ntemp2: \nid: 7\n";
    }
    void aFailedPartKeepsItsColumns()
    {
        QFETCH(uint16_t, refused);
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        PtyModule module(RefusingAt(refused));
        const Run r = RunCli(QStringList{"-p", module.path()} + args);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, out);
        QVERIFY2(r.err.contains("Modbus exception 2"), qPrintable(r.err));
    }

    // A write of several values that fails half way says which were written already.
    void aHalfDoneWriteSaysWhatWasWritten()
    {
        PtyModule module(RefusingAt(Reg::BValue1));
        const Run r = RunCli({"-p", module.path(), "write", "station=5", "b1=3900", "offset1=1"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Writing b1 at ") && r.err.contains("Modbus exception 2 (illegal data address). "
                                                                    "Written before it: offset1."),
                 qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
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

    // Locks go by the device: a flock another program holds (pyserial's exclusive=True)
    // makes the port busy through any name, and this program's own lock holds a
    // second run off through a symbolic link. Nothing reaches the module.
    void locksHoldWhateverTheName()
    {
        const QString real = QFileInfo(sim.linkPath()).canonicalFilePath();
        const QString alias = dir.filePath("alias");
        QFile::remove(alias);
        QVERIFY(QFile::link(sim.linkPath(), alias));

        const int fd = ::open(QFile::encodeName(real).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const Run held = RunCli({"-p", alias, "read", "id"});
        const Run heldScan = RunCli({"scan", "-p", alias, "-b", "9600", "-P", "none", "-s", "1"});
        ::close(fd);
        QCOMPARE(heldScan.exitCode, 1);
        QVERIFY2(heldScan.err.contains("busy"), qPrintable(heldScan.err));
        QCOMPARE(held.exitCode, 1);
        QVERIFY2(held.err.contains("Cannot open " + alias + ": the port is busy"), qPrintable(held.err));
        // The holder named is the flock's (this test), not the terminal's other end (the module).
        QVERIFY2(held.err.contains(QStringLiteral("(pid %1) holds it").arg(QCoreApplication::applicationPid())),
                 qPrintable(held.err));
        QCOMPARE(FileBytes(log), QByteArray());

        // Qt Serial Port's lock file under the device's own name (minicom's way) holds the link too.
        for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp"}) {
            const QFileInfo info(QString::fromLatin1(folder));
            if (!info.isDir() || !info.isWritable())
                continue;
            QLockFile lock(info.filePath() + QStringLiteral("/LCK..") + QString(real).remove(0, 5).replace('/', '_'));
            QVERIFY(lock.tryLock(0));
            const Run locked = RunCli({"-p", alias, "read", "id"});
            QCOMPARE(locked.exitCode, 1);
            QVERIFY2(locked.err.contains("the port is busy"), qPrintable(locked.err));
            break;
        }
        QCOMPARE(FileBytes(log), QByteArray());

        QProcess holder;
        holder.start(QStringLiteral(ZRV_CLI), {"-p", real, "watch", "--interval", "200ms"});
        QVERIFY(holder.waitForStarted());
        QByteArray rows;
        QTRY_VERIFY_WITH_TIMEOUT((rows += holder.readAllStandardOutput()).contains('\n'), 5000);
        const Run second = RunCli({"-p", alias, "write", "b1=4000"});
        holder.terminate();
        holder.waitForFinished(3000);
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.contains("the port is busy"), qPrintable(second.err));
        QVERIFY(!FileBytes(log).contains(" 06 ")); // the watch read; nothing wrote
    }

    // A path with a "/" is relative to the current folder, as in every shell tool.
    void relativePathsStartHere()
    {
        const QFileInfo link(sim.linkPath());
        const QString folder = link.dir().absolutePath();
        const QDir above = QFileInfo(folder).dir();
        const QString relative = QFileInfo(folder).fileName() + u'/' + link.fileName();
        const Run r = RunCli({"-p", relative, "read", "station"}, 20000, above.absolutePath());
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out, QStringLiteral("station: 1\n"));
        const Run bare = RunCli({"-p", "zrv7716-no-such-tty", "read"});
        QVERIFY2(bare.err.contains("/dev/zrv7716-no-such-tty"), qPrintable(bare.err));
    }

    // The commands on a line with real timing: bytes take their time on the wire and
    // come through a USB adapter's 16 ms hand-over, once without and twice with the
    // two-wire adapter's echo: told by --echo, and learnt from the replies.
    void throughARealLine_data()
    {
        QTest::addColumn<bool>("echo");
        QTest::addColumn<bool>("told");
        QTest::newRow("USB adapter") << false << false;
        QTest::newRow("USB adapter with echo") << true << true;
        QTest::newRow("USB adapter with echo, not told") << true << false;
    }
    void throughARealLine()
    {
        QFETCH(bool, echo);
        QFETCH(bool, told);
        sim.stop();
        QFile::remove(log);
        QVERIFY2(sim.start(SimProcess::usbAdapter(16, echo ? SimProcess::Echo::On : SimProcess::Echo::Off) +
                           QStringList{"--log", log, "--fixed-temp", "25.04"}),
                 qPrintable(sim.errorString()));
        const QStringList line = told ? QStringList{"--echo", "--retries", "0"} : QStringList{"--retries", "0"};
        // Without a record, which would first read the values before and the ID.
        const Run w = RunCli(At(line + QStringList{"write", "offset1=1.5", "b2=4000", "--no-records"}));
        QVERIFY2(w.exitCode == 0, qPrintable(w.err));
        QCOMPARE(w.out, QStringLiteral("offset1: 1.5\nb2: 4000\n"));
        const Run r = RunCli(At(line + QStringList{"--json", "read", "offset1", "b2", "temps"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The module adds the offset to what it measures.
        QCOMPARE(r.out, QStringLiteral("{\"offset1\":1.5,\"b2\":4000,\"temp1\":26.5,\"temp2\":25}\n"));
        const Run watch = RunCli(At(line + QStringList{"--csv", "watch", "--count", "3", "--interval", "200ms"}));
        QVERIFY2(watch.exitCode == 0, qPrintable(watch.err));
        const QStringList rows = watch.out.trimmed().split(u'\n');
        QCOMPARE(rows.size(), 4);
        for (const QString& row : rows.mid(1))
            QVERIFY2(row.endsWith(",26.5,25,"), qPrintable(row));
        // Two writes, their read-back, the read's three requests, three rows: each sent once.
        QCOMPARE(FileBytes(log).count('\n'), 2 + 2 + 3 + 3);
    }

    // Three modules on one line, read and watched by a list of stations: one record and
    // one row per module, in the order given, the requests one after another; a station
    // nobody answers is an error record or row among the others. Once instantly, once
    // with real timing behind a 16 ms USB adapter.
    void severalModulesOnOneLine_data()
    {
        QTest::addColumn<bool>("paced");
        QTest::newRow("instant line") << false;
        QTest::newRow("USB adapter") << true;
    }
    void severalModulesOnOneLine()
    {
        QFETCH(bool, paced);
        sim.stop();
        QFile::remove(log);
        QVERIFY2(sim.start((paced ? SimProcess::usbAdapter(16) : QStringList{}) +
                           QStringList{"--stations", "3,7,12", "--log", log, "--fixed-temp", "25.04"}),
                 qPrintable(sim.errorString()));

        const QString csv = dir.filePath(QStringLiteral("line%1.csv").arg(paced));
        QFile::remove(csv);
        const Run watch = RunCli(
            At({"--retries", "0", "-a", "3,7,12", "watch", "--count", "2", "--interval", "300ms", "--csv", csv}));
        QVERIFY2(watch.exitCode == 0, qPrintable(watch.err));
        QCOMPARE(watch.out.count('\n'), 6);
        const QList<QByteArray> lines = FileBytes(csv).trimmed().split('\n');
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], QByteArray("time,station,temp1,temp2,error"));
        const QStringList order = {"3", "7", "12", "3", "7", "12"};
        for (int i = 0; i < order.size(); ++i)
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT[0-9:.]{12}Z,%1,25,25,$").arg(order[i]))
                         .match(QString::fromLatin1(lines[i + 1]))
                         .hasMatch(),
                     lines[i + 1].constData());
        // Each row one request, station after station: no request twice, none at once.
        QStringList sent;
        for (const QByteArray& line : FileBytes(log).split('\n'))
            if (!line.isEmpty())
                sent << QString::fromLatin1(line.left(2));
        QCOMPARE(sent, (QStringList{"03", "07", "0C", "03", "07", "0C"}));

        // Station 5 is not on the line: its record says so, the others' values are there.
        const Run read = RunCli(At({"-t", "100", "--retries", "0", "-a", "3,5,12", "--json", "read", "temps", "id"}));
        QCOMPARE(read.exitCode, 1);
        const QStringList records = read.out.trimmed().split(u'\n');
        QCOMPARE(records.size(), 3);
        const QList<int> stations = {3, 5, 12};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject o = QJsonDocument::fromJson(records[i].toUtf8()).object();
            QCOMPARE(o.value("station").toInt(), stations[i]);
            if (stations[i] == 5) {
                QVERIFY(o.value("temp1").isNull() && o.value("id").isNull());
                QVERIFY2(o.value("error").toString().contains("no reply"), qPrintable(records[i]));
            } else {
                QCOMPARE(o.value("temp1").toDouble(), 25.0);
                QVERIFY(o.value("id").toInt() > 0);
                QVERIFY2(o.value("error").isNull(), qPrintable(records[i]));
            }
        }
        QVERIFY2(read.err.contains("station 5") && read.err.contains("1 of 3 modules failed"), qPrintable(read.err));
        // A silent station of a list is asked once, with retries left; a module that answers, once too.
        const qsizetype logged = FileBytes(log).split('\n').size() - 1;
        QCOMPARE(RunCli(At({"-a", "3,5", "read", "id"})).exitCode, 1);
        QStringList asked;
        for (const QByteArray& line : FileBytes(log).split('\n').mid(logged))
            if (!line.isEmpty())
                asked << QString::fromLatin1(line.left(2));
        QCOMPARE(asked, (QStringList{"03", "05"}));
        QCOMPARE(RunCli(At({"-a", "7,12", "--csv", "read", "temps"})).out,
                 QStringLiteral("station,temp1,temp2,error\n7,25,25,\n12,25,25,\n"));

        // A missing module's rows count against --max-missed, row by row.
        const QStringList missing = {"-t",    "100",     "--retries", "0",          "-a",   "3,5",
                                     "watch", "--count", "2",         "--interval", "200ms"};
        const Run strict = RunCli(At(missing));
        QCOMPARE(strict.exitCode, 1);
        QCOMPARE(strict.out.count(QLatin1String("station: 5")), 2);
        QVERIFY2(strict.err.contains("4 rows, 2 without a reading"), qPrintable(strict.err));
        QCOMPARE(RunCli(At(missing + QStringList{"--max-missed", "2"})).exitCode, 0);
    }

    // A module that answers 300 ms after each request, read with a shorter -t: a
    // function-03 reply names no register, so one taken by the wrong request shows
    // another value under a name. Whatever the exit code, every value printed is the
    // module's own for its name, the late reply is named with its delay, and every
    // frame of the trace is timed from the request it follows.
    void lateRepliesNeverShowAnotherRequestsValue_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        QTest::newRow("-t 100") << QStringList{"-t", "100", "--json", "read"} << "-t is 100 ms";
        QTest::newRow("-t 150") << QStringList{"-t", "150", "--json", "read"} << "-t is 150 ms";
        QTest::newRow("-t 100, traced") << QStringList{"-t", "100", "-v", "--json", "read"} << "-t is 100 ms";
        // Without -t the wait is what the line needs: a slow module teaches a longer one.
        QTest::newRow("no -t") << QStringList{"--json", "read"} << "the reply wait was 200 ms";
    }
    void lateRepliesNeverShowAnotherRequestsValue()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        sim.stop();
        QVERIFY2(sim.start({"--reply-delay", "300", "--paced", "--fixed-temp", "25.04"}),
                 qPrintable(sim.errorString()));
        const Run r = RunCli(At(args));
        QVERIFY2(r.exitCode == 0 || r.exitCode == 1, qPrintable(r.err));
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QVERIFY2(o.size() >= 8, qPrintable(r.out));
        for (auto it = o.begin(); it != o.end(); ++it)
            QVERIFY2(HoldsItsOwnValue(it.key(), it.value()), qPrintable(it.key() + QStringLiteral(" in ") + r.out));
        QVERIFY2(QRegularExpression(QStringLiteral("the module answered after 3\\d\\d ms; %1").arg(said))
                     .match(r.err)
                     .hasMatch(),
                 qPrintable(r.err));
        if (args.contains("-v")) {
            const QStringList received = r.err.split(u'\n').filter(QStringLiteral(" <- "));
            QVERIFY(!received.isEmpty());
            for (const QString& line : received)
                QVERIFY2(line.contains(QRegularExpression("\\(first byte \\d+\\.\\d ms after the request")),
                         qPrintable(line));
            QVERIFY2(r.err.contains("a late reply, dropped"), qPrintable(r.err));
        }
    }

    // A write whose reply came late, or not at all, is read back before anything is
    // said of it: written (the reply came late), not written, or unknown. A late
    // write is not sent again.
    void aWriteWithoutItsReplyIsReadBack_data()
    {
        QTest::addColumn<QString>("module"); // late: the virtual module 300 ms late; deaf; silent
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        const QStringList write{"write", "offset1=0.7", "--no-records"};
        QTest::newRow("late, -t 200") << "late" << QStringList{"-t", "200"} + write << 0
                                      << "offset1: written (the reply came late).";
        QTest::newRow("late, -t 100, no retry") << "late" << QStringList{"-t", "100", "--retries", "0"} + write << 0
                                                << "offset1: written (the reply came late).";
        QTest::newRow("write-reg, late, -t 200")
            << "late" << QStringList{"-t", "200", "write-reg", "offset1=70"} << 0 << "written (the reply came late).";
        QTest::newRow("not taken") << "deaf" << QStringList{"-t", "50"} + write << 1
                                   << "read back, it was not written (the module holds 0.07)";
        QTest::newRow("no answer") << "silent" << QStringList{"-t", "50"} + write << 1
                                   << "whether it was written is unknown: the module does not answer";
    }
    void aWriteWithoutItsReplyIsReadBack()
    {
        QFETCH(QString, module);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        std::unique_ptr<PtyModule> deaf;
        QString port = sim.linkPath();
        sim.stop();
        QFile::remove(log);
        if (module == QLatin1String("deaf")) {
            deaf = std::make_unique<PtyModule>(DeafToWrites);
            port = deaf->path();
        } else {
            QVERIFY2(sim.start(module == QLatin1String("late")
                                   ? QStringList{"--reply-delay", "300", "--paced", "--log", log}
                                   : QStringList{"--silent", "--log", log}),
                     qPrintable(sim.errorString()));
            port = sim.linkPath();
        }
        const Run r = RunCli(QStringList{"-p", port} + args);
        QVERIFY2(r.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
        if (exitCode != 0) {
            QVERIFY2(r.err.contains("Writing offset1 at "), qPrintable(r.err));
            return;
        }
        QVERIFY2(args.contains("write-reg") ? r.out.contains("value: 70 ") : r.out == "offset1: 0.7\n",
                 qPrintable(r.out));
        // Sent once: the late reply said it was done.
        QCOMPARE(FileBytes(log).count("01 06 01 F4"), 1);
        const Run back = RunCli(At({"-t", "1000", "--json", "read", "offset1"}));
        QCOMPARE(Json(back).value("offset1").toDouble(), 0.7);
    }

    // A module alone on the line, written at station 0, answers at its new station:
    // the output says that one.
    void stationZeroSaysWhereTheModuleNowAnswers()
    {
        const Run w = RunCli(At({"-a", "0", "--alone", "write", "station=5", "--no-records"}));
        QVERIFY2(w.exitCode == 0, qPrintable(w.err));
        QVERIFY2(w.out.contains("now-address: 5\n"), qPrintable(w.out));
        const Run r = RunCli(At({"-a", "5", "read", "station"}));
        QCOMPARE(r.out, QStringLiteral("station: 5\n"));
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
