// Reading the operator's numbers, encoding them into register values, and the
// plain decimal text of a scaled value.

#include "DecimalText.h"
#include "FieldEncoding.h"
#include "ScaledText.h"

#include <QTest>
#include <limits>

namespace {

// Stands for "no value" in the qint64 columns, so a refusal can be compared like a number. It must
// stay outside the results the rows expect; the largest magnitude among them is 999999999999999.
constexpr qint64 kNone = std::numeric_limits<qint64>::min();

qint64 OrNone(std::optional<int64_t> v) { return v ? *v : kNone; }
qint64 OrNone(std::optional<int> v) { return v ? *v : kNone; }

// Which register encoding a row checks.
enum class Field { Offset, BValue, Station };

} // namespace

// Makes Field usable as a test column in addColumn and QFETCH. The macro has to stand outside the
// unnamed namespace, at global scope.
Q_DECLARE_METATYPE(Field)

class tst_fieldencoding : public QObject
{
    Q_OBJECT
private slots:
    void scaledDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shift");
        QTest::addColumn<qint64>("value");

        // Texts go through UTF-8 because one row holds a full-width digit, which Latin-1 cannot
        // carry. An empty text gets a visible tag so that its row can be recognised in the output.
        const auto row = [](const char* text, int shift, qint64 value) {
            QTest::newRow(text[0] ? text : "<empty>") << QString::fromUtf8(text) << shift << value;
        };
        row("1.25", 2, 125);
        // The shift moves the decimal point to the right before rounding, and a tie goes to the
        // even neighbour: 0.125 becomes 12.5 and then 12, while 0.135 becomes 13.5 and then 14.
        row("0.125", 2, 12);
        row("0.135", 2, 14);
        row("-0.5", 2, -50);
        row("0.005", 2, 0);
        row("0.015", 2, 2); // a double gives 1.4999999999999998 here
        row("-0.015", 2, -2);
        // Digits past the half decide: 0.51 is above a tie and gives 1, while the trailing zeros
        // of 0.500 in the next row leave it a tie, which goes to 0.
        row("0.0051", 2, 1);
        row("0.00500", 2, 0);
        row(".5", 0, 0);
        row("1.5", 0, 2);
        row("2.5", 0, 2);
        row("3950.5", 0, 3950);
        row("-3950.5", 0, -3950);
        row("+3", 0, 3);
        row("5.", 0, 5);
        row("007", 0, 7);
        // 32767.5 goes to the even 32768. No register range applies at this level; OffsetRegister
        // refuses the same text in registers_data().
        row("327.675", 2, 32768);
        row("999999999999999", 0, 999999999999999LL);
        row("1000000000000000", 0, kNone);
        row("999999999999998.5", 0, 999999999999998LL); // the even neighbour stays below the limit
        row("999999999999999.5", 0, kNone);             // rounds up to 10^15
        row("-999999999999999.5", 0, kNone);
        // The limit applies after the shift: the text is below 10^14, but 999999999999999.5 rounds
        // to 10^15 and is refused.
        row("99999999999999.95", 1, kNone);
        // From here on the text itself is refused: blanks are not trimmed, and exponents, hex
        // prefixes and decimal commas are not read. A point or a sign alone fails for want of a
        // digit, though ".5" and "5." pass above.
        row("", 0, kNone);
        row(" ", 0, kNone);
        row(" 1", 0, kNone);
        row("1 ", 0, kNone);
        row("1 2", 0, kNone);
        row("abc", 0, kNone);
        row("1e2", 0, kNone);
        row("0x10", 0, kNone);
        row("1,5", 0, kNone);
        row("1.2.3", 0, kNone);
        row("--1", 0, kNone);
        row("-", 0, kNone);
        row(".", 0, kNone);
        row("nan", 0, kNone);
        row("inf", 0, kNone);
        row("１", 0, kNone); // a full-width digit
    }
    void scaledDecimal()
    {
        QFETCH(QString, text);
        QFETCH(int, shift);
        QFETCH(qint64, value);
        QCOMPARE(OrNone(ScaledDecimal(text, shift)), value);
    }

    void registers_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");

        const auto row = [](Field field, const char* text, qint64 value) {
            const char* name = field == Field::Offset ? "offset" : field == Field::BValue ? "B" : "station";
            QTest::addRow("%s %s", name, text) << field << QString::fromUtf8(text) << value;
        };
        row(Field::Offset, "327.67", 32767);
        row(Field::Offset, "327.674", 32767);
        // The range is checked on the rounded value: 327.674 gives 32767.4 and fits as 32767, but
        // 32767.5 goes to the even 32768, one past the signed 16-bit maximum.
        row(Field::Offset, "327.675", kNone);
        row(Field::Offset, "-327.68", -32768);
        row(Field::Offset, "-327.685", -32768); // -32768.5 goes to the even -32768
        row(Field::Offset, "-327.69", kNone);
        row(Field::BValue, "32767", 32767);
        row(Field::BValue, "32767.5", kNone);
        row(Field::BValue, "-32768.5", -32768);
        row(Field::BValue, "-32769", kNone);
        row(Field::Station, "0", 0);
        row(Field::Station, "65535", 65535);
        row(Field::Station, "65536", kNone);
        row(Field::Station, "-1", kNone);
        row(Field::Station, "300.0", 300);
        // A station takes no fraction. Rounding would turn 300.5 into 300, yet it is refused;
        // 300.0 passes because its fraction is zero.
        row(Field::Station, "300.5", kNone);
    }
    void registers()
    {
        QFETCH(Field, field);
        QFETCH(QString, text);
        QFETCH(qint64, value);
        std::optional<int> encoded;
        switch (field) {
        case Field::Offset: encoded = OffsetRegister(text); break;
        case Field::BValue: encoded = BValueRegister(text); break;
        case Field::Station: encoded = StationRegister(text); break;
        }
        QCOMPARE(OrNone(encoded), value);
    }

    void addressPair_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pair");
        QTest::newRow("1") << "1"
                           << "01";
        QTest::newRow("10") << "10"
                            << "0A";
        QTest::newRow("255") << "255"
                             << "FF";
        QTest::newRow("0") << "0"
                           << "00";
        // 256 is 100 in hex; cut to two digits it would read 00, another address, so it is refused
        // and not truncated.
        QTest::newRow("256 would be station 0") << "256"
                                                << "";
        QTest::newRow("-1") << "-1"
                            << "";
        QTest::newRow("1.5") << "1.5"
                             << "";
        QTest::newRow("space") << " "
                               << "";
    }
    void addressPair()
    {
        QFETCH(QString, text);
        QFETCH(QString, pair);
        // A refusal becomes an empty string here, which is why the refused rows expect "".
        QCOMPARE(AddressPair(text).value_or(QString()), pair);
    }

    void registerPairs_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("pairs");
        QTest::newRow("125") << 125 << "00 7D";
        // Negative values appear in two's complement: 65536 - 50 = 65486, which is FF CE. With
        // 65535 below, the rows reach into both the signed and the unsigned 16-bit range.
        QTest::newRow("-50") << -50 << "FF CE";
        QTest::newRow("-32768") << -32768 << "80 00";
        QTest::newRow("65535") << 65535 << "FF FF";
    }
    void registerPairs()
    {
        QFETCH(int, value);
        QFETCH(QString, pairs);
        QCOMPARE(RegisterPairs(value), pairs);
    }

    void scaledText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<QString>("text");
        const auto row = [](int value, int divisor, const char* text) {
            QTest::addRow("%d/%d", value, divisor) << value << divisor << QString::fromLatin1(text);
        };
        row(2512, 10, "251.2");
        row(2500, 100, "25");
        // The integer quotient of -5 / 100 is 0, which has no sign, so the minus has to be carried
        // separately from the whole part.
        row(-5, 100, "-0.05");
        row(0, 100, "0");
        row(2510, 10, "251");
        row(2510, 100, "25.1");
        row(1, 100, "0.01");
        row(-2048, 100, "-20.48");
        row(32767, 100, "327.67");
        row(-32768, 10, "-3276.8");
        row(2499, 100, "24.99");
        row(10, 10, "1");
    }
    void scaledText()
    {
        QFETCH(int, value);
        QFETCH(int, divisor);
        QFETCH(QString, text);
        QCOMPARE(ScaledText(value, divisor), text);
    }

    // Seven significant digits at most, and never an exponent.
    void plainSingleText_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("third") << 1.0f / 3.0f << "0.3333333";
        QTest::newRow("seven digits") << 1234567.0f << "1234567";
        // Rounding to seven digits gives 1234568, and a zero fills the lost place so that the
        // magnitude stays.
        QTest::newRow("eight digits") << 12345678.0f << "12345680";
        QTest::newRow("tiny") << 1e-7f << "0.0000001";
        QTest::newRow("large") << 1e10f << "10000000000";
        QTest::newRow("rounds up a decade") << 9.9999999f << "10";
        QTest::newRow("negative") << -0.1f << "-0.1";
    }
    void plainSingleText()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(PlainSingleText(value), text);
    }

    // The tools' form: the decimals of the unit, always.
    void fixedScaledText_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole tenths") << qint64(250) << 10 << "25.0";
        QTest::newRow("tenths") << qint64(255) << 10 << "25.5";
        QTest::newRow("whole hundredths") << qint64(2500) << 100 << "25.00";
        QTest::newRow("small negative") << qint64(-5) << 100 << "-0.05";
        QTest::newRow("negative tenths") << qint64(-222) << 10 << "-22.2";
        QTest::newRow("zero") << qint64(0) << 100 << "0.00";
        QTest::newRow("no unit") << qint64(3950) << 1 << "3950";
        // This value has no positive counterpart in qint64, so negating it to get at the digits
        // would overflow.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << 100 << "-92233720368547758.08";
    }
    void fixedScaledText()
    {
        QFETCH(qint64, value);
        QFETCH(int, divisor);
        QFETCH(QString, text);
        QCOMPARE(FixedScaledText(value, divisor), text);
    }
};

QTEST_APPLESS_MAIN(tst_fieldencoding)
#include "tst_fieldencoding.moc"
