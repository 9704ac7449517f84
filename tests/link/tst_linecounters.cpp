// The line counters and the no-reply wait, on the fake clock.
#include "LineCounters.h"
#include "ManualClock.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Eight bytes, the request length that the wait tables below count with.
const QByteArray kRequest = QByteArray::fromHex("010300000001840a");
const QByteArray kReply = QByteArray::fromHex("01030209c4bf87");
// Function 03 comes back as 83: the high bit marks a Modbus exception, and the counters tell it
// from a normal reply by the frame's bytes.
const QByteArray kException = QByteArray::fromHex("018302c0f1");

// Members are built in the order they are declared: the clock must exist before it hands out the
// timer, and the counters before the spies connect to them. Reordering them would use objects not
// yet built.
struct Fixture
{
    ManualClock clock;
    LineCounters counters{clock.NewTimer()};
    QSignalSpy noReply{&counters, &LineCounters::NoReply};
    QSignalSpy answered{&counters, &LineCounters::Answered};
};

} // namespace

// Lets a whole LineCounts be a table column. The macro has to stand outside the unnamed namespace
// and the class.
Q_DECLARE_METATYPE(LineCounts)

class tst_linecounters : public QObject
{
    Q_OBJECT
private slots:
    void waitScalesWithRateAndIsAtLeastASecond_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("requestBytes");
        QTest::addColumn<int>("waitMs");
        // 500 ms of the request cycle's own delays plus (request + 64) characters of 11 bits.
        QTest::newRow("9600: the floor") << 9600 << 8 << 1000;
        QTest::newRow("115200: the floor") << 115200 << 8 << 1000;
        // (8 + 64) * 11 = 792 bits, which take 660 ms at 1200 baud. At 9600 they take 82.5 ms, and
        // 582.5 is below the floor of 1000.
        QTest::newRow("1200") << 1200 << 8 << 500 + 660;
        QTest::newRow("600") << 600 << 8 << 500 + 1320;
        QTest::newRow("300") << 300 << 8 << 500 + 2640;
        // (41 + 64) * 11 = 1155 bits, or 3850 ms at 300 baud: a longer request lengthens the wait.
        QTest::newRow("300, a long write") << 300 << 41 << 500 + 3850;
        // A rate of 0 must give the floor and not a division by zero.
        QTest::newRow("no rate") << 0 << 8 << 1000;
    }
    void waitScalesWithRateAndIsAtLeastASecond()
    {
        QFETCH(int, rate);
        QFETCH(int, requestBytes);
        QFETCH(int, waitMs);
        QCOMPARE(LineCounters::ReplyWaitMs(rate, requestBytes), waitMs);
    }

    void countsEachKindOfFrame()
    {
        Fixture f;
        f.counters.Opened(9600);
        f.counters.FrameSent(kRequest);
        f.clock.Advance(480);
        f.counters.ReplyAccepted(2, kReply);
        f.counters.FrameSent(kRequest);
        f.clock.Advance(480);
        f.counters.FrameDropped(QByteArray::fromHex("01"));
        // The dropped byte did not end the second request's wait, so this exception still answers
        // it. It counts both as a reply and as an exception.
        f.counters.ReplyAccepted(2, kException);
        QCOMPARE(f.counters.Counts(), (LineCounts{2, 2, 1, 1, 0}));
        QCOMPARE(f.noReply.count(), 0);
    }

    void noReplyAfterTheWaitNotBefore()
    {
        Fixture f;
        f.counters.Opened(300);
        f.counters.FrameSent(kRequest);
        // At 300 baud the wait for 8 bytes is 500 + 2640 = 3140 ms, so this stops one millisecond
        // short.
        f.clock.Advance(3139);
        QCOMPARE(f.noReply.count(), 0);
        QVERIFY(f.counters.AwaitingReply());
        f.clock.Advance(1);
        QCOMPARE(f.noReply.count(), 1);
        QCOMPARE(f.counters.Counts().noReply, 1);
        // Counted once: the wait is over.
        f.clock.Advance(10000);
        QCOMPARE(f.counters.Counts().noReply, 1);
    }

    void garbageIsNoReply()
    {
        Fixture f;
        f.counters.Opened(9600);
        f.counters.FrameSent(kRequest);
        f.clock.Advance(500);
        // Dropped bytes neither end the wait nor start it again: it still runs out 1000 ms after
        // the request, half of it before the garbage and half after.
        f.counters.FrameDropped(QByteArray::fromHex("fe00ff"));
        f.clock.Advance(500);
        QCOMPARE(f.counters.Counts(), (LineCounts{1, 0, 1, 0, 1}));
        QCOMPARE(f.noReply.count(), 1);
    }

    void aReplyAfterSilenceSaysTheLineAnswersAgain()
    {
        Fixture f;
        f.counters.Opened(9600);
        f.counters.FrameSent(kRequest);
        f.clock.Advance(1000);
        f.counters.FrameSent(kRequest);
        f.clock.Advance(400);
        f.counters.ReplyAccepted(2, kReply);
        QCOMPARE(f.answered.count(), 1);
        f.counters.FrameSent(kRequest);
        f.counters.ReplyAccepted(2, kReply);
        // Answered marks the change from silence to replies, so a second reply in a row does not
        // raise it again.
        QCOMPARE(f.answered.count(), 1);
    }

    void aNewRequestTakesTheWaitOver()
    {
        Fixture f;
        f.counters.Opened(9600);
        f.counters.FrameSent(kRequest);
        f.clock.Advance(900);
        f.counters.FrameSent(kRequest); // the operator clicked again: the first request got no reply
        // The count of missing replies goes up at once, while the NoReply signal stays quiet: the
        // count is per request, the signal only for a wait that ran out.
        QCOMPARE(f.counters.Counts(), (LineCounts{2, 0, 0, 0, 1}));
        f.clock.Advance(900);
        // The hint waits for the new request's own wait.
        QCOMPARE(f.noReply.count(), 0);
        // 1800 ms have passed since the first request but only 900 since the second, so these last
        // 100 complete the second wait.
        f.clock.Advance(100);
        QCOMPARE(f.noReply.count(), 1);
        QCOMPARE(f.counters.Counts(), (LineCounts{2, 0, 0, 0, 2}));
    }

    void everyRequestHasItsReplyOrCountsAsNoReply_data()
    {
        // Each step: 's' a request goes out, 'a' a reply is accepted, 'd' bytes are
        // dropped, 'w' the wait passes (1000 ms at 9600), 'r' the counters are reset.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<LineCounts>("counts");
        QTest::newRow("answered") << "sasa" << LineCounts{2, 2, 0, 0, 0};
        QTest::newRow("silent") << "sw" << LineCounts{1, 0, 0, 0, 1};
        QTest::newRow("replaced, then answered") << "ssa" << LineCounts{2, 1, 0, 0, 1};
        // The second request replaces the first, which counts as one missing reply. The dropped
        // bytes answer nothing, so the second wait runs out and makes two.
        QTest::newRow("two replies in one, dropped") << "ssdw" << LineCounts{2, 0, 1, 0, 2};
        QTest::newRow("dropped, then the next request") << "sdsa" << LineCounts{2, 1, 1, 0, 1};
        // The request was already counted as unanswered, and the late reply is counted as well
        // without taking that back, so the two can add up to more than the requests sent.
        QTest::newRow("a late reply after the wait") << "swa" << LineCounts{1, 1, 0, 0, 1};
        // The reset also stops the running wait; otherwise the 'w' would leave a missing reply
        // with no request behind it.
        QTest::newRow("reset while waiting") << "srw" << LineCounts{};
    }
    void everyRequestHasItsReplyOrCountsAsNoReply()
    {
        QFETCH(QString, steps);
        QFETCH(LineCounts, counts);
        Fixture f;
        f.counters.Opened(9600);
        for (const QChar step : steps) {
            switch (step.toLatin1()) {
            case 's': f.counters.FrameSent(kRequest); break;
            case 'a': f.counters.ReplyAccepted(2, kReply); break;
            case 'd': f.counters.FrameDropped(QByteArray::fromHex("0103")); break;
            case 'w': f.clock.Advance(1000); break;
            case 'r': f.counters.Reset(); break;
            }
            // Keeps the steps apart in time. Rows without a 'w' have at most four steps, 40 ms in
            // all, so no wait runs out in them unasked.
            f.clock.Advance(10);
        }
        QCOMPARE(f.counters.Counts(), counts);
    }

    void theHintClearsWithTheFirstReplyAfterAReset()
    {
        Fixture f;
        f.counters.Opened(9600);
        f.counters.FrameSent(kRequest);
        f.clock.Advance(1000);
        QCOMPARE(f.noReply.count(), 1);
        // Reset clears the numbers but not the memory that NoReply was raised. Without that memory
        // the next reply would not raise Answered and the hint would stay.
        f.counters.Reset(); // the operator clicks the counters while the hint shows
        f.counters.FrameSent(kRequest);
        f.clock.Advance(400);
        f.counters.ReplyAccepted(2, kReply);
        QCOMPARE(f.answered.count(), 1);
    }

    void theWaitFollowsTheCycleDelays_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("settleMs");
        QTest::addColumn<int>("frameGapMs");
        QTest::addColumn<int>("waitMs");
        // Twice the report delay (poll + gap + poll + settle), or the report delay plus the wire time.
        QTest::newRow("9600, the usual delays") << 9600 << 300 << 100 << 1000;
        // The report delay is 50 + 100 + 50 + 10 = 210 ms, and twice that is 420. The wire time
        // gives only 210 + 82.5, so the larger value wins.
        QTest::newRow("a search left a 10 ms settle") << 9600 << 10 << 100 << 420;
        QTest::newRow("a longer frame gap") << 9600 << 300 << 400 << 1600;
        QTest::newRow("1200, the wire's time") << 1200 << 300 << 100 << 500 + 660;
        QTest::newRow("1200, a short settle") << 1200 << 10 << 100 << 210 + 660;
    }
    void theWaitFollowsTheCycleDelays()
    {
        QFETCH(int, rate);
        QFETCH(int, settleMs);
        QFETCH(int, frameGapMs);
        QFETCH(int, waitMs);
        QCOMPARE(LineCounters::ReplyWaitMs(rate, 8, {50, frameGapMs, settleMs}), waitMs);
        // The counters use the wait they are given.
        Fixture f;
        // The lambda refers to locals declared before the fixture, so they outlive the counters
        // that call it. It must be set before FrameSent starts a wait.
        f.counters.SetReplyWait([&](qsizetype bytes) { return LineCounters::ReplyWaitMs(rate, bytes, {50, frameGapMs, settleMs}); });
        f.counters.Opened(rate);
        f.counters.FrameSent(kRequest);
        f.clock.Advance(waitMs - 1);
        QCOMPARE(f.noReply.count(), 0);
        f.clock.Advance(1);
        QCOMPARE(f.noReply.count(), 1);
    }

    void openResetAndCloseStartAfresh()
    {
        Fixture f;
        f.counters.Opened(9600);
        f.counters.FrameSent(kRequest);
        // Closing ends the wait but keeps the numbers readable; it is the next Opened that sets
        // them to zero.
        f.counters.Closed();
        f.clock.Advance(5000);
        QCOMPARE(f.noReply.count(), 0);
        QCOMPARE(f.counters.Counts().sent, 1);
        f.counters.Opened(19200);
        QCOMPARE(f.counters.Counts(), LineCounts{});
        f.counters.FrameSent(kRequest);
        // Created after FrameSent so that only the signal from Reset is counted.
        QSignalSpy changed(&f.counters, &LineCounters::CountsChanged);
        f.counters.Reset();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.counters.Counts(), LineCounts{});
        f.clock.Advance(5000);
        QCOMPARE(f.noReply.count(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_linecounters)
#include "tst_linecounters.moc"
