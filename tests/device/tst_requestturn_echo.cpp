// A tool's turn on a line whose adapter echoes the request before the reply: the
// main window's cycle takes the echo off what it read and hands the reply over,
// a copy of the request alone is no reply (a single write's one copy only where
// the line is known to echo), and a turn made while another sender's reply is
// awaited hears when it ends.

#include "CycleRequestLine.h"
#include "FakeRequestLine.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "RecordingPrompt.h"
#include "RequestCycle.h"
#include "RequestEcho.h"
#include "RequestTurn.h"
#include "RtuFrame.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(RequestOutcome)

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
const QByteArray kRead = WithCRC(Hex("0703002800 01"));       // station 7, one register
const QByteArray kReadReply = WithCRC(Hex("070302 04D2"));    // 1234
const QByteArray kWrite = WithCRC(Hex("070601F4 0028"));      // a single write
const QByteArray kOtherWrite = WithCRC(Hex("070601F4 0029")); // another value

// The serial layer in memory for as long as the fixture lives.
struct BackendInUse
{
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    BackendInUse() { PComm::UseBackend(backend); }
    ~BackendInUse() { PComm::UseBackend(nullptr); }
};

// A turn through the main window's cycle on a port in memory, on a fake clock.
struct Fixture
{
    ManualClock clock{1000};
    RecordingPrompt prompt;
    BackendInUse serial;
    MemorySerialBackend::Port& port = serial.backend->AddPort(1);
    RequestCycle cycle{clock.MakeSeams(&prompt)};
    CycleRequestLine line{cycle};
    std::unique_ptr<RequestTurn> turn;
    QList<TurnResult> results;

    Fixture()
    {
        cycle.CreatePortObject();
        [&] { QCOMPARE(cycle.oComm()->OpenComm(1, 9600, 0, 0), 0); }();
        turn = std::make_unique<RequestTurn>(line, clock.MakeSeams(nullptr));
        QObject::connect(turn.get(), &RequestTurn::Finished, turn.get(), [this](const TurnResult& r) { results << r; });
    }
    // What the line has shown of its echo before: a button's read answered with
    // its echo before the reply (1) or the reply alone (0); -1 nothing.
    void Teach(int echoes)
    {
        if (echoes < 0)
            return;
        cycle.SetPendingCmd(2);
        cycle.SendCommand(GetHEXString(kRead.left(kRead.size() - 2)));
        port.Feed(echoes == 1 ? kRead + kReadReply : kReadReply);
        [&] { QVERIFY(clock.AdvanceUntil([&] { return !cycle.ReplyAwaited(); }, 5000)); }();
        clock.Advance(1);
    }
    void Take(const QByteArray& frame, std::optional<EarlyEnd> early = std::nullopt)
    {
        RequestPlan plan;
        plan.pendingCmd = 9100;
        plan.request = frame.left(frame.size() - 2);
        turn->Take(plan, early);
    }
    // What comes back for the request, as the adapter hands it over; the clock
    // runs until the turn has ended.
    void Back(const QByteArray& bytes)
    {
        const qsizetype before = results.size();
        port.Feed(bytes);
        clock.AdvanceUntil([&] { return results.size() > before; }, 5000);
    }
};

} // namespace

class tst_requestturn_echo : public QObject
{
    Q_OBJECT
private slots:
    void echoBytes_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("beyond");
        QTest::addColumn<bool>("mayBeEcho");
        QTest::addColumn<bool>("begun");
        QTest::newRow("nothing") << QByteArray() << 0 << false << false;
        QTest::newRow("an echo's start") << kRead.left(3) << 3 << true << false;
        QTest::newRow("the echo whole") << kRead << 0 << false << false;
        QTest::newRow("echo and a byte") << kRead + kReadReply.left(1) << 1 << false << true;
        QTest::newRow("a reply alone") << kReadReply << 7 << false << true;
        QTest::newRow("a reply's first byte") << kReadReply.left(1) << 1 << true << false;
        QTest::newRow("another station's") << Hex("08") << 1 << false << true;
    }
    void echoBytes()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, beyond);
        QFETCH(bool, mayBeEcho);
        QFETCH(bool, begun);
        QCOMPARE(BytesBeyondEcho(kRead, received), beyond);
        QCOMPARE(MayBeEcho(kRead, received), mayBeEcho);
        QCOMPARE(ReplyBegun(kRead, received), begun);
    }

    void splitEcho_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("lineEchoes"); // -1 not known, 0 no, 1 yes
        QTest::addColumn<bool>("echoed");
        QTest::addColumn<QByteArray>("reply"); // empty: none
        // clang-format off
        QTest::newRow("read, reply alone")    << kRead  << kReadReply          << -1 << false << kReadReply;
        QTest::newRow("read, echo and reply") << kRead  << kRead + kReadReply  <<  1 << true  << kReadReply;
        QTest::newRow("read, echo alone")     << kRead  << kRead               << -1 << true  << QByteArray();
        QTest::newRow("write, two copies")    << kWrite << kWrite + kWrite     << -1 << true  << kWrite;
        QTest::newRow("write, echo, other")   << kWrite << kWrite + kOtherWrite << -1 << true  << kOtherWrite;
        QTest::newRow("write, one, unknown")  << kWrite << kWrite              << -1 << false << kWrite;
        QTest::newRow("write, one, no echo")  << kWrite << kWrite              <<  0 << false << kWrite;
        QTest::newRow("write, one, echoes")   << kWrite << kWrite              <<  1 << true  << QByteArray();
        // clang-format on
    }
    void splitEcho()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, frame);
        QFETCH(int, lineEchoes);
        QFETCH(bool, echoed);
        QFETCH(QByteArray, reply);
        const std::optional<bool> known = lineEchoes < 0 ? std::nullopt : std::optional<bool>(lineEchoes == 1);
        const EchoedFrame split = SplitEcho(request, frame, known);
        QCOMPARE(split.echoed, echoed);
        QCOMPARE(split.reply, reply.isEmpty() ? std::nullopt : std::optional<QByteArray>(reply));
    }

    // What the turn reports for what the line took, and what it learns of the line.
    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("back");
        QTest::addColumn<int>("knownBefore"); // -1 not known, 0 no, 1 yes
        QTest::addColumn<RequestOutcome>("outcome");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("knownAfter");
        using O = RequestOutcome;
        // clang-format off
        QTest::newRow("read, reply")            << kRead  << kReadReply                  << -1 << O::Accepted << kReadReply << 0;
        QTest::newRow("read, echo and reply")   << kRead  << kRead + kReadReply          << -1 << O::Accepted << kReadReply << 1;
        QTest::newRow("read, echo, cut reply")  << kRead  << kRead + kReadReply.left(5)  << -1 << O::Dropped  << QByteArray() << -1;
        QTest::newRow("read, echo alone")       << kRead  << kRead                       << -1 << O::NoReply  << QByteArray() << 1;
        QTest::newRow("read, damaged")          << kRead  << Hex("0703020102")           << -1 << O::Dropped  << QByteArray() << -1;
        QTest::newRow("read, echo, refusal")    << kRead  << kRead + ExceptionReply(7, 3, 2) << -1 << O::Accepted << ExceptionReply(7, 3, 2) << 1;
        QTest::newRow("write, two copies")      << kWrite << kWrite + kWrite             << -1 << O::Accepted << kWrite << 1;
        QTest::newRow("write, one, unknown")    << kWrite << kWrite                      << -1 << O::Accepted << kWrite << -1;
        QTest::newRow("write, one, no echo")    << kWrite << kWrite                      <<  0 << O::Accepted << kWrite << 0;
        QTest::newRow("write, one, echoes")     << kWrite << kWrite                      <<  1 << O::NoReply  << QByteArray() << 1;
        // clang-format on
    }
    void outcomes()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, back);
        QFETCH(int, knownBefore);
        QFETCH(RequestOutcome, outcome);
        QFETCH(QByteArray, reply);
        QFETCH(int, knownAfter);
        Fixture f;
        f.Teach(knownBefore);
        f.Take(request);
        f.Back(back);
        QCOMPARE(f.results.size(), 1);
        QCOMPARE(f.results[0].outcome, outcome);
        QCOMPARE(f.results[0].reply, reply);
        if (outcome == RequestOutcome::Accepted)
            QCOMPARE(f.results[0].code, 9100);
        const std::optional<bool> after = f.line.LineEchoes();
        QCOMPARE(after ? (*after ? 1 : 0) : -1, knownAfter);
    }

    // The early end counts only bytes beyond the echo: an echo in time does not
    // keep the turn waiting whole, a reply's byte after it does.
    void earlyEndLooksPastTheEcho_data()
    {
        QTest::addColumn<QByteArray>("inTime");
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("nothing") << QByteArray() << true;
        QTest::newRow("the echo") << kRead << true;
        QTest::newRow("the echo in two pieces") << kRead << true;
        QTest::newRow("echo and a reply's byte") << kRead + kReadReply.left(1) << false;
        QTest::newRow("a reply's bytes") << kReadReply.left(3) << false;
    }
    void earlyEndLooksPastTheEcho()
    {
        QFETCH(QByteArray, inTime);
        QFETCH(bool, givenUp);
        struct GiveUpLine final : public RequestLine
        {
            bool awaiting = false;
            int giveUps = 0;
            bool PortOpen() const override { return true; }
            bool SearchRunning() const override { return false; }
            bool ReplyAwaited() const override { return awaiting; }
            void Send(int32_t, const QByteArray& requestWithoutCrc) override
            {
                awaiting = true;
                emit FrameSent(WithCRC(requestWithoutCrc));
            }
            bool GiveUpReply(int) override { return ++giveUps > 0; }
        };
        ManualClock clock{1000};
        GiveUpLine line;
        RequestTurn turn(line, clock.MakeSeams(nullptr));
        RequestPlan plan;
        plan.pendingCmd = 9100;
        plan.request = kRead.left(6);
        turn.Take(plan, EarlyEnd{40, 40});
        clock.Advance(10);
        if (QTest::currentDataTag() == QByteArrayLiteral("the echo in two pieces")) {
            emit line.BytesArrived(inTime.left(3), clock.Now());
            emit line.BytesArrived(inTime.mid(3), clock.Now());
        } else if (!inTime.isEmpty()) {
            emit line.BytesArrived(inTime, clock.Now());
        }
        clock.Advance(40);
        QCOMPARE(line.giveUps, givenUp ? 1 : 0);
    }

    // A tool window opened while a button's reply is awaited: its turn waits for
    // that reply and hears the line go free.
    void aTurnMadeWhileAReplyIsAwaitedHearsTheLineGoFree()
    {
        ManualClock clock{1000};
        FakeRequestLine line{clock.NewTimer()};
        line.PressButton(2, QStringLiteral("07 03 00 28 00 01"));
        RequestTurn turn(line, clock.MakeSeams(nullptr));
        QSignalSpy free(&turn, &RequestTurn::LineFree);
        QVERIFY(turn.Busy());
        line.Reply("070302 04D2");
        clock.Advance(1);
        QCOMPARE(free.size(), 1);
        QVERIFY(!turn.Busy());
    }

    // A plan without a request puts nothing on the line, and the turn does not
    // wait for a reply that cannot come: it ends at once, as on the master.
    void aPlanWithoutARequestEndsAtOnce()
    {
        Fixture f;
        RequestPlan plan;
        plan.pendingCmd = 9100;
        f.turn->Take(plan);
        f.clock.Advance(1);
        QCOMPARE(f.results.size(), 1);
        QCOMPARE(f.results[0].outcome, RequestOutcome::NoReply);
        QVERIFY(f.port.written.isEmpty());
        QVERIFY(!f.cycle.ReplyAwaited());
    }
};

QTEST_GUILESS_MAIN(tst_requestturn_echo)
#include "tst_requestturn_echo.moc"
