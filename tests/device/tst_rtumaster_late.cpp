// RtuMaster and a module slower than the wait, on a scripted line at 9600 8N1
// with a clock of its own: each request is answered with a value of its own (the
// request's number), so a reply taken by the wrong request shows at once. A late
// reply heard in the listen-out is dropped, named with its delay and makes the
// wait 1.5 times as long; one that lands in a later try's wait is taken only when
// nothing follows it as the later try's own reply would; a single write's late
// reply says the write was done. Without a time-out of its own the master waits
// what the line needs, and the silence before a request counts from the reply's
// last byte on the wire, not from its hand-over.
#include "Module1.h"
#include "ReplyDeadline.h"
#include "RtuMaster.h"
#include "ScriptedRtuWire.h"

#include <QTest>

using Chunk = ScriptedRtuWire::Chunk;
using Chunks = std::vector<Chunk>;

namespace {

constexpr int64_t kMs = 1000;
const LineShape k9600{9600, false, LineCode::StopBits::One};

// The reply to a one-register read carrying value.
QByteArray ValueReply(uint16_t value)
{
    QByteArray body = QByteArray::fromHex("010302");
    body.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xFF));
    return WithCRC(body);
}

struct Bench
{
    Bench(int timeoutMs, int retries, ScriptedRtuWire::Script script)
    {
        RtuLine line;
        line.device = QStringLiteral("scripted");
        line.baud = 9600;
        line.timeoutMs = timeoutMs;
        line.retries = retries;
        auto owned = std::make_unique<ScriptedRtuWire>(std::move(script));
        wire = owned.get();
        ok = master.Attach(std::move(owned), line).ok();
        master.SetFrameObserver([this](const RtuFrameEvent& e) { events.push_back(e); });
        master.SetLateObserver([this](const RtuLateReply& l) { lates.push_back(l); });
    }
    RtuMaster master;
    ScriptedRtuWire* wire = nullptr;
    bool ok = false;
    std::vector<RtuFrameEvent> events;
    std::vector<RtuLateReply> lates;
};

const QByteArray kRead = ReadRequest(1, 0x28, 1);

// A module that answers the n-th request with n, after delayUs.
ScriptedRtuWire::Script Slow(int64_t delayUs)
{
    return [delayUs](int n, const QByteArray&) { return Chunks{{delayUs, ValueReply(uint16_t(n))}}; };
}

} // namespace

class TestRtuMasterLate : public QObject
{
    Q_OBJECT
private slots:
    // -t 150, a module 300 ms slow: the reply is heard in the listen-out after the
    // time-out, dropped, and the retry waits 450 ms and gets its own reply.
    void aReplyHeardInTheListenOutTeachesTheWait()
    {
        Bench b(150, 1, Slow(300 * kMs));
        QVERIFY(b.ok);
        const RtuReply reply = b.master.Transact(kRead);
        QVERIFY(reply.ok());
        QCOMPARE(reply.attempts, 2);
        QCOMPARE(reply.Registers(), QList<uint16_t>{1});
        QCOMPARE(reply.lateMs, 300);
        QCOMPARE(reply.waitMs, 150);
        QCOMPARE(b.lates.size(), size_t(1));
        QCOMPARE(b.lates[0].afterMs, 300);
        QCOMPARE(b.lates[0].newWaitMs, 450);
        QCOMPARE(b.master.ReplyWaitMs(), 450);
        // The late reply was dropped as such, timed from its request.
        const auto late = std::find_if(b.events.begin(), b.events.end(), [](const RtuFrameEvent& e) { return e.late; });
        QVERIFY(late != b.events.end());
        QVERIFY(late->dropped);
        QCOMPARE(late->afterRequestUs, 300 * kMs);
        QCOMPARE(late->bytes, ValueReply(0));
        // The retry went out once the line had been quiet for the new wait after the late reply.
        QVERIFY(b.wire->sentAtUs.at(1) >= b.wire->sentAtUs.at(0) + 300 * kMs + 450 * kMs);
    }

    // -t 100, a module 300 ms slow: the first try's reply lands in the retry's wait,
    // shaped as the retry's own. It is not taken: the retry's own reply follows it.
    // No read in the run ever returns another request's value.
    void aReplyInALaterWaitIsNotTakenWhenAnotherFollows()
    {
        Bench b(100, 1, Slow(300 * kMs));
        for (int i = 0; i < 4; ++i) {
            const size_t before = b.wire->sent.size();
            const RtuReply reply = b.master.Transact(kRead);
            if (reply.ok()) {
                // The value is that of the try that got it: the last request sent.
                QCOMPARE(reply.Registers(), QList<uint16_t>{uint16_t(b.wire->sent.size() - 1)});
                QVERIFY(b.wire->sent.size() > before);
            }
            if (i == 0) {
                QCOMPARE(reply.outcome, RequestOutcome::NoReply);
                QVERIFY2(reply.lateMs >= 300 && reply.lateMs < 310, qPrintable(RtuOutcomeText(reply)));
                QVERIFY(RtuOutcomeText(reply).contains(QLatin1String("past the 100 ms wait")));
            } else {
                QVERIFY2(reply.ok(), qPrintable(RtuOutcomeText(reply)));
            }
        }
        QCOMPARE(b.master.ReplyWaitMs(), (b.lates.back().afterMs * 3 + 1) / 2);
    }

    // An earlier request that got nothing at all (its reply lost): the next reply is
    // taken once nothing has followed it, and is its own.
    void aReplyAfterALostOneIsTakenWhenNothingFollows()
    {
        Bench b(100, 0, [](int n, const QByteArray&) {
            return n == 0 ? Chunks{} : Chunks{{20 * kMs, ValueReply(uint16_t(n))}};
        });
        QCOMPARE(b.master.Transact(kRead).outcome, RequestOutcome::NoReply);
        const RtuReply next = b.master.Transact(kRead);
        QVERIFY(next.ok());
        QCOMPARE(next.Registers(), QList<uint16_t>{1});
        QCOMPARE(next.lateMs, 0);
        QVERIFY(b.lates.empty());
        // Another station's request has nothing to wait out.
        Bench other(100, 0, [](int n, const QByteArray& request) {
            return n == 0 ? Chunks{} : Chunks{{20 * kMs, WithCRC(request.left(1) + QByteArray::fromHex("03020007"))}};
        });
        QCOMPARE(other.master.Transact(ReadRequest(2, 0x28, 1)).outcome, RequestOutcome::NoReply);
        const int64_t startUs = other.wire->NowUs();
        QVERIFY(other.master.Transact(kRead).ok());
        QVERIFY(other.wire->NowUs() - startUs < 40 * kMs);
    }

    // A reply that began within the wait is heard whole, though its rest comes after
    // the wait: cut at the wait, its rest would meet the next request.
    void aReplyBegunInTimeIsHeardWhole()
    {
        const QByteArray whole = ValueReply(7);
        Bench b(100, 0, [&](int, const QByteArray&) {
            Chunks c;
            for (qsizetype i = 0; i < whole.size(); ++i)
                c.push_back({110 * kMs + i * 3 * kMs, whole.mid(i, 1)});
            return c;
        });
        const RtuReply reply = b.master.Transact(kRead);
        QVERIFY2(reply.ok(), qPrintable(RtuOutcomeText(reply)));
        QCOMPARE(reply.Registers(), QList<uint16_t>{7});
        QCOMPARE(reply.lateMs, 0);
    }

    // A single write's late reply names its register and value: the write was done,
    // and is not sent again (a moving write would reach a module no longer there).
    void aLateWriteReplySaysItWasDone()
    {
        Bench b(200, 2, [](int, const QByteArray& request) { return Chunks{{300 * kMs, request}}; });
        const RtuReply reply = b.master.Transact(WriteSingleRequest(1, 0x01F4, 0x0046));
        QCOMPARE(reply.outcome, RequestOutcome::NoReply);
        QVERIFY(reply.lateWriteDone);
        QCOMPARE(reply.lateMs, 300);
        QCOMPARE(b.wire->sent.size(), size_t(1));
    }

    // Without -t: what the line needs, at least the floor; -t sets it; a late reply lengthens either.
    void theWaitWithoutATimeOutIsTheLines()
    {
        QCOMPARE(DefaultReplyWaitMs(k9600, LowLatency::kWorstHandOverMs + kSchedulingMarginMs), kReplyWaitFloorMs);
        // A slow network line's hand-over counts beyond the floor.
        QCOMPARE(DefaultReplyWaitMs(k9600, 300), 4 + kModuleReplyDelayMs + 300);
        QCOMPARE(DefaultReplyWaitMs(LineShape{1200, false, LineCode::StopBits::One}, 200), 30 + 10 + 200);
        Bench silent(0, 0, [](int, const QByteArray&) { return Chunks{}; });
        QCOMPARE(silent.master.ReplyWaitMs(), kReplyWaitFloorMs);
        QCOMPARE(silent.master.Transact(kRead).outcome, RequestOutcome::NoReply);
        // The try: the request and reply on the wire and the wait; then a listen-out as long.
        const int64_t tryUs = CharactersUs(8 + 7, k9600) + kReplyWaitFloorMs * kMs;
        QCOMPARE(silent.wire->NowUs(), tryUs + kReplyWaitFloorMs * kMs);
        Bench given(250, 0, [](int, const QByteArray&) { return Chunks{}; });
        QCOMPARE(given.master.ReplyWaitMs(), 250);
    }

    // The next request's silence counts from the reply's last byte on the wire: its
    // arrival less the adapter's hand-over, never before the request, the module's
    // 3.5 characters and the reply can have passed on the wire.
    void theSilenceCountsFromTheWire_data()
    {
        QTest::addColumn<int64_t>("arrivalUs"); // of the whole reply, after the request
        QTest::addColumn<int>("turnaroundMs");
        QTest::addColumn<int64_t>("nextUs"); // when the next request goes out
        const int64_t silenceUs = FrameSilenceUs(k9600);
        const int64_t wireEndUs = CharactersUs(8 + 7, k9600) + silenceUs;
        // clang-format off
        QTest::newRow("handed over 16 ms late: at once") << int64_t(30 * kMs) << 0 << int64_t(30 * kMs);
        QTest::newRow("as it left the wire: 3.5 characters")
            << wireEndUs << 0 << wireEndUs + silenceUs;
        QTest::newRow("a slow module behind the adapter: at once") << int64_t(80 * kMs) << 0 << int64_t(80 * kMs);
        QTest::newRow("a slow converter's turnaround from the arrival")
            << int64_t(30 * kMs) << 10 << int64_t(40 * kMs);
        // clang-format on
    }
    void theSilenceCountsFromTheWire()
    {
        QFETCH(int64_t, arrivalUs);
        QFETCH(int, turnaroundMs);
        QFETCH(int64_t, nextUs);
        RtuLine line;
        line.device = QStringLiteral("scripted");
        line.baud = 9600;
        line.turnaroundMs = turnaroundMs;
        auto owned = std::make_unique<ScriptedRtuWire>([&](int, const QByteArray&) {
            return Chunks{{arrivalUs, ValueReply(5)}};
        });
        ScriptedRtuWire* wire = owned.get();
        RtuMaster master;
        QVERIFY(master.Attach(std::move(owned), line).ok());
        QVERIFY(master.Transact(kRead).ok());
        QVERIFY(master.Transact(kRead).ok());
        QCOMPARE(wire->sentAtUs.at(1), nextUs);
    }
};

QTEST_GUILESS_MAIN(TestRtuMasterLate)
#include "tst_rtumaster_late.moc"
