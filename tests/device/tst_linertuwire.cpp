// The command line's RTU master over the one line interface: a device server
// in raw mode and a Modbus TCP gateway on 127.0.0.1 answer its transactions; a
// server that closes mid-read is the line gone, never a missing reply. Over a
// serial port (a pseudo-terminal the test plays the module on) the settings
// follow the module, and a transaction waiting on the line ends safely when the
// port closes or the master goes.

#include "DeviceLine.h"
#include "LineRtuWire.h"
#include "LoopbackServer.h"
#include "Mbap.h"
#include "Module1.h"
#include "NetworkLines.h"
#include "PseudoTerminal.h"
#include "RtuMaster.h"

#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

namespace {

const QByteArray kReplyBody = QByteArray::fromHex("01030400fa00fb");

RtuLine Line()
{
    RtuLine line;
    line.timeoutMs = 500;
    line.retries = 0;
    return line;
}

const QByteArray kRead = QByteArray::fromHex("010300280002");

} // namespace

class tst_linertuwire : public QObject
{
    Q_OBJECT

private slots:
    void transactions_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("outcome");
        QTest::newRow("raw TCP") << "tcp" << false << int(RequestOutcome::Accepted);
        QTest::newRow("Modbus TCP") << "modbus-tcp" << false << int(RequestOutcome::Accepted);
        QTest::newRow("raw TCP, server closes") << "tcp" << true << int(RequestOutcome::LineGone);
    }
    void transactions()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, closes);
        QFETCH(int, outcome);
        const bool mbap = scheme == QLatin1String("modbus-tcp");
        LoopbackServer server([&](QByteArray& pending) {
            if (closes) {
                pending.clear();
                return LoopbackServer::Answer{{}, true};
            }
            if (mbap) {
                QList<Mbap::Adu> adus;
                Mbap::Reader reader;
                reader.Feed(pending, adus);
                if (adus.isEmpty())
                    return LoopbackServer::Answer{};
                pending.clear();
                return LoopbackServer::Answer{Mbap::Encode({adus[0].transaction, 1, kReplyBody.mid(1)})};
            }
            if (pending.size() < 8)
                return LoopbackServer::Answer{};
            pending.clear();
            return LoopbackServer::Answer{WithCRC(kReplyBody)};
        });
        auto wire = std::make_unique<LineRtuWire>(NewLineFor(scheme + QStringLiteral("://x:1")));
        QVERIFY(wire->Open(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(server.Port())).ok());
        RtuMaster master;
        QVERIFY(master.Attach(std::move(wire), Line()).ok());
        const RtuReply reply = master.Transact(QByteArray::fromHex("010300280002"));
        QCOMPARE(int(reply.outcome), outcome);
        if (reply.ok())
            QCOMPARE(reply.Registers(), (QList<uint16_t>{250, 251}));
        else
            QVERIFY(reply.hungUp);
    }

    // Moving to odd parity, then to another rate at odd parity (as a write of
    // the module's parity and then its rate does): each change reaches the port.
    void serialSettingsFollowTheModule()
    {
        PseudoTerminal pty;
        QVERIFY(!pty.path().isEmpty());
        RtuMaster master;
        RtuLine line = Line();
        line.device = pty.path();
        QCOMPARE(master.Open(line).kind, SerialErrorKind::None);
        QCOMPARE(master.Change(9600, QSerialPort::OddParity, QSerialPort::OneStop).kind, SerialErrorKind::None);
        QCOMPARE(master.Change(115200, QSerialPort::OddParity, QSerialPort::OneStop).kind, SerialErrorKind::None);
        QCOMPARE(master.Change(115200, QSerialPort::EvenParity, QSerialPort::TwoStop).kind, SerialErrorKind::None);
        QCOMPARE(master.Line().baud, 115200);
        // The port still carries a transaction at the new settings.
        QTimer::singleShot(20, [&] { pty.Write(WithCRC(kReplyBody)); });
        const RtuReply reply = master.Transact(kRead);
        QVERIFY2(reply.ok(), qPrintable(RtuOutcomeText(reply)));
        QCOMPARE(reply.Registers(), (QList<uint16_t>{250, 251}));
    }

    // A transaction waiting on the port: closing the port ends it (its caller
    // hears so, once); destroying the master ends it unheard. Either way a reply
    // arriving afterwards and the wait's time running out reach nothing.
    void transactionWaitingWhenThePortGoes_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("port closed") << false;
        QTest::newRow("master destroyed") << true;
    }
    void transactionWaitingWhenThePortGoes()
    {
        QFETCH(bool, destroy);
        PseudoTerminal pty;
        QVERIFY(!pty.path().isEmpty());
        auto master = std::make_unique<RtuMaster>();
        RtuLine line = Line();
        line.device = pty.path();
        line.timeoutMs = 100;
        QCOMPARE(master->Open(line).kind, SerialErrorKind::None);
        int calls = 0;
        std::optional<RtuReply> ended;
        master->Start(kRead, RtuPatience::Full, [&](const RtuReply& r) {
            ++calls;
            ended = r;
        });
        QTRY_COMPARE(pty.Received().size(), 8);
        QVERIFY(master->Busy());
        QCOMPARE(calls, 0);
        if (destroy) {
            master.reset();
        } else {
            master->Close();
            QCOMPARE(calls, 1);
            QCOMPARE(int(ended->outcome), int(RequestOutcome::PortClosed));
            QVERIFY(!master->Busy());
        }
        pty.Write(WithCRC(kReplyBody));
        QTest::qWait(250);
        QCOMPARE(calls, destroy ? 0 : 1);
        if (master) {
            // The master serves again once opened.
            QCOMPARE(master->Open(line).kind, SerialErrorKind::None);
            pty.Forget();
            QTimer::singleShot(20, [&] { pty.Write(WithCRC(kReplyBody)); });
            QVERIFY(master->Transact(kRead).ok());
        }
    }
};

QTEST_GUILESS_MAIN(tst_linertuwire)
#include "tst_linertuwire.moc"
