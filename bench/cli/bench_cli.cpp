// zrv7716-cli at the speed of the wire. On the virtual module at 9600 and 115200
// bit/s, one register read repeated in one process: median and p99 per
// transaction for this program's master (RtuMaster), for libmodbus (what mbpoll
// stands on), for Qt's QModbusRtuSerialClient, and for mbpoll itself, one process
// per read; against the wire time of request + reply + two silences of 3.5
// characters at 11 bits a character. Then `zrv7716-cli read all` (wall time and
// the frames the module received) and the time from process start to the first
// byte on the line.
//
// Then the same through a line with real timing (zrv7716-sim --paced
// --usb-latency 16 and 1, as behind an FTDI adapter with its default latency
// timer and with the low-latency flag): each figure beside the line's limit,
// which counts the request's and the reply's characters at their real length
// (10 bits for 8N1), the module's 3.5-character silence that ends the request,
// the adapter's hand-over of the reply (a packet at 62 bytes or the latency
// after its first waiting byte) and the silence before the next request. One
// read in one process (RtuMaster and libmodbus), one read per process
// (zrv7716-cli and mbpoll), `read all`, `scan` of 16 ports, 15 of them silent,
// and a list of stations read (`-a 1-247`) beside `scan --stations 1-247`.
// ZRV_BENCH_SHORT=1 runs a few iterations only.
#include "BenchMode.h"
#include "LineTiming.h"
#include "PseudoTerminal.h"
#include "RtuMaster.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#ifdef ZRV_BENCH_LIBMODBUS
#include <modbus.h>
#endif
#ifdef ZRV_BENCH_QTMODBUS
#include <QEventLoop>
#include <QModbusReply>
#include <QModbusRtuSerialClient>
#include <QTimer>
#endif

namespace {

struct Figures
{
    double median = 0, p99 = 0;
    int failures = 0;
};

Figures Measure(int n, const std::function<bool()>& transaction)
{
    QList<double> ms;
    Figures f;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        if (!transaction())
            ++f.failures;
        ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.p99 = ms[std::min<qsizetype>(ms.size() - 1, static_cast<qsizetype>(ms.size() * 0.99))];
    return f;
}

double WireMs(int baud)
{
    const double silence = baud > 19200 ? 1.75 : 3.5 * 11 * 1000.0 / baud;
    return (8 + 7) * 11 * 1000.0 / baud + 2 * silence;
}

void Row(const QString& what, int baud, const Figures& f, int n)
{
    std::printf("| %s at %d bit/s (%d reads) | median %.2f ms (%.2fx wire %.1f ms), p99 %.2f ms%s |\n",
                qPrintable(what), baud, n, f.median, f.median / WireMs(baud), WireMs(baud), f.p99,
                f.failures ? qPrintable(QStringLiteral(", %1 failed").arg(f.failures)) : "");
}

Figures OwnMaster(const QString& link, int baud, int n)
{
    RtuMaster m;
    RtuLine line;
    line.device = link;
    line.baud = baud;
    if (!m.Open(line).ok())
        return {0, 0, n};
    return Measure(n, [&] { return m.Transact(ReadRequest(1, 0x28, 1)).ok(); });
}

#ifdef ZRV_BENCH_LIBMODBUS
Figures Libmodbus(const QString& link, int baud, int n)
{
    modbus_t* ctx = modbus_new_rtu(link.toLocal8Bit().constData(), baud, 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0)
        return {0, 0, n};
    modbus_set_response_timeout(ctx, 1, 0);
    const Figures f = Measure(n, [&] {
        uint16_t value = 0;
        return modbus_read_registers(ctx, 0x28, 1, &value) == 1;
    });
    modbus_close(ctx);
    modbus_free(ctx);
    return f;
}

// Whether libmodbus waits for and accepts the reply to a read at station 0.
bool LibmodbusReadsStationZero(const QString& link, int baud)
{
    modbus_t* ctx = modbus_new_rtu(link.toLocal8Bit().constData(), baud, 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, 0) != 0 || modbus_connect(ctx) != 0)
        return false;
    uint16_t value = 0;
    const bool ok = modbus_read_registers(ctx, 0x21, 1, &value) == 1;
    modbus_close(ctx);
    modbus_free(ctx);
    return ok;
}
#endif

#ifdef ZRV_BENCH_QTMODBUS
// One read through Qt's client; the value of the reply's register, or -1.
int QtRead(QModbusRtuSerialClient& client, int station)
{
    QModbusReply* reply = client.sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0x21, 1), station);
    if (!reply)
        return -1;
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QModbusReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const int value =
        reply->error() == QModbusDevice::NoError && reply->result().valueCount() == 1 ? reply->result().value(0) : -1;
    reply->deleteLater();
    return value;
}

bool OpenQt(QModbusRtuSerialClient& client, const QString& link, int baud)
{
    client.setConnectionParameter(QModbusDevice::SerialPortNameParameter, link);
    client.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, baud);
    client.setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::NoParity);
    client.setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
    client.setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
    client.setTimeout(1000);
    client.setNumberOfRetries(0);
    client.setInterFrameDelay(0); // the Modbus minimum for the rate
    client.setTurnaroundDelay(0);
    if (!client.connectDevice())
        return false;
    QElapsedTimer t;
    t.start();
    while (client.state() != QModbusDevice::ConnectedState && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return client.state() == QModbusDevice::ConnectedState;
}

Figures QtClient(const QString& link, int baud, int n, bool& stationZeroRead)
{
    QModbusRtuSerialClient client;
    if (!OpenQt(client, link, baud))
        return {0, 0, n};
    const Figures f = Measure(n, [&] { return QtRead(client, 1) >= 0; });
    stationZeroRead = QtRead(client, 0) >= 0;
    client.disconnectDevice();
    return f;
}
#endif

Figures MbpollProcess(const QString& link, int baud, int n)
{
    return Measure(n, [&] {
        QProcess p;
        p.start(QStringLiteral("mbpoll"), {"-m", "rtu", "-b", QString::number(baud), "-P", "none", "-a", "1", "-0",
                                           "-r", QString::number(0x28), "-c", "1", "-1", "-q", link});
        return p.waitForFinished(5000) && p.exitCode() == 0;
    });
}

Figures CliProcess(const QString& link, int baud, int n)
{
    return Measure(n, [&] {
        QProcess p;
        p.start(QStringLiteral(ZRV_CLI), {"-p", link, "-b", QString::number(baud), "read", "temps"});
        return p.waitForFinished(5000) && p.exitCode() == 0;
    });
}

// zrv7716-cli read all: wall time and the frames the module received.
void ReadAll(int baud, const QTemporaryDir& dir)
{
    const QString log = dir.filePath(QStringLiteral("frames-%1.log").arg(baud));
    SimProcess sim;
    if (!sim.start({"--baud", QString::number(baud), "--log", log}))
        return;
    // The module keeps its log open, so the frames of one run are the lines it adds.
    const auto frames = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : 0;
    };
    QList<double> ms;
    int perRun = 0;
    const int runs = BenchCount(10, 2);
    for (int i = 0; i < runs; ++i) {
        const int before = frames();
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral(ZRV_CLI), {"-p", sim.linkPath(), "-b", QString::number(baud), "read", "all"});
        p.waitForFinished(10000);
        ms << t.nsecsElapsed() / 1e6;
        perRun = frames() - before;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("| zrv7716-cli read all at %d bit/s, process wall time | median %.1f ms, %d transactions |\n", baud,
                ms[ms.size() / 2], perRun);
}

// Process start to the first byte of the request on the line.
void FirstByte()
{
    PseudoTerminal master;
    QList<double> ms;
    const int runs = BenchCount(20, 3);
    for (int i = 0; i < runs; ++i) {
        master.Forget();
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(ZRV_CLI), {"-p", master.path(), "-t", "50", "--retries", "0", "read", "id"});
        while (master.Received().isEmpty() && t.elapsed() < 3000)
            ::poll(nullptr, 0, 0);
        ms << t.nsecsElapsed() / 1e6;
        p.waitForFinished(3000);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("| zrv7716-cli process start to first byte on the line | median %.1f ms |\n", ms[ms.size() / 2]);
}

// The line's limit for one transaction, back to back, in milliseconds: the
// request's characters, the module's silence that ends it, the reply's
// characters, the adapter's hand-over of the reply (a packet when 62 bytes are
// waiting or latencyMs after the first waiting one), and the master's silence
// before the next request, counted from the reply's last byte on the wire.
double LineLimitMs(int baud, int latencyMs, qsizetype requestBytes, qsizetype replyBytes)
{
    const LineShape shape{baud, false, LineCode::StopBits::One};
    const double c = BitsPerCharacter(shape) * 1000.0 / baud;
    const double silence = FrameSilenceUs(shape) / 1000.0;
    const double replyStart = double(requestBytes) * c + silence;
    const double replyEnd = replyStart + double(replyBytes) * c;
    double delivered = replyEnd;
    if (latencyMs > 0) {
        int waiting = 0;
        double firstWaiting = 0;
        for (qsizetype k = 1; k <= replyBytes; ++k) {
            const double t = replyStart + double(k) * c;
            if (waiting > 0 && t > firstWaiting + latencyMs) {
                delivered = firstWaiting + latencyMs;
                waiting = 0;
            }
            if (waiting++ == 0)
                firstWaiting = t;
            if (waiting == 62) {
                delivered = t;
                waiting = 0;
            }
        }
        if (waiting > 0)
            delivered = firstWaiting + latencyMs;
    }
    return std::max(delivered, replyEnd + silence);
}

void LimitRow(const QString& what, const Figures& f, int n, double limitMs)
{
    std::printf("| %s (%d) | median %.2f ms (%.2fx the line's %.2f ms), p99 %.2f ms (%.2fx)%s |\n", qPrintable(what), n,
                f.median, f.median / limitMs, limitMs, f.p99, f.p99 / limitMs,
                f.failures ? qPrintable(QStringLiteral(", %1 failed").arg(f.failures)) : "");
}

// The transactions of one `read all` as the module logged them: the limit of each, summed.
double LoggedLimitMs(const QStringList& requests, int baud, int latencyMs)
{
    double sum = 0;
    for (const QString& line : requests) {
        const QByteArray request = QByteArray::fromHex(line.toLatin1());
        if (request.size() < 6)
            continue;
        sum += LineLimitMs(baud, latencyMs, request.size(), NormalReplyLength(request));
    }
    return sum;
}

// The register blocks of logged read requests: (first, count) of each function-03 request.
QList<std::pair<uint16_t, uint16_t>> ReadBlocks(const QStringList& requests)
{
    QList<std::pair<uint16_t, uint16_t>> blocks;
    for (const QString& line : requests) {
        const QByteArray r = QByteArray::fromHex(line.toLatin1());
        if (r.size() >= 6 && r[1] == 0x03)
            blocks << std::pair{uint16_t(uint8_t(r[2]) << 8 | uint8_t(r[3])),
                                uint16_t(uint8_t(r[4]) << 8 | uint8_t(r[5]))};
    }
    return blocks;
}

// The transactions of `read all` back to back in one process (no process start):
// RtuMaster, and libmodbus where it is built in; each median beside the line's limit.
void ReadAllInProcess(const QString& where, const QString& link, int baud,
                      const QList<std::pair<uint16_t, uint16_t>>& blocks, double limitMs)
{
    if (blocks.isEmpty())
        return;
    const int n = BenchCount(30, 3);
    {
        RtuMaster m;
        RtuLine line;
        line.device = link;
        line.baud = baud;
        if (m.Open(line).ok())
            LimitRow(QStringLiteral("paced, %1: the %2 reads of read all in one process, RtuMaster")
                         .arg(where)
                         .arg(blocks.size()),
                     Measure(n,
                             [&] {
                                 bool ok = true;
                                 for (const auto& [first, count] : blocks)
                                     ok = m.Transact(ReadRequest(1, first, count)).ok() && ok;
                                 return ok;
                             }),
                     n, limitMs);
    }
#ifdef ZRV_BENCH_LIBMODBUS
    modbus_t* ctx = modbus_new_rtu(link.toLocal8Bit().constData(), baud, 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0)
        return;
    modbus_set_response_timeout(ctx, 1, 0);
    LimitRow(
        QStringLiteral("paced, %1: the %2 reads of read all in one process, libmodbus").arg(where).arg(blocks.size()),
        Measure(n,
                [&] {
                    bool ok = true;
                    uint16_t values[125];
                    for (const auto& [first, count] : blocks)
                        ok = modbus_read_registers(ctx, first, count, values) == count && ok;
                    return ok;
                }),
        n, limitMs);
    modbus_close(ctx);
    modbus_free(ctx);
#endif
}

void RealLine(int baud, int latencyMs, const QTemporaryDir& dir)
{
    const QString where = QStringLiteral("%1 bit/s 8N1, adapter latency %2 ms").arg(baud).arg(latencyMs);
    const QString log = dir.filePath(QStringLiteral("real-%1-%2.log").arg(baud).arg(latencyMs));
    SimProcess sim;
    if (!sim.start(SimProcess::usbAdapter(latencyMs) + QStringList{"--baud", QString::number(baud), "--log", log})) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
        return;
    }
    const double limit = LineLimitMs(baud, latencyMs, 8, 7);
    const int n = BenchCount(200, 10);
    const int processes = BenchCount(30, 3);
    LimitRow(QStringLiteral("paced, %1: one read in one process, RtuMaster").arg(where),
             OwnMaster(sim.linkPath(), baud, n), n, limit);
#ifdef ZRV_BENCH_LIBMODBUS
    LimitRow(QStringLiteral("paced, %1: one read in one process, libmodbus").arg(where),
             Libmodbus(sim.linkPath(), baud, n), n, limit);
#endif
    LimitRow(QStringLiteral("paced, %1: zrv7716-cli read temps, one process each").arg(where),
             CliProcess(sim.linkPath(), baud, processes), processes, limit);
    LimitRow(QStringLiteral("paced, %1: mbpoll -1, one process each").arg(where),
             MbpollProcess(sim.linkPath(), baud, processes), processes, limit);

    // read all: its transactions from the module's log, each at its line limit.
    const auto logged = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    };
    QList<double> ms;
    QStringList requests;
    for (int i = 0; i < BenchCount(5, 1); ++i) {
        const qsizetype before = logged().size();
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral(ZRV_CLI), {"-p", sim.linkPath(), "-b", QString::number(baud), "read", "all"});
        p.waitForFinished(20000);
        ms << t.nsecsElapsed() / 1e6;
        requests = logged().mid(before);
    }
    std::sort(ms.begin(), ms.end());
    const double allLimit = LoggedLimitMs(requests, baud, latencyMs);
    std::printf("| paced, %s: zrv7716-cli read all, process wall time | median %.1f ms for %d transactions "
                "(line limit %.1f ms, %.2fx; the rest is the process) |\n",
                qPrintable(where), ms[ms.size() / 2], int(requests.size()), allLimit, ms[ms.size() / 2] / allLimit);
    ReadAllInProcess(where, sim.linkPath(), baud, ReadBlocks(requests), allLimit);
}

// zrv7716-cli scan of 16 ports: 15 silent pseudo-terminals and the module behind the adapter on the last.
void RealLineScan(int latencyMs)
{
    SimProcess sim;
    if (!sim.start(SimProcess::usbAdapter(latencyMs)))
        return;
    std::vector<std::unique_ptr<PseudoTerminal>> silent;
    QStringList ports;
    for (int i = 1; i < 16; ++i) {
        silent.push_back(std::make_unique<PseudoTerminal>());
        ports << silent.back()->path();
    }
    ports << sim.linkPath();
    QList<double> ms;
    int found = 0;
    const int runs = BenchCount(3, 1);
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir config;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(ZRV_CLI), {"scan", "-p", ports.join(u',')});
        p.waitForFinished(120000);
        ms << t.nsecsElapsed() / 1e6;
        found += p.exitCode() == 0 && QString::fromUtf8(p.readAllStandardOutput()).contains(sim.linkPath());
    }
    std::sort(ms.begin(), ms.end());
    // The limit: one try of 9600 8N1 (the factory setting, tried first) on each port, side by side.
    std::printf("| paced, 9600 bit/s 8N1, adapter latency %d ms: zrv7716-cli scan of 16 ports (15 silent) | "
                "median %.0f ms over %d run(s), module found in %d (line limit of the first try %.1f ms) |\n",
                latencyMs, ms[ms.size() / 2], runs, found, LineLimitMs(9600, latencyMs, 8, 7));
}

// A list of stations behind the adapter, one module at station 1: `-a 1-N read id`
// beside `scan --stations 1-N` on the same line, the scan's first-byte deadline
// being what a silent station of the list costs too (with a short listen-out).
void RealLineStationList(int latencyMs)
{
    SimProcess sim;
    if (!sim.start(SimProcess::usbAdapter(latencyMs))) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
        return;
    }
    const QString stations = QStringLiteral("1-%1").arg(BenchCount(247, 10));
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const auto wallMs = [&](const QStringList& args, bool& found) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(ZRV_CLI), QStringList{"-p", sim.linkPath()} + args);
        p.waitForFinished(600000);
        found = QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("14975"));
        return t.nsecsElapsed() / 1e6;
    };
    bool listFound = false, scanFound = false;
    const double list = wallMs({"-a", stations, "read", "id"}, listFound);
    const double scan = wallMs({"scan", "--stations", stations}, scanFound);
    std::printf("| paced, 9600 bit/s 8N1, adapter latency %d ms: zrv7716-cli -a %s read id (one module, at "
                "station 1) | %.0f ms%s, %.2fx scan --stations %s (%.0f ms%s) |\n",
                latencyMs, qPrintable(stations), list, listFound ? "" : ", module not read", list / scan,
                qPrintable(stations), scan, scanFound ? "" : ", module not found");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // ZRV_BENCH_ONLY=real: only the lines with real timing (read and read all), for a quick look.
    if (qEnvironmentVariable("ZRV_BENCH_ONLY") == QLatin1String("real")) {
        QTemporaryDir dir;
        for (int latency : {16, 1})
            for (int baud : {9600, 115200})
                RealLine(baud, latency, dir);
        return 0;
    }
    const int n = BenchCount(200, 10);
    const int processes = BenchCount(50, 3);
    QTemporaryDir dir;
    for (int baud : {9600, 115200}) {
        SimProcess sim;
        if (!sim.start({"--baud", QString::number(baud)})) {
            std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
            return 1;
        }
        Row(QStringLiteral("one read, zrv7716-cli's master (RtuMaster)"), baud, OwnMaster(sim.linkPath(), baud, n), n);
#ifdef ZRV_BENCH_LIBMODBUS
        Row(QStringLiteral("one read, libmodbus 3.1 (mbpoll's master)"), baud, Libmodbus(sim.linkPath(), baud, n), n);
        std::printf("| libmodbus read at station 0 at %d bit/s | %s |\n", baud,
                    LibmodbusReadsStationZero(sim.linkPath(), baud) ? "reply accepted" : "no value");
#endif
#ifdef ZRV_BENCH_QTMODBUS
        bool zero = false;
        Row(QStringLiteral("one read, QModbusRtuSerialClient"), baud, QtClient(sim.linkPath(), baud, n, zero), n);
        std::printf("| QModbusRtuSerialClient read at station 0 at %d bit/s | %s |\n", baud,
                    zero ? "reply accepted" : "no value (taken as a broadcast)");
#endif
        Row(QStringLiteral("one read, mbpoll -1, one process each"), baud,
            MbpollProcess(sim.linkPath(), baud, processes), processes);
        Row(QStringLiteral("one read, zrv7716-cli read temps, one process each"), baud,
            CliProcess(sim.linkPath(), baud, processes), processes);
    }
    for (int baud : {9600, 115200})
        ReadAll(baud, dir);
    FirstByte();
    for (int latency : {16, 1})
        for (int baud : {9600, 115200})
            RealLine(baud, latency, dir);
    for (int latency : {16, 1})
        RealLineScan(latency);
    for (int latency : {16, 1})
        RealLineStationList(latency);
    return 0;
}
