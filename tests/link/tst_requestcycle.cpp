// The request cycle without any widget: what it sends, what it accepts or
// refuses, and the monitor texts it reports, over a port in memory and a fake clock.
#include "CycleRecorder.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "RequestCycle.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

const QString kStart = QStringLiteral("log\r\n");

struct CycleFixture
{
    ManualClock clock;
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    MemorySerialBackend::Port& port = backend->AddPort(1);
    std::unique_ptr<RequestCycle> cycle;
    std::unique_ptr<CycleRecorder> seen;

    CycleFixture()
    {
        PComm::UseBackend(backend);
        cycle = std::make_unique<RequestCycle>(clock.MakeSeams(&prompt));
        seen = std::make_unique<CycleRecorder>(*cycle, kStart);
        cycle->SetAllowMonitor(true);
        cycle->CreatePortObject();
    }
    ~CycleFixture()
    {
        seen.reset();
        cycle.reset();
        PComm::UseBackend(nullptr);
    }
    void Open() { QCOMPARE(cycle->oComm()->OpenComm(1, 9600, 0, 0), 0); }
    // Bytes arrive now; returns after the port object reported them and the settle delay ran.
    void Arrive(const QByteArray& bytes, int settleMs = 300 + 200)
    {
        port.Feed(bytes);
        clock.Advance(settleMs);
    }
};

} // namespace

class tst_requestcycle : public QObject
{
    Q_OBJECT
private slots:
    void sentFrameIsLogged()
    {
        CycleFixture f;
        f.Open();
        f.cycle->SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(f.port.written, hex("0103002800010402"));
        QCOMPARE(f.seen->log, kStart + QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02\r\n"));
        QVERIFY(f.prompt.messages.isEmpty());
    }

    // A button's bytes go out and are logged exactly as the same request given as text.
    void requestBytesGoTheWayOfTheText()
    {
        CycleFixture f;
        f.Open();
        f.cycle->SendRequest(hex("010300280001"));
        QCOMPARE(f.port.written, hex("0103002800010402"));
        QCOMPARE(f.seen->log, kStart + QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02\r\n"));
        f.cycle->SendRequest(QByteArray()); // no request: nothing more goes out
        QCOMPARE(f.port.written, hex("0103002800010402"));
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void lowerCaseTextIsSentAndLoggedUpperCase()
    {
        CycleFixture f;
        f.Open();
        f.cycle->SendCommand(QStringLiteral("01 03 00 3c 00 02"));
        QCOMPARE(f.port.written, hex("0103003C00020407"));
        QVERIFY(f.seen->log.endsWith(QStringLiteral("01 03 00 3C 00 02 04 07\r\n")));
    }

    void closedPortShowsMessageAndSendsNothing()
    {
        CycleFixture f;
        f.cycle->SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(f.prompt.messages.size(), 1);
        QCOMPARE(f.prompt.messages[0].text, QStringLiteral("串口未打开!"));
        QCOMPARE(f.prompt.messages[0].title, QStringLiteral("温度测试仪数据读"));
        QCOMPARE(f.prompt.messages[0].icon, PromptIcon::Information);
        QCOMPARE(f.seen->log, kStart);
        QVERIFY(f.backend->AllWritten().isEmpty());
    }

    void textThatDoesNotConvertDoesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("not hex") << QStringLiteral("01 03 0x");
        QTest::newRow("double space") << QStringLiteral("01  03");
    }
    void textThatDoesNotConvertDoesNothing()
    {
        QFETCH(QString, text);
        CycleFixture f;
        f.Open();
        f.cycle->SendCommand(text);
        QVERIFY(f.backend->AllWritten().isEmpty());
        QCOMPARE(f.seen->log, kStart);
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void monitorOffSendsWithoutLogging()
    {
        CycleFixture f;
        f.Open();
        f.cycle->SetAllowMonitor(false);
        f.cycle->SendCommand(QStringLiteral("01 03 00 28 00 01"));
        f.cycle->SetPendingCmd(2);
        f.Arrive(hex("01030200FD79C5"));
        QCOMPARE(f.port.written.size(), 8);
        QCOMPARE(f.seen->sent, QList<QByteArray>{hex("0103002800010402")});
        QCOMPARE(f.seen->decoded.size(), 1);
        QCOMPARE(f.seen->log, kStart);
    }

    void replyAcceptance_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("good reply") << hex("01030200FD79C5") << true;
        QTest::newRow("exception reply") << WithCRC(hex("018302")) << true;
        QTest::newRow("wrong CRC") << hex("01030200FD79C4") << false;
        QTest::newRow("two bytes") << hex("0102") << false;
        QTest::newRow("one byte") << hex("01") << false;
    }
    void replyAcceptance()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        CycleFixture f;
        f.Open();
        f.cycle->SetPendingCmd(2);
        f.Arrive(reply);
        QCOMPARE(f.seen->decoded.size(), accepted ? 1 : 0);
        QCOMPARE(f.seen->dropped, accepted ? QList<QByteArray>{} : QList<QByteArray>{reply});
        const QString logged = QStringLiteral("接收: \r\n") + GetHEXString(reply) + QStringLiteral("\r\n");
        QCOMPARE(f.seen->log, accepted ? kStart + logged : kStart);
        QVERIFY(f.prompt.messages.isEmpty());
        if (accepted) {
            QCOMPARE(f.seen->decoded[0].code, 2);
            QCOMPARE(f.seen->decoded[0].reply, reply);
        }
        QCOMPARE(f.cycle->oComm()->DataLen(), 0);
    }

    void replyIsTakenAfterTheSettleDelay()
    {
        CycleFixture f;
        f.Open();
        f.cycle->SetPendingCmd(2);
        f.port.Feed(hex("01030200FD79C5"));
        f.clock.Advance(50); // read
        f.clock.Advance(100);
        QVERIFY(!f.cycle->Timer1()->isActive());
        f.clock.Advance(50); // frame reported at t=200
        QVERIFY(f.cycle->Timer1()->isActive());
        f.clock.Advance(299);
        QVERIFY(f.seen->decoded.isEmpty());
        f.clock.Advance(1);
        QCOMPARE(f.seen->decoded.size(), 1);
        QVERIFY(!f.cycle->Timer1()->isActive());
    }

    void framesWithin300msAreTestedAsOne()
    {
        CycleFixture f;
        f.Open();
        f.cycle->SetPendingCmd(6);
        // Halves of one frame, reported as two frames 250 ms apart: taken together, valid.
        f.port.Feed(hex("01030409C4"));
        f.clock.Advance(250);
        f.port.Feed(hex("F800FB92"));
        f.clock.Advance(600);
        QCOMPARE(f.seen->decoded.size(), 1);
        QCOMPARE(f.seen->decoded[0].reply, hex("01030409C4F800FB92"));

        // Two whole frames close together fail the CRC as one and are dropped.
        f.port.Feed(hex("01030200FD79C5"));
        f.clock.Advance(250);
        f.port.Feed(hex("01030200FD79C5"));
        f.clock.Advance(600);
        QCOMPARE(f.seen->decoded.size(), 1);
    }

    void eachPieceReadIsReportedWithItsPollTick()
    {
        CycleFixture f;
        f.Open();
        QList<std::pair<QByteArray, uint32_t>> pieces;
        QObject::connect(f.cycle.get(), &RequestCycle::BytesArrived, f.cycle.get(),
                         [&](const QByteArray& bytes, uint32_t tick) {
                             pieces.append({bytes, tick});
                         });
        const uint32_t start = f.clock.Now();
        f.port.Feed(hex("010304"));
        f.clock.Advance(60); // the poll at +50 reads it
        f.port.Feed(hex("09C4F800FB92"));
        f.clock.Advance(50); // the poll at +100
        // Also while the auto-search holds the line: the monitor sees what the search reads.
        f.cycle->SetPendingCmd(-1);
        f.port.Feed(hex("AA"));
        f.clock.Advance(50);
        const QList<std::pair<QByteArray, uint32_t>> expected{
            {hex("010304"), start + 50}, {hex("09C4F800FB92"), start + 100}, {hex("AA"), start + 150}};
        QCOMPARE(pieces, expected);
    }

    void framesAreIgnoredDuringAutoSearch()
    {
        CycleFixture f;
        f.Open();
        f.cycle->SetPendingCmd(-1);
        f.Arrive(hex("01030200FD79C5"), 1000);
        QVERIFY(f.seen->decoded.isEmpty());
        QCOMPARE(f.seen->log, kStart);
        QCOMPARE(f.cycle->oComm()->DataLen(), 7); // left for the search engine
        f.cycle->Timer1()->start();
        f.clock.Advance(300);
        QVERIFY(!f.cycle->Timer1()->isActive());
        QCOMPARE(f.cycle->oComm()->DataLen(), 7);
    }

    void frameWithoutRequestIsLoggedUnderCodeZero()
    {
        CycleFixture f;
        f.Open();
        f.Arrive(hex("01030200FD79C5"));
        QCOMPARE(f.seen->decoded.size(), 1);
        QCOMPARE(f.seen->decoded[0].code, 0);
        QVERIFY(f.seen->log.endsWith(QStringLiteral("接收: \r\n01 03 02 00 FD 79 C5\r\n")));
    }

    // The decode step runs before the "接收: " entry, so the log follows what the fields show.
    void replyIsDecodedBeforeItIsLogged()
    {
        CycleFixture f;
        f.Open();
        f.cycle->SetPendingCmd(2);
        QStringList order;
        QObject::connect(f.cycle.get(), &RequestCycle::ReplyAccepted, f.cycle.get(),
                         [&] { order << QStringLiteral("decode"); });
        QObject::connect(f.cycle.get(), &RequestCycle::MonitorLine, f.cycle.get(),
                         [&] { order << QStringLiteral("log"); });
        f.Arrive(hex("01030200FD79C5"));
        QCOMPARE(order, (QStringList{QStringLiteral("decode"), QStringLiteral("log")}));
        QCOMPARE(f.cycle->ReplyBytes(), hex("01030200FD79C5"));
    }

    // The borrower of Timer1 hears each tick after the cycle's own handler has
    // stopped the timer, though it connected first: its restart is what stays.
    void aBorrowerOfTheSettleTimerHasTheLastWord()
    {
        CycleFixture f;
        ITimer* lent = f.cycle->LentTimer1();
        QObject borrower;
        QList<bool> activeWhenHeard;
        QObject::connect(lent, &ITimer::Timer, &borrower, [&] {
            activeWhenHeard << lent->isActive();
            lent->setInterval(10);
            lent->start();
        });
        f.cycle->SetPendingCmd(-1);
        lent->start();
        f.clock.Advance(300);
        QCOMPARE(activeWhenHeard, QList<bool>{false});
        QVERIFY(f.cycle->Timer1()->isActive());
        QCOMPARE(f.cycle->Timer1()->interval(), 10);
        f.clock.Advance(10);
        QCOMPARE(activeWhenHeard.size(), 2);
    }

    // Only a tool's request of which nothing has come back is given up; given up,
    // the line stays held until a poll has read nothing for the listen-out.
    void givingUpAReply_data()
    {
        QTest::addColumn<bool>("tools");
        QTest::addColumn<QByteArray>("before"); // bytes that came before the give-up was asked
        QTest::addColumn<QByteArray>("within"); // bytes that come after it, before the next poll
        QTest::addColumn<bool>("givenUp");
        QTest::addColumn<bool>("listensOut");
        QTest::newRow("a tool's, silent") << true << QByteArray() << QByteArray() << true << true;
        QTest::newRow("a button's") << false << QByteArray() << QByteArray() << false << false;
        QTest::newRow("a tool's, a byte came") << true << hex("01") << QByteArray() << false << false;
        QTest::newRow("a tool's, a byte by the next poll") << true << QByteArray() << hex("01") << true << false;
    }
    void givingUpAReply()
    {
        QFETCH(bool, tools);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, within);
        QFETCH(bool, givenUp);
        QFETCH(bool, listensOut);
        CycleFixture f;
        f.Open();
        if (tools)
            f.cycle->SendToolRequest(9100, QByteArray::fromHex("01 03 00 28 00 01"));
        else
            f.cycle->SendCommand(QStringLiteral("01 03 00 28 00 01"));
        if (!before.isEmpty())
            f.port.Feed(before);
        f.clock.Advance(51); // a poll has read what came
        QCOMPARE(f.cycle->GiveUpToolReply(40), givenUp);
        if (!within.isEmpty())
            f.port.Feed(within);
        f.clock.Advance(50);
        QCOMPARE(f.cycle->ListeningOut(), listensOut);
        QVERIFY(f.cycle->ReplyAwaited());
        if (!listensOut)
            return;
        QSignalSpy overdue(f.cycle.get(), &RequestCycle::ReplyOverdue);
        QVERIFY(f.clock.AdvanceUntil([&] { return !f.cycle->ReplyAwaited(); }, 1000));
        QCOMPARE(overdue.size(), 1);
        QVERIFY(f.seen->decoded.isEmpty());
    }

    // A reply that comes while the line listens out is taken to its end and
    // dropped: neither decoded nor logged, nor counted as a damaged frame.
    void aLateReplyIsDropped()
    {
        CycleFixture f;
        f.Open();
        QSignalSpy late(f.cycle.get(), &RequestCycle::LateReplyDropped);
        f.cycle->SendToolRequest(9100, QByteArray::fromHex("01 03 00 28 00 01"));
        f.clock.Advance(51);
        QVERIFY(f.cycle->GiveUpToolReply(40));
        QVERIFY(f.clock.AdvanceUntil([&] { return f.cycle->ListeningOut(); }, 100));
        f.port.Feed(hex("01030200FD79C5"));
        QVERIFY(f.clock.AdvanceUntil([&] { return !f.cycle->ReplyAwaited(); }, 2000));
        QCOMPARE(late.size(), 1);
        QCOMPARE(late[0][0].toByteArray(), hex("01030200FD79C5"));
        QVERIFY(f.seen->decoded.isEmpty());
        QVERIFY(f.seen->dropped.isEmpty());
        QVERIFY(!f.seen->log.contains(QStringLiteral("接收")));
    }

    // On a line that echoes, a copy of the request is no reply's start: a tool's
    // reply is given up all the same, and the echo, still waiting in the port
    // object, is dropped with it, never taken for the reply to the next request.
    void anEchoAloneIsGivenUpWithItsRequest()
    {
        CycleFixture f;
        f.Open();
        QSignalSpy overdue(f.cycle.get(), &RequestCycle::ReplyOverdue);
        f.cycle->SendToolRequest(9100, QByteArray::fromHex("01 03 00 28 00 01"));
        f.port.Feed(hex("0103002800010402")); // its echo
        f.clock.Advance(51);
        QVERIFY(f.cycle->GiveUpToolReply(40));
        QVERIFY(f.clock.AdvanceUntil([&] { return !f.cycle->ReplyAwaited(); }, 1000));
        QCOMPARE(overdue.size(), 1);
        const QByteArray reply = WithCRC(hex("02030204D2"));
        f.cycle->SendToolRequest(9100, QByteArray::fromHex("02 03 00 28 00 01"));
        f.port.Feed(reply);
        QVERIFY(f.clock.AdvanceUntil([&] { return !f.seen->decoded.isEmpty(); }, 2000));
        QCOMPARE(f.seen->decoded.size(), 1);
        QCOMPARE(f.seen->decoded[0].reply, reply);
        QVERIFY(f.seen->dropped.isEmpty());
    }
};

QTEST_MAIN(tst_requestcycle)
#include "tst_requestcycle.moc"
