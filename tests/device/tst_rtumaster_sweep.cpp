// RtuMaster through a list of stations (RtuPatience::Sweep) on a scripted line
// at 9600 8N1 behind a 16 ms adapter: a silent station is given up once its
// reply should have begun, by the same arithmetic as the fast scan's tries, and
// is not asked again; the line then listens out for a late reply, which no
// station after it takes. A reply that has begun is awaited whole, a damaged one
// is asked again, and the one module a command talks to keeps its time-out and
// retries.
#include "Module1.h"
#include "ReplyDeadline.h"
#include "RtuMaster.h"
#include "ScriptedRtuWire.h"

#include <QTest>

using Chunk = ScriptedRtuWire::Chunk;
using Chunks = std::vector<Chunk>;
Q_DECLARE_METATYPE(Chunks)
Q_DECLARE_METATYPE(RequestOutcome)

namespace {

QByteArray Frame(const char* hex) { return WithCRC(QByteArray::fromHex(hex)); }
constexpr int64_t kMs = 1000;
const LineShape k9600{9600, false, LineCode::StopBits::One};

// When a reply to an 8-byte request must have begun: its 12 ms on the wire with
// the module's 3.5 characters, the module's 10 ms, the 16 ms hand-over and 4 ms.
const int64_t kBeginByUs =
    int64_t(FirstByteDeadlineMs(
        8, k9600, ReplyAllowanceMs(kModuleReplyDelayMs, LowLatency::kWorstHandOverMs + kSchedulingMarginMs))) *
    kMs;

struct Bench
{
    explicit Bench(ScriptedRtuWire::Script script, int retries = 1)
    {
        RtuLine line;
        line.device = QStringLiteral("scripted");
        line.baud = 9600;
        line.timeoutMs = 1000;
        line.retries = retries;
        auto owned = std::make_unique<ScriptedRtuWire>(std::move(script));
        wire = owned.get();
        ok = master.Attach(std::move(owned), line).ok();
        master.SetFrameObserver([this](const RtuFrameEvent& e) {
            if (e.dropped)
                dropped += e.bytes;
        });
    }
    RtuMaster master;
    ScriptedRtuWire* wire = nullptr;
    bool ok = false;
    QByteArray dropped;
};

// The reply of a station to the ID read.
QByteArray IdReply(uint8_t station)
{
    return WithCRC(QByteArray::fromHex("03023A7F").prepend(static_cast<char>(station)));
}

} // namespace

class TestRtuMasterSweep : public QObject
{
    Q_OBJECT
private slots:
    void deadlineIsTheScansArithmetic() { QCOMPARE(kBeginByUs, 42 * kMs); }

    void aSilentStationCostsItsDeadlineAndAListenOut_data()
    {
        QTest::addColumn<bool>("adapterEchoes");
        QTest::newRow("no echo") << false;
        QTest::newRow("echo alone") << true;
    }
    void aSilentStationCostsItsDeadlineAndAListenOut()
    {
        QFETCH(bool, adapterEchoes);
        // Station 1 is silent; station 2 answers.
        Bench b([&](int, const QByteArray& request) {
            Chunks c;
            if (adapterEchoes)
                c.push_back({0, request});
            if (request[0] == 2)
                c.push_back({20 * kMs, IdReply(2)});
            return c;
        });
        const RtuReply silent = b.master.Transact(ReadRequest(1, 0x21, 1), RtuPatience::Sweep);
        QCOMPARE(silent.outcome, RequestOutcome::NoReply);
        QCOMPARE(silent.attempts, 1);
        QCOMPARE(b.wire->NowUs(), kBeginByUs);
        const RtuReply next = b.master.Transact(ReadRequest(2, 0x21, 1), RtuPatience::Sweep);
        QVERIFY(next.ok());
        QCOMPARE(b.wire->sent.size(), size_t(2));
        QCOMPARE(b.wire->sentAtUs.at(1), kBeginByUs + RtuMaster::kSweepListenOutMs * kMs);
    }

    // Once a station has answered, the opening's replies show how late they come:
    // a silent station after it is given up by that, sooner than by the first
    // guess, and never before a reply as late as the one seen could have begun.
    void aSilentStationAfterAnAnswerCostsWhatTheRepliesShowed()
    {
        Bench b([&](int, const QByteArray& request) {
            Chunks c;
            if (request[0] == 1)
                c.push_back({20 * kMs, IdReply(1)});
            return c;
        });
        QVERIFY(b.master.Transact(ReadRequest(1, 0x21, 1), RtuPatience::Sweep).ok());
        const RtuReply silent = b.master.Transact(ReadRequest(2, 0x21, 1), RtuPatience::Sweep);
        QCOMPARE(silent.outcome, RequestOutcome::NoReply);
        const int64_t costUs = b.wire->NowUs() - b.wire->sentAtUs.at(1);
        QVERIFY2(costUs < kBeginByUs && costUs > 20 * kMs, qPrintable(QString::number(costUs)));
        // A module as slow as the first guess allows is still heard the first time.
        Bench slow([&](int, const QByteArray&) { return Chunks{{kBeginByUs - 1 * kMs, IdReply(1)}}; });
        QVERIFY(slow.master.Transact(ReadRequest(1, 0x21, 1), RtuPatience::Sweep).ok());
    }

    void repliesInASweep_data()
    {
        QTest::addColumn<Chunks>("chunks");
        QTest::addColumn<RequestOutcome>("outcome");
        QTest::addColumn<int>("attempts");
        const QByteArray good = IdReply(1);
        // clang-format off
        QTest::newRow("begun just in time, the rest after the deadline")
            << Chunks{{kBeginByUs - 1, good.left(2)}, {kBeginByUs + 10 * kMs, good.mid(2)}} << RequestOutcome::Accepted << 1;
        QTest::newRow("damaged: asked again") << Chunks{{20 * kMs, QByteArray::fromHex("01030200FB0000")}}
                                              << RequestOutcome::Dropped << 2;
        QTest::newRow("exception") << Chunks{{20 * kMs, Frame("018302")}} << RequestOutcome::Exception << 1;
        QTest::newRow("late: given up") << Chunks{{kBeginByUs + 1 * kMs, good}} << RequestOutcome::NoReply << 1;
        // clang-format on
    }
    void repliesInASweep()
    {
        QFETCH(Chunks, chunks);
        QFETCH(RequestOutcome, outcome);
        QFETCH(int, attempts);
        Bench b([&](int, const QByteArray&) { return chunks; });
        const RtuReply reply = b.master.Transact(ReadRequest(1, 0x21, 1), RtuPatience::Sweep);
        QCOMPARE(reply.outcome, outcome);
        QCOMPARE(reply.attempts, attempts);
        if (reply.ok())
            QCOMPARE(reply.Registers(), QList<uint16_t>{0x3A7F});
    }

    // Station 1 answers after its deadline: in the listen-out, the reply is heard to
    // its end and dropped, and station 2's request waits for the silence after it;
    // after the listen-out, station 2's try refuses it (another station) and asks again.
    void aLateReplyIsNeverTheNextStations_data()
    {
        QTest::addColumn<int64_t>("lateUs");
        QTest::addColumn<int>("attemptsOfTheNext");
        QTest::newRow("in the listen-out") << kBeginByUs + 5 * kMs << 1;
        QTest::newRow("after the listen-out") << kBeginByUs + RtuMaster::kSweepListenOutMs * kMs + 5 * kMs << 2;
    }
    void aLateReplyIsNeverTheNextStations()
    {
        QFETCH(int64_t, lateUs);
        QFETCH(int, attemptsOfTheNext);
        Bench b([&](int, const QByteArray& request) {
            return request[0] == 1 ? Chunks{{lateUs, IdReply(1)}} : Chunks{{20 * kMs, IdReply(2)}};
        });
        QCOMPARE(b.master.Transact(ReadRequest(1, 0x21, 1), RtuPatience::Sweep).outcome, RequestOutcome::NoReply);
        const RtuReply next = b.master.Transact(ReadRequest(2, 0x21, 1), RtuPatience::Sweep);
        QVERIFY(next.ok());
        QCOMPARE(next.frame, IdReply(2));
        QCOMPARE(next.attempts, attemptsOfTheNext);
        if (attemptsOfTheNext == 1) {
            QCOMPARE(b.dropped, IdReply(1));
            QVERIFY(b.wire->sentAtUs.at(1) >= lateUs + 3646);
        }
    }

    // Once a station has answered, a silent station after it is listened out only
    // as long as that reply came late (less than the flat listen-out): a late
    // reply begun within it is heard and dropped; one after it meets the next
    // station's try, which refuses it and asks again, never taking it.
    void listenOutByWhatTheRepliesShowed_data()
    {
        QTest::addColumn<int64_t>("afterGiveUpUs"); // station 2's reply, after station 2 was given up (-1: none)
        QTest::addColumn<int>("attemptsOfTheNext");
        QTest::newRow("silent") << int64_t(-1) << 1;
        QTest::newRow("in the listen-out") << 3 * kMs << 1;
        QTest::newRow("after the listen-out") << 8 * kMs << 2;
    }
    void listenOutByWhatTheRepliesShowed()
    {
        QFETCH(int64_t, afterGiveUpUs);
        QFETCH(int, attemptsOfTheNext);
        // Station 1 answers 20 ms after its request: 6.6 ms later than its wire time.
        const int64_t shownLateUs =
            20 * kMs - (CharactersUs(8, k9600) + FrameSilenceUs(k9600) + CharactersUs(1, k9600));
        int64_t giveUpUs = 0; // station 2 given up, after its request
        const auto run = [&](int64_t lateUs, Bench& b) {
            QVERIFY(b.master.Transact(ReadRequest(1, 0x21, 1), RtuPatience::Sweep).ok());
            QCOMPARE(b.master.Transact(ReadRequest(2, 0x21, 1), RtuPatience::Sweep).outcome, RequestOutcome::NoReply);
            if (lateUs < 0)
                giveUpUs = b.wire->NowUs() - b.wire->sentAtUs.at(1);
        };
        const auto script = [&](int64_t lateUs) {
            return [lateUs](int, const QByteArray& request) {
                if (request[0] == 2)
                    return lateUs < 0 ? Chunks{} : Chunks{{lateUs, IdReply(2)}};
                return Chunks{{20 * kMs, IdReply(uint8_t(request[0]))}};
            };
        };
        Bench silent(script(-1));
        run(-1, silent);
        QVERIFY(giveUpUs > 20 * kMs && giveUpUs < kBeginByUs);
        const int64_t lateUs = afterGiveUpUs < 0 ? -1 : giveUpUs + afterGiveUpUs;
        Bench b(script(lateUs));
        run(lateUs, b);
        const RtuReply next = b.master.Transact(ReadRequest(3, 0x21, 1), RtuPatience::Sweep);
        QVERIFY(next.ok());
        QCOMPARE(next.frame, IdReply(3));
        QCOMPARE(next.attempts, attemptsOfTheNext);
        if (afterGiveUpUs < 0) {
            const int64_t listenOutUs = b.wire->sentAtUs.at(2) - b.wire->sentAtUs.at(1) - giveUpUs;
            QVERIFY2(listenOutUs >= shownLateUs && listenOutUs < RtuMaster::kSweepListenOutMs * kMs,
                     qPrintable(QString::number(listenOutUs)));
        } else if (attemptsOfTheNext == 1) {
            QCOMPARE(b.dropped, IdReply(2));
        }
    }

    // The one module a command talks to: the whole time-out, then its retry.
    void oneModuleKeepsItsTimeOutAndRetries()
    {
        Bench b([](int, const QByteArray&) { return Chunks{}; });
        const RtuReply reply = b.master.Transact(ReadRequest(1, 0x21, 1));
        QCOMPARE(reply.outcome, RequestOutcome::NoReply);
        QCOMPARE(reply.attempts, 2);
        QVERIFY(b.wire->NowUs() > 2000 * kMs);
    }
};

QTEST_GUILESS_MAIN(TestRtuMasterSweep)
#include "tst_rtumaster_sweep.moc"
