/*
 * Checks the CRC, hex text and number list helpers of Module1.h against fixed inputs and outputs.
 * Qt Test first runs a slot ending in _data to fill a table, then runs the slot of the same name
 * once per row, where QFETCH reads the cells by column name. The parsers report a refusal as an
 * empty optional, so their tables carry an ok column, and the expected value in a refused row is
 * only a filler. No state passes between the tests, so their order does not matter.
 */
#include "Module1.h"

#include <QTest>

namespace {
// fromHex skips characters that are not hex digits, so a typing slip in a literal gives shorter
// bytes, not an error.
QByteArray bytes(const char* hex) { return QByteArray::fromHex(hex); }
} // namespace

class tst_codec : public QObject
{
    Q_OBJECT
private slots:
    void crc_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("nums");
        QTest::addColumn<QByteArray>("crc");
        QTest::newRow("read CH1") << bytes("010300280001") << 6 << bytes("0402");
        QTest::newRow("probe") << bytes("000300000005") << 6 << bytes("8418");
        // With no byte to cover, the CRC stays at its start value FFFF. The negative count in the
        // next row must end the same way.
        QTest::newRow("no bytes") << bytes("010300280001") << 0 << bytes("FFFF");
        QTest::newRow("negative count") << bytes("01") << -3 << bytes("FFFF");
        QTest::newRow("covers only the first bytes") << bytes("010300280001AAAA") << 6 << bytes("0402");
        QTest::newRow("offsets write") << bytes("011001F4000204007DFFCE") << 11 << bytes("A0F4");
    }
    void crc()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, nums);
        QFETCH(QByteArray, crc);
        uint8_t lo = 0, hi = 0;
        GetCRC(data, static_cast<int16_t>(nums), lo, hi);
        // Low byte first, as Modbus RTU sends it: 0402 means lo is 04 and hi is 02. The casts give
        // both sides of QCOMPARE the same type.
        QCOMPARE(lo, static_cast<uint8_t>(crc[0]));
        QCOMPARE(hi, static_cast<uint8_t>(crc[1]));
    }

    void crcLandsInPlace()
    {
        // The request cycle closes a frame by writing the CRC into its own last two bytes.
        QByteArray frame = bytes("0103002800010000");
        uint8_t lo = 0, hi = 0;
        // Six is the frame's eight bytes less the two reserved for the CRC; counting those zeros
        // too would change the result.
        GetCRC(frame, 6, lo, hi);
        frame[6] = static_cast<char>(lo);
        frame[7] = static_cast<char>(hi);
        QCOMPARE(frame, bytes("0103002800010402"));
        QCOMPARE(WithCRC(bytes("010300280001")), frame);
    }

    void checkCrc_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("nums");
        QTest::addColumn<bool>("ok");
        // The count takes in the CRC: of 7 bytes, 5 are covered and the last 2 are compared.
        QTest::newRow("good reply") << bytes("01030200FD79C5") << 7 << true;
        QTest::newRow("last byte wrong") << bytes("01030200FD79C4") << 7 << false;
        // The CRC over no bytes is FFFF, so this frame would match itself. The refusal makes three
        // bytes the shortest good frame.
        QTest::newRow("two bytes, even FF FF") << bytes("FFFF") << 2 << false;
        QTest::newRow("empty") << QByteArray() << 0 << false;
        QTest::newRow("three bytes cover one") << WithCRC(bytes("01")) << 3 << true;
        QTest::newRow("exception reply") << WithCRC(bytes("018302")) << 5 << true;
        // The count claims 9 bytes where 7 exist, which must be refused without reading past the
        // end.
        QTest::newRow("count beyond the array") << bytes("01030200FD79C5") << 9 << false;
    }
    void checkCrc()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, nums);
        QFETCH(bool, ok);
        QCOMPARE(CheckCRC(frame, static_cast<int16_t>(nums)), ok);
    }

    void hexString_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("text");
        QTest::newRow("three bytes") << bytes("0AFF00") << QStringLiteral("0A FF 00");
        QTest::newRow("one byte, no space") << bytes("05") << QStringLiteral("05");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("upper case") << bytes("abcdef") << QStringLiteral("AB CD EF");
    }
    void hexString()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, text);
        QCOMPARE(GetHEXString(data), text);
    }

    void parseHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("spaces around") << QStringLiteral(" 01 03 00 3c 00 01 ") << true << bytes("0103003C0001");
        QTest::newRow("single digit") << QStringLiteral("5") << true << bytes("05");
        QTest::newRow("mixed case") << QStringLiteral("3c 3C fF") << true << bytes("3C3CFF");
        // Spaces at the ends are dropped, but a doubled one inside leaves an empty item between
        // its neighbours, and that fails the whole text.
        QTest::newRow("double space") << QStringLiteral("01  03") << false << QByteArray();
        QTest::newRow("empty") << QString() << false << QByteArray();
        QTest::newRow("only spaces") << QStringLiteral("   ") << false << QByteArray();
        QTest::newRow("not hex") << QStringLiteral("01 0G") << false << QByteArray();
        // Read as hex this is 256, one more than a byte holds.
        QTest::newRow("above 255") << QStringLiteral("100") << false << QByteArray();
        QTest::newRow("tab stays and fails") << QStringLiteral("\t01") << false << QByteArray();
        QTest::newRow("sign") << QStringLiteral("-1") << false << QByteArray();
        // Split at the space, the second item is a lone comma, which is not a hex number.
        QTest::newRow("trailing delimiter inside") << QStringLiteral("01 ,") << false << QByteArray();
    }
    void parseHex()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QByteArray, data);
        const auto parsed = GetByteArrForHexString(text, QStringLiteral(" "));
        QCOMPARE(parsed.has_value(), ok);
        // A failed QCOMPARE leaves the function, so the optional is dereferenced only when it
        // holds a value.
        if (ok)
            QCOMPARE(*parsed, data);
    }

    void parseHexOtherDelimiter()
    {
        QCOMPARE(GetByteArrForHexString(QStringLiteral("01,02"), QStringLiteral(",")).value(), bytes("0102"));
        QVERIFY(!GetByteArrForHexString(QStringLiteral("01,,02"), QStringLiteral(",")));
    }

    void hexRoundTrip()
    {
        QByteArray all;
        // The counter is an int because a byte-wide one would wrap before reaching 256 and the
        // loop would not end.
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        QCOMPARE(GetByteArrForHexString(GetHEXString(all), QStringLiteral(" ")).value(), all);
    }

    void commaList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int32_t>>("values");
        QTest::newRow("three") << QStringLiteral("300,600,1200") << true << QList<int32_t>{300, 600, 1200};
        QTest::newRow("scan list") << QStringLiteral("300,600,1200,2400,4800,9600,19200,38400,56000,57600,115200")
                                   << true << QList<int32_t>{300,   600,   1200,  2400,  4800,  9600,
                                                             19200, 38400, 56000, 57600, 115200};
        QTest::newRow("negative") << QStringLiteral("-5") << true << QList<int32_t>{-5};
        QTest::newRow("empty") << QString() << false << QList<int32_t>{};
        QTest::newRow("empty item") << QStringLiteral("300,,600") << false << QList<int32_t>{};
        QTest::newRow("not a number") << QStringLiteral("300,abc") << false << QList<int32_t>{};
        // This is 2^31, one above the largest int32_t, so it must be refused and not wrap to a
        // negative number.
        QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << false << QList<int32_t>{};
    }
    void commaList()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QList<int32_t>, values);
        const auto parsed = initArr_Long(text);
        QCOMPARE(parsed.has_value(), ok);
        if (ok)
            QCOMPARE(*parsed, values);
    }
};

// The helpers need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(tst_codec)
#include "tst_codec.moc"
