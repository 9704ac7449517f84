// The timing of a real line, on times passed in: character and silence times,
// the shared wire, the module's silence framing, and a USB adapter's hand-over.

#include "AdapterHandOver.h"
#include "LinePacer.h"

#include <QTest>

using Times = QList<qint64>;
using Sizes = QList<int>;

namespace {

constexpr qint64 kMs = 1000000;

} // namespace

class SimPacingTest : public QObject
{
    Q_OBJECT

private slots:
    void characterTimes_data()
    {
        QTest::addColumn<uint>("baud");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stop");
        QTest::addColumn<qint64>("characterNs");
        QTest::addColumn<qint64>("silenceNs");
        // clang-format off
        QTest::newRow("9600 8N1: 10 bits")       << 9600u   << int(Parity::None) << int(StopBits::One)        << qint64(1041667) << qint64(3646000);
        QTest::newRow("9600 8E1: 11 bits")       << 9600u   << int(Parity::Even) << int(StopBits::One)        << qint64(1145833) << qint64(4011000);
        QTest::newRow("1200 8N1.5: 10.5 bits")   << 1200u   << int(Parity::None) << int(StopBits::OneAndHalf) << qint64(8750000) << qint64(30625000);
        QTest::newRow("19200 8O2: 12 bits")      << 19200u  << int(Parity::Odd)  << int(StopBits::Two)        << qint64(625000)  << qint64(2188000);
        QTest::newRow("38400: fixed 1.75 ms")    << 38400u  << int(Parity::None) << int(StopBits::One)        << qint64(260417)  << qint64(1750000);
        QTest::newRow("115200 8O1: fixed gap")   << 115200u << int(Parity::Odd)  << int(StopBits::One)        << qint64(95486)   << qint64(1750000);
        // clang-format on
    }

    void characterTimes()
    {
        QFETCH(uint, baud);
        QFETCH(int, parity);
        QFETCH(int, stop);
        QFETCH(qint64, characterNs);
        QFETCH(qint64, silenceNs);
        const LineSettings line{baud, Parity(parity), StopBits(stop)};
        const CharacterTiming timing = TimingOf(line);
        QCOMPARE(timing.characterNs, characterNs);
        QCOMPARE(timing.silenceNs, silenceNs);
    }

    // Each send: how many bytes at which time; the ends of all of them in order.
    void wireTakesOneByteAtATime_data()
    {
        QTest::addColumn<Sizes>("counts");
        QTest::addColumn<Times>("sentAt");
        QTest::addColumn<Times>("ends");
        QTest::newRow("one burst") << Sizes{3} << Times{100} << Times{110, 120, 130};
        QTest::newRow("after a pause") << Sizes{1, 2} << Times{0, 500} << Times{10, 510, 520};
        QTest::newRow("while busy: queued behind") << Sizes{2, 2} << Times{0, 5} << Times{10, 20, 30, 40};
        QTest::newRow("just as the wire frees") << Sizes{1, 1} << Times{0, 10} << Times{10, 20};
        QTest::newRow("nothing to send") << Sizes{0, 1} << Times{0, 50} << Times{60};
    }

    void wireTakesOneByteAtATime()
    {
        QFETCH(Sizes, counts);
        QFETCH(Times, sentAt);
        QFETCH(Times, ends);
        LinePacer wire;
        Times got;
        for (qsizetype i = 0; i < counts.size(); ++i)
            for (const int64_t end : wire.Send(counts[i], sentAt[i], 10))
                got << end;
        QCOMPARE(got, ends);
        QCOMPARE(wire.BusyUntil(), ends.last());
    }

    // Pieces of a request arrive (size, first start); character 1 ms, silence 3.5 ms.
    // The frames come out with their sizes, each not before its silence has passed.
    void silenceEndsARequest_data()
    {
        QTest::addColumn<Sizes>("pieces");
        QTest::addColumn<Times>("startsMs");
        QTest::addColumn<Sizes>("frames");
        QTest::addColumn<Times>("dueMs");
        QTest::newRow("one piece") << Sizes{8} << Times{0} << Sizes{8} << Times{8 + 3};
        QTest::newRow("a short pause inside") << Sizes{4, 4} << Times{0, 7} << Sizes{8} << Times{11 + 3};
        QTest::newRow("a pause of the full gap") << Sizes{4, 4} << Times{0, 8} << Sizes{4, 4} << Times{4 + 3, 12 + 3};
        QTest::newRow("three requests") << Sizes{8, 8, 8} << Times{0, 20, 40} << Sizes{8, 8, 8} << Times{11, 31, 51};
    }

    void silenceEndsARequest()
    {
        QFETCH(Sizes, pieces);
        QFETCH(Times, startsMs);
        QFETCH(Sizes, frames);
        QFETCH(Times, dueMs);
        // 3.5 ms of silence: the frame is due half a millisecond after the "+3" above.
        const CharacterTiming timing{kMs, 3 * kMs + kMs / 2};
        SilenceFramer framer;
        for (qsizetype i = 0; i < pieces.size(); ++i)
            framer.Arrive(QByteArray(pieces[i], char(i)), startsMs[i] * kMs, timing);
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const int64_t due = dueMs[i] * kMs + kMs / 2;
            QCOMPARE(framer.FrameEndsAt(), std::optional<int64_t>(due));
            QVERIFY(!framer.Take(due - 1)); // not a moment early
            const auto frame = framer.Take(due);
            QVERIFY(frame);
            QCOMPARE(int(frame->size()), frames[i]);
        }
        QVERIFY(framer.IsEmpty());
        QVERIFY(!framer.FrameEndsAt());
    }

    void settingsChangeFlushesTheFrame()
    {
        SilenceFramer framer;
        framer.Arrive("\x01\x03", 0, {kMs, 4 * kMs});
        QCOMPARE(framer.Flush(), QByteArray("\x01\x03"));
        QVERIFY(framer.IsEmpty());
        QVERIFY(!framer.Take(100 * kMs));
    }

    // A stream without a silence is cut once it outgrows the receiver's buffer.
    void endlessStreamIsCut()
    {
        SilenceFramer framer(16);
        const CharacterTiming timing{kMs, 4 * kMs};
        for (int i = 0; i < 20; ++i)
            framer.Arrive(QByteArray(1, 'x'), i * kMs, timing);
        const auto first = framer.Take(20 * kMs);
        QVERIFY(first);
        QCOMPARE(first->size(), 17);
        QVERIFY(!framer.Take(20 * kMs));
        QCOMPARE(framer.Take(24 * kMs)->size(), 3);
    }

    // Bytes come in at the given times (ms); the packets are handed over at their
    // times with their sizes.
    void handOver_data()
    {
        QTest::addColumn<int>("latencyMs");
        QTest::addColumn<Times>("byteMs");
        QTest::addColumn<Times>("packetMs");
        QTest::addColumn<Sizes>("packetSizes");
        Times reply; // a 9-byte reply at 9600 bit/s, about 1 ms a byte
        for (int i = 1; i <= 9; ++i)
            reply << i;
        QTest::newRow("whole reply in one packet") << 16 << reply << Times{17} << Sizes{9};
        QTest::newRow("latency 0: byte by byte") << 0 << Times{1, 2, 3} << Times{1, 2, 3} << Sizes{1, 1, 1};
        QTest::newRow("latency 0: bytes of one instant together") << 0 << Times{5, 5, 6} << Times{5, 6} << Sizes{2, 1};
        Times long30; // 30 bytes 1 ms apart: the timer runs out mid-way
        for (int i = 0; i < 30; ++i)
            long30 << i;
        QTest::newRow("timer runs out mid-stream") << 16 << long30 << Times{16, 33} << Sizes{17, 13};
        Times fast; // 130 bytes at one per 0.1 ms (115200 bit/s is close to that)
        for (int i = 0; i < 130; ++i)
            fast << i; // in tenths of a millisecond, see below
        QTest::newRow("62 bytes fill a packet") << -16 << fast << Times{61, 123, 124 + 160} << Sizes{62, 62, 6};
        QTest::newRow("a late byte starts a new packet") << 16 << Times{0, 1, 40} << Times{16, 56} << Sizes{2, 1};
    }

    void handOver()
    {
        QFETCH(int, latencyMs);
        QFETCH(Times, byteMs);
        QFETCH(Times, packetMs);
        QFETCH(Sizes, packetSizes);
        // A negative latency in the table: the times are in tenths of a millisecond.
        const qint64 unit = latencyMs < 0 ? kMs / 10 : kMs;
        const qint64 latency = latencyMs < 0 ? -latencyMs * kMs : latencyMs * kMs;
        AdapterHandOver adapter(latency);
        for (qsizetype i = 0; i < byteMs.size(); ++i)
            adapter.Receive(char(i), byteMs[i] * unit);
        Times handedAt;
        Sizes sizes;
        QByteArray all;
        while (const auto at = adapter.NextHandOverAt()) {
            QVERIFY(adapter.Take(*at - 1).empty()); // never before its time
            const auto packets = adapter.Take(*at);
            QCOMPARE(packets.size(), size_t(1));
            handedAt << *at / unit;
            sizes << int(packets.front().size());
            all += packets.front();
        }
        QCOMPARE(handedAt, packetMs);
        QCOMPARE(sizes, packetSizes);
        QCOMPARE(all.size(), byteMs.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            QCOMPARE(all[i], char(i)); // in order, none lost
        QVERIFY(adapter.IsEmpty());
    }

    // A sleepy reader that looks late gets every packet that was due, in order.
    void lateLookGetsAllDuePackets()
    {
        AdapterHandOver adapter(16 * kMs);
        for (int i = 0; i < 70; ++i)
            adapter.Receive(char(i), i * kMs / 10);
        const auto packets = adapter.Take(1000 * kMs);
        QCOMPARE(packets.size(), size_t(2));
        QCOMPARE(packets[0].size(), AdapterHandOver::kPacketBytes);
        QCOMPARE(packets[1].size(), 70 - AdapterHandOver::kPacketBytes);
        QVERIFY(adapter.IsEmpty());
    }
};

QTEST_GUILESS_MAIN(SimPacingTest)
#include "tst_simpacing.moc"
