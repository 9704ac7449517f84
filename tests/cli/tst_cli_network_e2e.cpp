// zrv7716-cli through the network, against real parts on 127.0.0.1: Debian's
// ser2net in front of the virtual module's terminal (raw TCP and RFC 2217), the
// virtual module's own Modbus TCP gateway and raw TCP server, a server that
// drops the connection mid-read, and one that never accepts.

#include "CliRun.h"
#include "Ser2NetProcess.h"
#include "SimProcess.h"

#include <QTcpServer>
#include <QTest>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

CliRun Cli(const QStringList& args, int timeoutMs = 20000)
{
    return RunCliProgram(QStringLiteral(ZRV_CLI), args, timeoutMs);
}

QString Said(const CliRun& r) { return QStringLiteral("exit %1\nout: %2\nerr: %3").arg(r.exitCode).arg(r.out, r.err); }

} // namespace

class tst_cli_network_e2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (Ser2NetProcess::executable().isEmpty())
            QSKIP("ser2net is not installed (./scripts/setup installs it for the suite)");
    }

    // A device server in raw mode keeps its own settings; one that takes them is set by the scan.
    void throughSer2net_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("raw TCP") << "tcp";
        QTest::newRow("RFC 2217") << "rfc2217";
    }
    void throughSer2net()
    {
        QFETCH(QString, scheme);
        SimProcess sim;
        QVERIFY2(sim.start(SimProcess::usbAdapter(16)), qPrintable(sim.errorString()));
        Ser2NetProcess server;
        QVERIFY2(server.start(sim.linkPath()), qPrintable(server.output()));
        const int port = scheme == QLatin1String("tcp") ? server.rawPort : server.rfc2217Port;
        const QString url = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port);
        const CliRun r = Cli({QStringLiteral("-p"), url, QStringLiteral("read"), QStringLiteral("temps")});
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r)));
        QVERIFY2(r.out.contains(QStringLiteral("temp1: ")), qPrintable(Said(r)));
    }

    // Through RFC 2217 the scan tries the module's rates and parities, as on a local port.
    void scanThroughRfc2217FindsTheModule()
    {
        SimProcess sim;
        QVERIFY2(sim.start(SimProcess::usbAdapter(16) + QStringList{"--baud", "19200", "--parity", "odd"}),
                 qPrintable(sim.errorString()));
        Ser2NetProcess server;
        QVERIFY2(server.start(sim.linkPath()), qPrintable(server.output()));
        const CliRun r = Cli({QStringLiteral("-p"), QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.rfc2217Port),
                              QStringLiteral("scan")},
                             60000);
        QVERIFY2(r.exitCode == 0, qPrintable(Said(r)));
        QVERIFY2(r.out.contains(QStringLiteral("baud: 19200")) && r.out.contains(QStringLiteral("parity: odd")),
                 qPrintable(Said(r)));
    }

    // A gateway's unit id is the station; a station it cannot reach is named as the gateway's.
    void throughAModbusTcpGateway()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--modbus-tcp", "0", "--paced", "--gateway-wait", "300"}), qPrintable(sim.errorString()));
        const CliRun all = Cli(
            {QStringLiteral("-p"), sim.linkPath(), QStringLiteral("-a"), QStringLiteral("1"), QStringLiteral("read")});
        QVERIFY2(all.exitCode == 0, qPrintable(Said(all)));
        QVERIFY2(all.out.contains(QStringLiteral("id: ")) && all.out.contains(QStringLiteral("b2: ")),
                 qPrintable(Said(all)));
        const CliRun silent = Cli({QStringLiteral("-p"), sim.linkPath(), QStringLiteral("-a"), QStringLiteral("2"),
                                   QStringLiteral("read"), QStringLiteral("temps")});
        QCOMPARE(silent.exitCode, 1);
        QVERIFY2(silent.err.contains(QStringLiteral("gateway target device failed to respond")),
                 qPrintable(Said(silent)));
    }

    // A rate the module holds and the tool cannot set is named as such (through a
    // device server, whose line is its own, the tool reads a module at 43000 bit/s).
    void aRateTheToolCannotSetIsNamed()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--tcp", "0", "--baud", "43000"}), qPrintable(sim.errorString()));
        const CliRun r = Cli({QStringLiteral("-p"), sim.linkPath(), QStringLiteral("read"), QStringLiteral("baud")});
        QVERIFY2(r.exitCode == 0 && r.out.contains(QStringLiteral("baud: 43000")), qPrintable(Said(r)));
        QVERIFY2(r.err.contains(QStringLiteral("can neither open a line at nor write")), qPrintable(Said(r)));
    }

    // The server goes mid-read: the line gone, said once, never taken for a missing reply.
    void serverDropsMidRead()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--tcp", "0", "--unplug-after", "1"}), qPrintable(sim.errorString()));
        const CliRun r = Cli({QStringLiteral("-p"), sim.linkPath(), QStringLiteral("read")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("went away")) || r.err.contains(QStringLiteral("closed")),
                 qPrintable(Said(r)));
        QVERIFY2(!r.err.contains(QStringLiteral("no reply")), qPrintable(Said(r)));
    }

    // Nothing takes the connection up: the connect's own time-out, and nothing else tried.
    void serverNeverAccepts()
    {
        // A listening socket whose one place in the queue is taken: further connections are never accepted.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(fd, 0), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        const int port = ntohs(address.sin_port);
        QList<QTcpSocket*> fillers;
        for (int i = 0; i < 2; ++i) {
            fillers << new QTcpSocket;
            fillers.last()->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
            fillers.last()->waitForConnected(500);
        }
        const CliRun r = Cli({QStringLiteral("-p"), QStringLiteral("tcp://127.0.0.1:%1").arg(port),
                              QStringLiteral("read"), QStringLiteral("temps")});
        qDeleteAll(fillers);
        ::close(fd);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Cannot reach")), qPrintable(Said(r)));
    }
};

QTEST_GUILESS_MAIN(tst_cli_network_e2e)
#include "tst_cli_network_e2e.moc"
