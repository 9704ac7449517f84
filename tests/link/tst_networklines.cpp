// The network lines against servers on 127.0.0.1 in a thread of their own: a
// device server in raw mode, one that speaks RFC 2217, a Modbus TCP gateway,
// and servers that refuse, close or answer what was not asked.

#include "LoopbackServer.h"
#include "Module1.h"
#include "NetworkLines.h"
#include "TelnetStream.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

const QByteArray kRequest = WithCRC(QByteArray::fromHex("010300280002"));
// A reply whose data holds 0xFF, which telnet doubles.
const QByteArray kReply = WithCRC(QByteArray::fromHex("01030400ff00fa"));

QString Url(const char* scheme, int port) { return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port); }

// A port nothing listens on: one the system gave a moment ago.
int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class tst_networklines : public QObject
{
    Q_OBJECT

private slots:
    // The connection's bytes are the line's; the server keeps its settings, and frames go by length.
    void rawTcp()
    {
        LoopbackServer server([](QByteArray& pending) {
            const bool whole = pending.size() >= kRequest.size();
            if (!whole)
                return LoopbackServer::Answer{};
            pending.clear();
            return LoopbackServer::Answer{kReply};
        });
        RawTcpLine line;
        QSignalSpy arrived(&line, &ILine::BytesArrived);
        QVERIFY(line.Open(Url("tcp", server.Port())).ok());
        QVERIFY(line.Configure({19200, LineCode::Parity::Odd}));
        QVERIFY(!line.Adapter().setsLine);
        QVERIFY(!line.Adapter().framesBySilence);
        line.Write(kRequest);
        QTRY_VERIFY(!arrived.isEmpty());
        QByteArray got;
        for (const QList<QVariant>& a : arrived)
            got += a[0].toByteArray();
        QTRY_COMPARE(got.size(), kReply.size());
        QCOMPARE(got, kReply);
    }

    // Why a connection did not come up, and a server that goes mid-read.
    void refusedAndLost()
    {
        RawTcpLine refused;
        const SerialError e = refused.Open(Url("tcp", FreePort()));
        QVERIFY(!e.ok());
        QVERIFY2(e.text.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(e.text));

        RawTcpLine wrongKind;
        QVERIFY(!wrongKind.Open(QStringLiteral("tcp://127.0.0.1")).ok());

        LoopbackServer closing([](QByteArray& pending) {
            pending.clear();
            return LoopbackServer::Answer{{}, true};
        });
        RawTcpLine line;
        QSignalSpy vanished(&line, &ILine::Vanished);
        QVERIFY(line.Open(Url("tcp", closing.Port())).ok());
        line.Write(kRequest);
        QTRY_COMPARE(vanished.size(), 1);
        QCOMPARE(vanished[0][0].value<SerialError>().kind, SerialErrorKind::LineVanished);
        // Once only, and nothing more goes out.
        line.Write(kRequest);
        QTest::qWait(50);
        QCOMPARE(vanished.size(), 1);
    }

    // The server agrees to the option, takes each setting with its answer, and the data's 0xFF comes through once.
    void rfc2217()
    {
        QList<QByteArray> commands; // the COM-PORT-OPTION subnegotiations the server got
        QMutex mutex;
        LoopbackServer server([&](QByteArray& pending) {
            Telnet::Reader reader;
            QByteArray data;
            QList<Telnet::Event> events;
            reader.Feed(pending, data, events);
            pending.clear();
            QByteArray out;
            for (const Telnet::Event& e : events) {
                if (e.kind == Telnet::Event::Kind::Negotiation && e.verb == Telnet::WILL &&
                    e.option == Telnet::kComPort)
                    out += Telnet::Negotiation(Telnet::DO, Telnet::kComPort);
                if (e.kind == Telnet::Event::Kind::Subnegotiation && e.option == Telnet::kComPort) {
                    QMutexLocker lock(&mutex);
                    commands << e.payload;
                    QByteArray answer = e.payload;
                    answer[0] = char(uint8_t(answer[0]) + Telnet::kServerReply);
                    out += Telnet::ComPortCommandFrame(uint8_t(answer[0]), answer.mid(1));
                }
            }
            if (data == kRequest)
                out += Telnet::EscapeData(kReply);
            return LoopbackServer::Answer{out};
        });
        Rfc2217Line line;
        QSignalSpy arrived(&line, &ILine::BytesArrived);
        QVERIFY(line.Open(Url("rfc2217", server.Port())).ok());
        QVERIFY(line.Configure({19200, LineCode::Parity::Odd, LineCode::StopBits::Two}));
        QVERIFY(line.Adapter().setsLine);
        {
            QMutexLocker lock(&mutex);
            QCOMPARE(commands, (QList<QByteArray>{QByteArray::fromHex("0c03"), QByteArray::fromHex("0100004b00"),
                                                  QByteArray::fromHex("0208"), QByteArray::fromHex("0302"),
                                                  QByteArray::fromHex("0402")}));
        }
        line.Write(kRequest);
        QByteArray got;
        QTRY_VERIFY((got =
                         [&] {
                             QByteArray all;
                             for (const QList<QVariant>& a : arrived)
                                 all += a[0].toByteArray();
                             return all;
                         }())
                        .size() >= kReply.size());
        QCOMPARE(got, kReply);
    }

    // A server without the option is told apart from one that takes settings.
    void rfc2217Refused()
    {
        LoopbackServer server([](QByteArray& pending) {
            const bool asked = pending.contains(Telnet::Negotiation(Telnet::WILL, Telnet::kComPort));
            pending.clear();
            return LoopbackServer::Answer{asked ? Telnet::Negotiation(Telnet::DONT, Telnet::kComPort) : QByteArray()};
        });
        Rfc2217Line line;
        const SerialError e = line.Open(Url("rfc2217", server.Port()));
        QVERIFY(!e.ok());
        QVERIFY2(e.text.contains(QStringLiteral("does not take line settings")), qPrintable(e.text));
    }

    // Only the reply with the request's transaction id is taken; a late one, after
    // the line was told to forget the request, never is.
    void modbusTcp()
    {
        std::atomic<bool> late{false};
        LoopbackServer gateway([&](QByteArray& pending) {
            QList<Mbap::Adu> adus;
            Mbap::Reader reader;
            reader.Feed(pending, adus);
            pending.clear();
            QByteArray out;
            for (const Mbap::Adu& a : adus) {
                const QByteArray reply = QByteArray::fromHex("030400fa00fb");
                // First an answer to an older request, then the right one.
                out += Mbap::Encode({uint16_t(a.transaction - 1), a.unit, QByteArray::fromHex("030400000000")});
                if (!late)
                    out += Mbap::Encode({a.transaction, a.unit, reply});
            }
            return LoopbackServer::Answer{out};
        });
        ModbusTcpLine line;
        QSignalSpy arrived(&line, &ILine::BytesArrived);
        QVERIFY(line.Open(QStringLiteral("modbus-tcp://127.0.0.1:%1").arg(gateway.Port())).ok());
        QCOMPARE(line.Adapter().echoes, std::optional<bool>(false));
        line.Write(kRequest);
        QTRY_COMPARE(arrived.size(), 1);
        QCOMPARE(arrived[0][0].toByteArray(), WithCRC(QByteArray::fromHex("01030400fa00fb")));

        // A frame that fails its CRC never goes out.
        QByteArray damaged = kRequest;
        damaged[3] = char(damaged[3] ^ 1);
        line.Write(damaged);
        QTest::qWait(50);
        QCOMPARE(arrived.size(), 1);

        // The gateway now answers only with older ids: nothing is taken.
        late = true;
        line.Write(kRequest);
        QTest::qWait(100);
        QCOMPARE(arrived.size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_networklines)
#include "tst_networklines.moc"
