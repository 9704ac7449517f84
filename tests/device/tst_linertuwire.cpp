// The command line's RTU master over network lines: a device server in raw
// mode and a Modbus TCP gateway on 127.0.0.1 answer its transactions; a server
// that closes mid-read is the line gone, never a missing reply.

#include "DeviceLine.h"
#include "LineRtuWire.h"
#include "LoopbackServer.h"
#include "Mbap.h"
#include "Module1.h"
#include "NetworkLines.h"
#include "RtuMaster.h"

#include <QTest>

namespace {

const QByteArray kReplyBody = QByteArray::fromHex("01030400fa00fb");

RtuLine Line()
{
    RtuLine line;
    line.timeoutMs = 500;
    line.retries = 0;
    return line;
}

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
};

QTEST_GUILESS_MAIN(tst_linertuwire)
#include "tst_linertuwire.moc"
