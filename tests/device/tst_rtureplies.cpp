// RtuMaster's reply path on a scripted line with a clock of its own: replies in
// any split, foreign and damaged replies, a line that hangs up (the wait ends at
// once, as the line gone, and never spins), and late replies, which no later
// request takes for its own.
#include "Module1.h"
#include "RtuMaster.h"
#include "ScriptedRtuWire.h"

#include <QTest>

using Chunk = ScriptedRtuWire::Chunk;
using Chunks = std::vector<Chunk>;
Q_DECLARE_METATYPE(Chunks)
Q_DECLARE_METATYPE(RequestOutcome)
Q_DECLARE_METATYPE(ReplyVerdict)

namespace {

QByteArray Frame(const char* hex) { return WithCRC(QByteArray::fromHex(hex)); }
constexpr int64_t kMs = 1000;

RtuLine Line(int timeoutMs = 1000, int retries = 0)
{
    RtuLine line;
    line.device = QStringLiteral("scripted");
    line.baud = 9600;
    line.timeoutMs = timeoutMs;
    line.retries = retries;
    return line;
}

// A master on a scripted line; the wire stays reachable for the test.
struct Bench
{
    explicit Bench(ScriptedRtuWire::Script script, const RtuLine& line = Line())
    {
        auto owned = std::make_unique<ScriptedRtuWire>(std::move(script));
        wire = owned.get();
        ok = master.Attach(std::move(owned), line).ok();
        master.SetFrameObserver([this](const RtuFrameEvent& e) { events.push_back(e); });
    }
    QByteArray Dropped() const
    {
        QByteArray all;
        for (const RtuFrameEvent& e : events)
            if (e.dropped)
                all += e.bytes;
        return all;
    }
    RtuMaster master;
    ScriptedRtuWire* wire = nullptr;
    bool ok = false;
    std::vector<RtuFrameEvent> events;
};

// Splits a frame into chunks of the given sizes, gapUs apart, the first at firstUs.
Chunks Split(const QByteArray& frame, QList<int> sizes, int64_t firstUs, int64_t gapUs)
{
    Chunks chunks;
    qsizetype at = 0;
    int64_t t = firstUs;
    for (int n : sizes) {
        chunks.push_back({t, frame.mid(at, n)});
        at += n;
        t += gapUs;
    }
    if (at < frame.size())
        chunks.push_back({t, frame.mid(at)});
    return chunks;
}

} // namespace

class TestRtuReplies : public QObject
{
    Q_OBJECT
private slots:
    void replyPaths_data()
    {
        QTest::addColumn<Chunks>("chunks");
        QTest::addColumn<int64_t>("hangUpUs"); // -1: never
        QTest::addColumn<RequestOutcome>("outcome");
        QTest::addColumn<ReplyVerdict>("verdict");
        const QByteArray good = Frame("01030200FB");
        using O = RequestOutcome;
        using V = ReplyVerdict;
        // clang-format off
        QTest::newRow("whole") << Chunks{{5 * kMs, good}} << int64_t(-1) << O::Accepted << V::Ok;
        QTest::newRow("byte by byte") << Split(good, {1, 1, 1, 1, 1, 1}, 5 * kMs, 1042) << int64_t(-1) << O::Accepted << V::Ok;
        QTest::newRow("two packets, adapter latency apart")
            << Split(good, {3}, 16 * kMs, 16 * kMs) << int64_t(-1) << O::Accepted << V::Ok;
        QTest::newRow("pause past the silence cuts it")
            << Split(good, {3}, 5 * kMs, 40 * kMs) << int64_t(-1) << O::Dropped << V::CutShort;
        QTest::newRow("noise after the reply") << Chunks{{5 * kMs, good + "\x55\x55"}} << int64_t(-1) << O::Accepted << V::Ok;
        QTest::newRow("exception") << Chunks{{5 * kMs, Frame("018302")}} << int64_t(-1) << O::Exception << V::Exception;
        QTest::newRow("bad CRC") << Chunks{{5 * kMs, QByteArray::fromHex("01030200FB0000")}} << int64_t(-1)
                                 << O::Dropped << V::BadCrc;
        QTest::newRow("another station") << Chunks{{5 * kMs, Frame("02030200FB")}} << int64_t(-1) << O::Dropped
                                         << V::WrongStation;
        QTest::newRow("another count") << Chunks{{5 * kMs, Frame("010304000000FB")}} << int64_t(-1) << O::Dropped
                                       << V::WrongCount;
        QTest::newRow("another function") << Chunks{{5 * kMs, Frame("010600280001")}} << int64_t(-1) << O::Dropped
                                          << V::WrongFunction;
        QTest::newRow("silent") << Chunks{} << int64_t(-1) << O::NoReply << V::CutShort;
        QTest::newRow("hang-up, nothing came") << Chunks{} << 2 * kMs << O::LineGone << V::CutShort;
        QTest::newRow("hang-up inside the reply") << Split(good, {3}, 5 * kMs, 10 * kMs) << 8 * kMs << O::LineGone
                                                  << V::CutShort;
        // clang-format on
    }
    void replyPaths()
    {
        QFETCH(Chunks, chunks);
        QFETCH(int64_t, hangUpUs);
        QFETCH(RequestOutcome, outcome);
        QFETCH(ReplyVerdict, verdict);
        Bench b([&](int, const QByteArray&) { return chunks; }, Line(5000));
        QVERIFY(b.ok);
        if (hangUpUs >= 0)
            b.wire->HangUpAt(hangUpUs);
        const RtuReply reply = b.master.Transact(ReadRequest(1, 0x28, 1));
        QCOMPARE(reply.outcome, outcome);
        QCOMPARE(reply.verdict, verdict);
        if (outcome == RequestOutcome::Accepted)
            QCOMPARE(reply.Registers(), QList<uint16_t>{0x00FB});
        if (outcome == RequestOutcome::LineGone) {
            QVERIFY(reply.hungUp);
            QVERIFY(RtuOutcomeText(reply).startsWith(QLatin1String("the device went away")));
            // The wait ended when the line hung up, not at the 5 s time-out.
            QCOMPARE(b.wire->NowUs(), hangUpUs);
        }
        // A wait loop that spins on a dead line or a quiet one makes thousands of waits.
        QVERIFY2(b.wire->waits < 20, qPrintable(QString::number(b.wire->waits)));
    }

    void hungUpLineFailsTheNextRequestAtOnce()
    {
        Bench b([](int, const QByteArray&) { return Chunks{}; }, Line(5000, 3));
        b.wire->HangUpAt(0);
        const RtuReply reply = b.master.Transact(ReadRequest(1, 0x28, 1));
        QCOMPARE(reply.outcome, RequestOutcome::LineGone);
        QVERIFY(reply.hungUp);
        QCOMPARE(reply.attempts, 1);
        QVERIFY(b.wire->sent.empty());
        QCOMPARE(b.wire->NowUs(), int64_t(0));
    }

    void hangUpBetweenTwoRequests()
    {
        Bench b([](int, const QByteArray&) { return Chunks{{5 * kMs, Frame("01030200FB")}}; }, Line(5000));
        QVERIFY(b.master.Transact(ReadRequest(1, 0x28, 1)).ok());
        b.wire->HangUpAt(b.wire->NowUs() + 1);
        b.wire->Advance(10 * kMs);
        const RtuReply reply = b.master.Transact(ReadRequest(1, 0x28, 1));
        QCOMPARE(reply.outcome, RequestOutcome::LineGone);
        QVERIFY(reply.hungUp);
        QCOMPARE(b.wire->sent.size(), size_t(1));
    }

    void lateRepliesAreNotTakenLater_data()
    {
        QTest::addColumn<int64_t>("lateByUs");  // when the first request's reply comes
        QTest::addColumn<int>("secondCount");   // registers the second request reads
        QTest::addColumn<RequestOutcome>("second"); // the second request's outcome
        QTest::newRow("same request, reply 1.5 s late") << 1500 * kMs << 1 << RequestOutcome::Accepted;
        QTest::newRow("same request, reply 2 s late") << 2000 * kMs << 1 << RequestOutcome::Accepted;
        // Later than the wait after a time-out: the check refuses it by its count.
        QTest::newRow("other count, reply 2.5 s late") << 2500 * kMs << 2 << RequestOutcome::Dropped;
    }
    void lateRepliesAreNotTakenLater()
    {
        QFETCH(int64_t, lateByUs);
        QFETCH(int, secondCount);
        QFETCH(RequestOutcome, second);
        Bench b([&](int n, const QByteArray&) {
            if (n == 0)
                return Chunks{{lateByUs, Frame("0103021111")}};
            const QByteArray own = secondCount == 1 ? Frame("0103022222") : Frame("01030422223333");
            return Chunks{{second == RequestOutcome::Accepted ? 5 * kMs : 900 * kMs, own}};
        });
        const RtuReply first = b.master.Transact(ReadRequest(1, 0x28, 1));
        QCOMPARE(first.outcome, RequestOutcome::NoReply);
        const RtuReply next = b.master.Transact(ReadRequest(1, 0x28, uint16_t(secondCount)));
        QCOMPARE(next.outcome, second);
        if (next.ok())
            QVERIFY(!next.Registers().contains(0x1111));
        else
            QCOMPARE(next.verdict, ReplyVerdict::WrongCount);
        if (second == RequestOutcome::Accepted) {
            QCOMPARE(next.Registers().value(0), uint16_t(0x2222));
            QCOMPARE(b.Dropped(), Frame("0103021111"));
            // The second request went out only once the late reply had come and the line was silent again.
            QVERIFY(b.wire->sentAtUs.at(1) >= lateByUs + 3646);
        }
    }

    void waitingBytesAreDroppedAndTheSilenceKept()
    {
        // The first reply is followed by noise 50 ms later, long after the master has taken the reply.
        Bench b([](int n, const QByteArray&) {
            if (n == 0)
                return Chunks{{5 * kMs, Frame("0103020001")}, {50 * kMs, QByteArray("\x55\xAA\x55", 3)}};
            return Chunks{{5 * kMs, Frame("0103020002")}};
        });
        QCOMPARE(b.master.Transact(ReadRequest(1, 0x28, 1)).Registers(), QList<uint16_t>{1});
        b.wire->Advance(60 * kMs); // the program does other things; the noise has come meanwhile
        const RtuReply reply = b.master.Transact(ReadRequest(1, 0x28, 1));
        QCOMPARE(reply.Registers(), QList<uint16_t>{2});
        QCOMPARE(b.Dropped(), QByteArray("\x55\xAA\x55", 3));
        // After bytes of unknown origin the line is kept silent for 3.5 characters and an adapter's latency.
        QVERIFY(b.wire->sentAtUs.at(1) >= b.wire->sentAtUs.at(0) + 60 * kMs + 3646);
    }

    void echoesAndWriteEchoes_data()
    {
        QTest::addColumn<bool>("adapterEcho");
        QTest::addColumn<QByteArray>("answer"); // after the echo, when there is one
        QTest::addColumn<RequestOutcome>("outcome");
        QTest::addColumn<ReplyVerdict>("verdict");
        const QByteArray request = WithCRC(WriteSingleRequest(1, 0x01F4, 0x0014));
        QTest::newRow("write echoed") << false << request << RequestOutcome::Accepted << ReplyVerdict::Ok;
        QTest::newRow("adapter echo, then the module's") << true << request << RequestOutcome::Accepted << ReplyVerdict::Ok;
        // The module names the register written and holds another value: an answer, told as such.
        QTest::newRow("echo of another value")
            << false << Frame("010601F4FFE2") << RequestOutcome::Accepted << ReplyVerdict::WrongEcho;
        QTest::newRow("echo of another register")
            << false << Frame("010601F50014") << RequestOutcome::Dropped << ReplyVerdict::WrongEcho;
    }
    void echoesAndWriteEchoes()
    {
        QFETCH(bool, adapterEcho);
        QFETCH(QByteArray, answer);
        QFETCH(RequestOutcome, outcome);
        QFETCH(ReplyVerdict, verdict);
        RtuLine line = Line();
        line.echo = adapterEcho;
        Bench b(
            [&](int, const QByteArray& request) {
                Chunks c;
                if (adapterEcho)
                    c.push_back({0, request});
                c.push_back({12 * kMs, answer});
                return c;
            },
            line);
        const RtuReply reply = b.master.Transact(WriteSingleRequest(1, 0x01F4, 0x0014));
        QCOMPARE(reply.outcome, outcome);
        QCOMPARE(reply.verdict, verdict);
        if (outcome == RequestOutcome::Dropped)
            QVERIFY(RtuOutcomeText(reply).startsWith(QLatin1String("a reply to another request")));
    }

    void observerSeesEveryFrame()
    {
        Bench b([](int, const QByteArray&) { return Chunks{{5 * kMs, Frame("01030200FB")}}; });
        b.master.Transact(ReadRequest(1, 0x28, 1));
        QCOMPARE(b.events.size(), size_t(2));
        QVERIFY(b.events[0].sent);
        QCOMPARE(b.events[0].bytes, WithCRC(ReadRequest(1, 0x28, 1)));
        QVERIFY(!b.events[1].sent);
        QVERIFY(!b.events[1].dropped);
        QCOMPARE(b.events[1].bytes, Frame("01030200FB"));
        QCOMPARE(b.events[1].afterRequestUs, 5 * kMs);
    }

    // --echo is an assumption a reply may overturn (tst_rtumaster_echo); a line said
    // to echo that brings back nothing, or a damaged frame without the echo, says so.
    void missingEchoIsNamed()
    {
        RtuLine line = Line();
        line.echo = true;
        Bench b([](int, const QByteArray&) { return Chunks{{12 * kMs, QByteArray::fromHex("01030200FB0000")}}; }, line);
        const RtuReply reply = b.master.Transact(ReadRequest(1, 0x28, 1));
        QCOMPARE(reply.outcome, RequestOutcome::Dropped);
        QVERIFY(reply.echoMissing);
        Bench silent([](int, const QByteArray&) { return Chunks{}; }, line);
        const RtuReply none = silent.master.Transact(ReadRequest(1, 0x28, 1));
        QCOMPARE(none.outcome, RequestOutcome::NoReply);
        QVERIFY(none.echoMissing);
    }
};

QTEST_GUILESS_MAIN(TestRtuReplies)
#include "tst_rtureplies.moc"
