// The trend summary's numbers: one rule for a reading, the span's minimum and
// maximum and its mean, the decimals of the quantity's unit, as the other tools
// show their values.

#include "TrendText.h"

#include <QTest>

// Runs two formatting functions of the trend summary through tables of cases: one makes the text
// of a single value, the other the four cells of a row from a latest reading and the span's
// minimum, maximum and mean. Each test function runs once for each row that its _data function
// adds and takes its inputs and the expected text from there. The optional Reading is declared to
// Qt here so that a table column can carry it.
Q_DECLARE_METATYPE(std::optional<Reading>)

class tst_trendtext : public QObject
{
    Q_OBJECT

private slots:
    void valuesHaveTheDecimalsOfTheirUnit_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.1 degree") << 25.3 << 1 << QStringLiteral("25.3");
        QTest::newRow("0.1 degree, whole") << 25.0 << 1 << QStringLiteral("25.0");
        QTest::newRow("0.01 degree, whole") << 25.0 << 2 << QStringLiteral("25.00");
        QTest::newRow("0.01 degree, a tenth") << 25.2 << 2 << QStringLiteral("25.20");
        QTest::newRow("0.01 degree, below zero") << -0.05 << 2 << QStringLiteral("-0.05");
        QTest::newRow("ohms") << 12345.0 << 0 << QStringLiteral("12345");
        // Means of readings: a sum of tenths is seldom exact in binary.
        QTest::newRow("mean of 25.1 and 25.2, a half goes up") << (25.1 + 25.2) / 2 << 1 << QStringLiteral("25.2");
        // Halves are rounded away from zero: -25.15 gives -25.2 just as 25.15 gives 25.2, so a
        // value and its negative differ only in the sign.
        QTest::newRow("mean of -25.1 and -25.2, a half goes down")
            << (-25.1 + -25.2) / 2 << 1 << QStringLiteral("-25.2");
        QTest::newRow("mean of 25.12 and 25.13") << (25.12 + 25.13) / 2 << 2 << QStringLiteral("25.13");
        // The sum of 0.1 and 0.2 is slightly above 0.3 in binary; the excess must not reach the
        // text.
        QTest::newRow("mean of 0.1, 0.2") << (0.1 + 0.2) / 2 << 2 << QStringLiteral("0.15");
        QTest::newRow("mean of three tenths") << (25.3 + 25.5 + 25.1) / 3 << 1 << QStringLiteral("25.3");
        // Rounding has to happen in one step: by way of 25.15 this value would end as 25.2.
        QTest::newRow("mean just under a half") << 25.149 << 1 << QStringLiteral("25.1");
        QTest::newRow("mean of ohms") << 12345.5 << 0 << QStringLiteral("12346");
        // A mean a hair below zero rounds to zero, without a sign.
        QTest::newRow("no minus zero at 0.1") << -0.04 << 1 << QStringLiteral("0.0");
        QTest::newRow("no minus zero at 0.01") << -0.004 << 2 << QStringLiteral("0.00");
        QTest::newRow("no minus zero in ohms") << -0.4 << 0 << QStringLiteral("0");
        // A NaN gives an empty text, so a cell stays blank.
        QTest::newRow("not a number") << std::nan("") << 1 << QString();
    }
    void valuesHaveTheDecimalsOfTheirUnit()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(TrendValueText(value, decimals), text);
    }

    void aRowReadsAlikeInEveryCell_data()
    {
        QTest::addColumn<std::optional<Reading>>("latest");
        QTest::addColumn<bool>("summarised");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QStringList>("texts");
        // A whole reading in 0.01 degree keeps its decimals ("25.00", not "25").
        QTest::newRow("0.01 degree") << std::optional(Reading::Number(2500, 100)) << true << 2
                                     << QStringList{"25.00", "24.50", "25.25", "24.88"};
        // 25.25 and 24.875 are exact in binary, so 25.3 here and 24.88 above come from true halves
        // going up; rounding halves to even would give 25.2.
        QTest::newRow("0.1 degree") << std::optional(Reading::Number(250, 10)) << true << 1
                                    << QStringList{"25.0", "24.5", "25.3", "24.9"};
        QTest::newRow("a failed sensor, the span's values still shown")
            << std::optional(Reading::SensorFault()) << true << 1 << QStringList{"错误", "24.5", "25.3", "24.9"};
        // An absent value leaves its cell empty, whatever the other cells hold.
        QTest::newRow("nothing read yet") << std::optional<Reading>() << false << 1 << QStringList{"", "", "", ""};
        QTest::newRow("a reading, but no value in the span")
            << std::optional(Reading::SensorFault()) << false << 2 << QStringList{"错误", "", "", ""};
    }
    void aRowReadsAlikeInEveryCell()
    {
        QFETCH(std::optional<Reading>, latest);
        QFETCH(bool, summarised);
        QFETCH(int, decimals);
        QFETCH(QStringList, texts);
        TrendSummaryValues values{latest, std::nullopt, std::nullopt, std::nullopt};
        if (summarised) {
            values.min = 24.5;
            values.max = 25.25;
            values.mean = 24.875;
        }
        QCOMPARE(TrendSummaryTexts(values, decimals), texts);
    }
};

// No widget is made, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_trendtext)
#include "tst_trendtext.moc"
