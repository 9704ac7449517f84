// COM numbers the port map gives a network URL, through the serial library as
// the window's port object uses it: opened, set, written and read like a serial
// port; a server that goes is a device gone, and is opened again once it is back.

#include "LoopbackServer.h"
#include "Module1.h"
#include "NetworkPortBackend.h"
#include "PortMap.h"

#include <QTcpServer>
#include <QTest>

namespace {

// The serial ports: COM1 a device, COM20 and COM21 network lines.
class MappedPorts final : public PComm::Backend
{
public:
    QMap<int, QString> map;
    int serialOpens = 0;
    int Open(int) override { return ++serialOpens, PComm::SIO_OK; }
    int Close(int) override { return PComm::SIO_OK; }
    int Ioctl(int, int, int) override { return PComm::SIO_OK; }
    int FlowCtrl(int, int) override { return PComm::SIO_OK; }
    int DTR(int, int) override { return PComm::SIO_OK; }
    int RTS(int, int) override { return PComm::SIO_OK; }
    long GetBaud(int) override { return 9600; }
    int GetWriteTimeouts(int, uint32_t&) override { return PComm::SIO_OK; }
    int SetWriteTimeouts(int, uint32_t) override { return PComm::SIO_OK; }
    int Read(int, char*, int) override { return 0; }
    int Write(int, const char*, int len) override { return len; }
    QString DeviceName(int port) override { return map.value(port); }
    SerialError LastError(int) override { return {}; }
    QList<int> PortNumbers() override { return map.keys(); }
};

const QByteArray kRequest = WithCRC(QByteArray::fromHex("010300280002"));
const QByteArray kReply = WithCRC(QByteArray::fromHex("01030400fa00fb"));

// A loopback port nothing listens on: a connection there is refused at once.
int RefusingPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray ReadAll(PComm::Backend& b, int port)
{
    char buf[64];
    const int n = b.Read(port, buf, sizeof buf);
    return n > 0 ? QByteArray(buf, n) : QByteArray();
}

} // namespace

class tst_networkport : public QObject
{
    Q_OBJECT

private slots:
    void networkPortIsASerialPort()
    {
        std::atomic<bool> closeNext{false};
        LoopbackServer server([&](QByteArray& pending) {
            if (pending.size() < kRequest.size())
                return LoopbackServer::Answer{};
            pending.clear();
            return LoopbackServer::Answer{kReply, closeNext.load()};
        });
        auto serial = std::make_shared<MappedPorts>();
        serial->map = {{1, QStringLiteral("/dev/ttyUSB0")},
                       {20, QStringLiteral("tcp://127.0.0.1:%1").arg(server.Port())},
                       {21, QStringLiteral("tcp://127.0.0.1:0")}};
        NetworkPortBackend ports(serial);
        QCOMPARE(ports.PortNumbers(), (QList<int>{1, 20, 21}));

        // A serial device is the serial backend's.
        QCOMPARE(ports.Open(1), int(PComm::SIO_OK));
        QCOMPARE(serial->serialOpens, 1);

        // A bad URL connects nowhere and says why.
        QVERIFY(ports.Open(21) != PComm::SIO_OK);
        QVERIFY(ports.LastError(21).text.contains(QStringLiteral("1 to 65535")));

        QCOMPARE(ports.Open(20), int(PComm::SIO_OK));
        QCOMPARE(serial->serialOpens, 1);
        QCOMPARE(ports.Ioctl(20, 12, PComm::BIT_8 | PComm::P_NONE | PComm::STOP_1), int(PComm::SIO_OK));
        int wakes = 0;
        QVERIFY(ports.WatchActivity(20, [&] { ++wakes; }));
        QCOMPARE(ports.Write(20, kRequest.constData(), int(kRequest.size())), int(kRequest.size()));
        QByteArray got;
        QTRY_COMPARE((got += ReadAll(ports, 20)).size(), kReply.size());
        QCOMPARE(got, kReply);
        QVERIFY(wakes > 0);

        // The server goes after its reply: the port's device is gone, not the reply.
        closeNext = true;
        ports.Write(20, kRequest.constData(), int(kRequest.size()));
        QTRY_VERIFY(ports.HungUp(20));
        QCOMPARE(ports.LastError(20).kind, SerialErrorKind::LineVanished);
        QCOMPARE(ports.Write(20, kRequest.constData(), int(kRequest.size())), int(PComm::SIO_BADPORT));

        // The server is there again: the port comes back with its settings.
        closeNext = false;
        ReadAll(ports, 20);
        QCOMPARE(ports.Reopen(20), int(PComm::SIO_OK));
        QVERIFY(!ports.HungUp(20));
        QTRY_COMPARE(server.Connections(), 2);
        QCOMPARE(ports.Close(20), int(PComm::SIO_OK));
    }

    // The port list opens and closes every port: a network port then checks its URL
    // and connects nowhere; the connection comes with the settings, and a failed one says why.
    void theListsOpenConnectsNothing()
    {
        LoopbackServer server([](QByteArray& pending) {
            pending.clear();
            return LoopbackServer::Answer{};
        });
        auto serial = std::make_shared<MappedPorts>();
        serial->map = {{20, QStringLiteral("tcp://127.0.0.1:%1").arg(server.Port())},
                       {21, QStringLiteral("modbus-tcp://127.0.0.1:%1").arg(RefusingPort())}};
        NetworkPortBackend ports(serial);
        for (int round = 0; round < 3; ++round)
            for (int port : {20, 21}) {
                QCOMPARE(ports.Open(port), int(PComm::SIO_OK));
                QCOMPARE(ports.Close(port), int(PComm::SIO_OK));
            }
        QTest::qWait(50);
        QCOMPARE(server.Connections(), 0);
        QVERIFY(ports.LastError(21).ok());

        QCOMPARE(ports.Open(20), int(PComm::SIO_OK));
        QCOMPARE(ports.Ioctl(20, 12, PComm::BIT_8 | PComm::P_NONE | PComm::STOP_1), int(PComm::SIO_OK));
        QTRY_COMPARE(server.Connections(), 1);
        QCOMPARE(ports.Close(20), int(PComm::SIO_OK));

        QCOMPARE(ports.Open(21), int(PComm::SIO_OK));
        QCOMPARE(ports.Ioctl(21, 12, PComm::BIT_8 | PComm::P_NONE | PComm::STOP_1), int(PComm::SIO_OPENFAIL));
        QCOMPARE(ports.LastError(21).kind, SerialErrorKind::Other);
        QVERIFY2(ports.LastError(21).text.contains(QStringLiteral("refused"), Qt::CaseInsensitive),
                 qPrintable(ports.LastError(21).text));
        QCOMPARE(ports.Close(21), int(PComm::SIO_OK));
        QCOMPARE(ports.LastError(21).kind, SerialErrorKind::Other); // still there for the window to tell
    }

    // A network port taken out of the settings leaves the map at the next refresh;
    // a vanished device keeps its number.
    void aRemovedUrlLeavesTheMap()
    {
        const QMap<int, QString> previous{{3, QStringLiteral("/dev/ttyGONE")},
                                          {20, QStringLiteral("tcp://127.0.0.1:4001")}};
        QCOMPARE(PortMap::Renumber(previous, {}, {}, {}), (QMap<int, QString>{{3, QStringLiteral("/dev/ttyGONE")}}));
        const QMap<int, QString> changed{{20, QStringLiteral("tcp://127.0.0.1:4002")}};
        QCOMPARE(PortMap::Renumber(previous, {}, changed, {}).value(20), QStringLiteral("tcp://127.0.0.1:4002"));
    }
};

QTEST_GUILESS_MAIN(tst_networkport)
#include "tst_networkport.moc"
