// How the virtual module cuts the received bytes into request frames.

#include "FrameBuilder.h"
#include "RequestFramer.h"

#include <QTest>

// Checks when RequestFramer gives a request back and how long a pause FrameGapMs asks for on a
// given line. The times are passed in by hand, so nothing here waits on a real clock. Append
// stores bytes with their arrival time, and Take returns a frame once its length is complete, the
// gap after the last byte has run out, or too many bytes have piled up. Take hands over one frame
// per call and returns nothing while the bytes are still open.
class SimFramerTest : public QObject
{
    Q_OBJECT

private slots:
    void completeByLength_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("read") << frameOf("01 03 00 28 00 02");
        QTest::newRow("write single") << frameOf("01 06 01 F4 FF CE");
        QTest::newRow("write multiple") << frameOf("01 10 01 F4 00 02 04 FF CE 00 96");
        QTest::newRow("station 0") << frameOf("00 03 00 00 00 05");
    }

    // Fed in any two pieces without a pause, the request comes out whole as soon
    // as its last byte is in, and not a moment before.
    void completeByLength()
    {
        QFETCH(QByteArray, request);
        for (qsizetype split = 1; split < request.size(); ++split) {
            RequestFramer framer(5);
            // The times 100 to 102 stay inside the gap of 5, so only the length can finish the
            // frame.
            framer.Append(request.first(split), 100);
            QVERIFY(!framer.Take(101));
            framer.Append(request.sliced(split), 102);
            QCOMPARE(framer.Take(102), std::optional<QByteArray>(request));
            QVERIFY(framer.IsEmpty());
        }
    }

    void backToBackRequests()
    {
        const QByteArray a = frameOf("01 03 00 28 00 02");
        const QByteArray b = frameOf("01 06 01 F4 00 05");
        RequestFramer framer(5);
        framer.Append(a + b, 10);
        QCOMPARE(framer.Take(10), std::optional<QByteArray>(a));
        QCOMPARE(framer.Take(10), std::optional<QByteArray>(b));
        QVERIFY(!framer.Take(10));
    }

    void gapEndsWhatLengthCannot_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray badCrc = frameOf("01 03 00 28 00 02");
        // Byte 6 is the first of the two CRC bytes, so the request keeps its full length but fails
        // its check.
        badCrc[6] = char(badCrc.at(6) ^ 1);
        QTest::newRow("unknown function") << frameOf("01 04 00 00 00 01");
        QTest::newRow("bad CRC") << badCrc;
        QTest::newRow("short read") << QByteArray::fromHex("010300");
    }

    void gapEndsWhatLengthCannot()
    {
        QFETCH(QByteArray, bytes);
        RequestFramer framer(30);
        framer.Append(bytes, 1000);
        // 1000 + 30 = 1030, and the gap counts as over at 1030 itself.
        QCOMPARE(framer.GapEndsAt(), std::optional<qint64>(1030));
        QVERIFY(!framer.Take(1029));
        QCOMPARE(framer.Take(1030), std::optional<QByteArray>(bytes));
        QVERIFY(!framer.GapEndsAt());
    }

    void gapCountsFromTheLastByte()
    {
        RequestFramer framer(10);
        framer.Append(QByteArray::fromHex("0104"), 0);
        framer.Append(QByteArray::fromHex("0000"), 8);
        // Counted from the first bytes, the gap would have ended at 10; the bytes at 8 move its
        // end to 18.
        QVERIFY(!framer.Take(12));
        QCOMPARE(framer.Take(18), std::optional<QByteArray>(QByteArray::fromHex("01040000")));
    }

    void endlessNoiseIsCut()
    {
        RequestFramer framer(10);
        for (int i = 0; i < 300; ++i)
            framer.Append(QByteArray(1, char(0x55)), 0);
        // No time has passed, so the gap cannot release these bytes. Their number does, being past
        // the 256 bytes a Modbus RTU frame may have.
        const auto frame = framer.Take(0);
        QVERIFY(frame);
        QCOMPARE(frame->size(), 300);
    }

    void frameGap_data()
    {
        QTest::addColumn<uint>("baud");
        QTest::addColumn<int>("parity");
        QTest::addColumn<qint64>("gapMs");
        // The gap is 3.5 characters, rounded up, and at least 5 ms. At 9600 baud, 35 bits take
        // 3.65 ms, so the floor holds; 8E1 has 11 bits a character, so 38.5 bits at 1200 baud take
        // 32.1 ms and give 33.
        QTest::newRow("115200 floor") << 115200u << 0 << qint64(5);
        QTest::newRow("9600 floor") << 9600u << 0 << qint64(5);
        QTest::newRow("4800 8N1") << 4800u << 0 << qint64(8);  // 7.29 ms
        QTest::newRow("1200 8N1") << 1200u << 0 << qint64(30); // 29.2 ms
        QTest::newRow("1200 8E1") << 1200u << 2 << qint64(33); // 32.1 ms
        QTest::newRow("300 8N1") << 300u << 0 << qint64(117);
    }

    void frameGap()
    {
        QFETCH(uint, baud);
        QFETCH(int, parity);
        QFETCH(qint64, gapMs);
        QCOMPARE(FrameGapMs(LineSettings{baud, Parity(parity), StopBits::One}), gapMs);
    }
};

QTEST_GUILESS_MAIN(SimFramerTest)
#include "tst_simframer.moc"
