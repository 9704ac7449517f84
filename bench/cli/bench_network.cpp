// zrv7716-cli through the network, on loopback, beside the same on the
// pseudo-terminal: one `read temps` per process through Debian's ser2net in raw
// mode in front of the paced virtual module, against the same read on the
// module's terminal plus the round trip through ser2net measured on its own;
// a scan through ser2net's RFC 2217 port that finds a module at 19200 odd; and
// `read all` through the virtual module's Modbus TCP gateway.
// ZRV_BENCH_SHORT=1 runs a few iterations only.
#include "BenchMode.h"
#include "CliRun.h"
#include "Ser2NetProcess.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>

namespace {

double Median(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.isEmpty() ? 0 : ms[ms.size() / 2];
}

// Wall time of one command per process, median of n; failures counted.
double CliMedianMs(const QStringList& args, int n, int& failures)
{
    QList<double> ms;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        const CliRun r = RunCliProgram(QStringLiteral(ZRV_CLI), args, 60000);
        ms << t.nsecsElapsed() / 1e6;
        if (r.exitCode != 0)
            ++failures;
    }
    return Median(ms);
}

// A TCP round trip to the server: connecting takes one.
double ConnectMs(int port, int n)
{
    QList<double> ms;
    for (int i = 0; i < n; ++i) {
        QTcpSocket s;
        QElapsedTimer t;
        t.start();
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        if (s.waitForConnected(1000))
            ms << t.nsecsElapsed() / 1e6;
        s.abort();
    }
    return Median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (Ser2NetProcess::executable().isEmpty()) {
        std::printf("| through the network | ser2net is not installed: not measured |\n");
        return 0;
    }
    const int n = BenchCount(15, 2);
    {
        SimProcess sim;
        if (!sim.start(SimProcess::usbAdapter(16))) {
            std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
            return 1;
        }
        int failures = 0;
        const double onPty = CliMedianMs(
            {QStringLiteral("-p"), sim.linkPath(), QStringLiteral("read"), QStringLiteral("temps")}, n, failures);
        Ser2NetProcess server;
        if (!server.start(sim.linkPath())) {
            std::fprintf(stderr, "ser2net did not start: %s\n", qPrintable(server.output()));
            return 1;
        }
        const double roundTrip = ConnectMs(server.rawPort, n);
        const double throughRaw =
            CliMedianMs({QStringLiteral("-p"), QStringLiteral("tcp://127.0.0.1:%1").arg(server.rawPort),
                         QStringLiteral("read"), QStringLiteral("temps")},
                        n, failures);
        std::printf("| paced 9600 8N1, 16 ms adapter: zrv7716-cli read temps through ser2net raw TCP, process wall | "
                    "median %.1f ms against %.1f ms on the terminal + %.2f ms round trip: %.2fx (aim 1.15x)%s |\n",
                    throughRaw, onPty, roundTrip, throughRaw / (onPty + roundTrip),
                    failures ? qPrintable(QStringLiteral(", %1 failed").arg(failures)) : "");
    }
    {
        SimProcess sim;
        if (!sim.start(SimProcess::usbAdapter(16) + QStringList{"--baud", "19200", "--parity", "odd"})) {
            std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
            return 1;
        }
        Ser2NetProcess server;
        if (!server.start(sim.linkPath())) {
            std::fprintf(stderr, "ser2net did not start: %s\n", qPrintable(server.output()));
            return 1;
        }
        int failures = 0;
        const double scan =
            CliMedianMs({QStringLiteral("-p"), QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.rfc2217Port),
                         QStringLiteral("scan")},
                        BenchCount(3, 1), failures);
        std::printf("| paced, 16 ms adapter: zrv7716-cli scan through ser2net RFC 2217 finding a module at 19200 odd | "
                    "median %.0f ms%s |\n",
                    scan, failures ? " (not found)" : "");
    }
    {
        SimProcess sim;
        if (!sim.start({"--modbus-tcp", "0", "--paced"})) {
            std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
            return 1;
        }
        int failures = 0;
        const double all = CliMedianMs({QStringLiteral("-p"), sim.linkPath(), QStringLiteral("read")}, n, failures);
        std::printf("| paced 9600 8N1: zrv7716-cli read all through the virtual module's Modbus TCP gateway, process "
                    "wall | median %.1f ms for 7 transactions%s |\n",
                    all, failures ? qPrintable(QStringLiteral(", %1 failed").arg(failures)) : "");
    }
    return 0;
}
