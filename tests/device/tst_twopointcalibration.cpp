// Two-point calibration of a thermistor's B value, by a table. The resistances
// of the good cases are those of 10 kOhm NTC thermistors with B 3950, 3435 and
// 3380 at the listed temperatures, worked out from the beta equation
// R = 10000 * exp(B * (1/T - 1/298.15)) and rounded to whole ohms as the
// module's resistance register holds them (0 °C, B 3950: 33621 ohm; 60 °C: 2486).

#include "TwoPointCalibration.h"

#include <QTest>

// Registers the enum with Qt's meta-type system so the table can hold it in a column and QFETCH
// can read it back.
Q_DECLARE_METATYPE(TwoPointError)

class tst_twopointcalibration : public QObject
{
    Q_OBJECT

private slots:
    // In the rows that expect an error the last column is a filler 0, since bValue() compares the
    // register value only for E::None.
    void bValue_data()
    {
        QTest::addColumn<double>("celsius1");
        QTest::addColumn<QList<int>>("ohms1");
        QTest::addColumn<bool>("fault1");
        QTest::addColumn<double>("celsius2");
        QTest::addColumn<QList<int>>("ohms2");
        QTest::addColumn<TwoPointError>("error");
        QTest::addColumn<int>("bRegister");

        using E = TwoPointError;
        using L = QList<int>;
        // clang-format off
        QTest::newRow("B3950 ice and 60 °C")     << 0.0  << L{33621} << false << 60.0  << L{2486}  << E::None << 3950;
        // Whole ohms cost a unit here: ln(33621 / 698) = 3.8747 over 1/273.15 - 1/373.15 =
        // 0.00098110 gives 3949.3, so 3949 is expected rather than 3950.
        QTest::newRow("B3950 ice and boiling")   << 0.0  << L{33621} << false << 100.0 << L{698}   << E::None << 3949;
        QTest::newRow("B3950 25 and 85 °C")      << 25.0 << L{10000} << false << 85.0  << L{1087}  << E::None << 3949;
        // Swapping the points changes the sign of both the logarithm and the difference of 1/T, so
        // B comes out as in the first row.
        QTest::newRow("B3950 warm point first")  << 60.0 << L{2486}  << false << 0.0   << L{33621} << E::None << 3950;
        QTest::newRow("B3435 ice and 60 °C")     << 0.0  << L{28704} << false << 60.0  << L{2981}  << E::None << 3435;
        QTest::newRow("B3435 25 and 85 °C")      << 25.0 << L{10000} << false << 85.0  << L{1451}  << E::None << 3435;
        QTest::newRow("B3380 ice and boiling")   << 0.0  << L{28224} << false << 100.0 << L{1024}  << E::None << 3380;
        // Exactly 5 K apart is still accepted. Over so short a span one ohm at the warm point
        // moves B by about 4, which is why rounded resistances give 3382 for a B of 3380.
        QTest::newRow("B3380 5 K apart")         << 40.0 << L{5810}  << false << 45.0  << L{4903}  << E::None << 3382;
        // The lists may differ in length, as each point is averaged by itself: three readings give
        // 33621 and two give 2486.
        QTest::newRow("means of noisy reads")    << 0.0  << L{33620, 33622, 33621} << false << 60.0 << L{2485, 2487} << E::None << 3950;

        // Equal temperatures would make the difference of 1/T zero, so no quotient exists whatever
        // the resistances are.
        QTest::newRow("same temperature")        << 25.0 << L{10000} << false << 25.0  << L{9000}  << E::SameTemperature << 0;
        QTest::newRow("4.9 K apart")             << 40.0 << L{5810}  << false << 44.9  << L{4920}  << E::PointsTooClose << 0;
        QTest::newRow("sensor fault shown")      << 0.0  << L{33621} << true  << 60.0  << L{2486}  << E::SensorFault << 0;
        // 65535 is the largest value of a 16-bit register and counts as a sensor fault even though
        // the point's fault flag is false.
        QTest::newRow("resistance at its top")   << 0.0  << L{65535} << false << 60.0  << L{2486}  << E::SensorFault << 0;
        // One reading at the top spoils the whole point. The mean of 2486 and 65535 would be
        // 34010.5, which looks like an ordinary resistance, so the test has to be made on the
        // single readings.
        QTest::newRow("open at the second point") << 0.0 << L{33621} << false << 60.0  << L{2486, 65535} << E::SensorFault << 0;
        // Zero or negative ohms have no logarithm and must be refused before the equation is used.
        QTest::newRow("shorted sensor")          << 0.0  << L{33621} << false << 60.0  << L{0}     << E::ResistanceNotPositive << 0;
        QTest::newRow("negative reading")        << 0.0  << L{-5}    << false << 60.0  << L{2486}  << E::ResistanceNotPositive << 0;
        // ln(1) is 0, so B would be 0; this case has its own error and is not reported as
        // OutOfRange.
        QTest::newRow("resistance unchanged")    << 0.0  << L{10000} << false << 60.0  << L{10000} << E::ResistanceUnchanged << 0;
        // The first row's resistances exchanged give B near -3950, below the accepted range.
        QTest::newRow("rises with temperature")  << 0.0  << L{2486}  << false << 60.0  << L{33621} << E::OutOfRange << 0;
        // ln(60) over the small 1/T difference between 0 and 5 °C gives a B of about 62200, too
        // large for the register.
        QTest::newRow("B above 32767")           << 0.0  << L{60000} << false << 5.0   << L{1000}  << E::OutOfRange << 0;
        // An empty list must be told apart from a short circuit, because MeanResistance() returns
        // 0 for it.
        QTest::newRow("no readings")             << 0.0  << L{}      << false << 60.0  << L{2486}  << E::NoReadings << 0;
        QTest::newRow("below absolute zero")     << -274.0 << L{33621} << false << 60.0 << L{2486} << E::TemperatureNotPhysical << 0;
        // clang-format on
    }

    void bValue()
    {
        QFETCH(double, celsius1);
        QFETCH(QList<int>, ohms1);
        QFETCH(bool, fault1);
        QFETCH(double, celsius2);
        QFETCH(QList<int>, ohms2);
        QFETCH(TwoPointError, error);
        QFETCH(int, bRegister);
        // The second point's fault flag is always false here, so the flag itself is exercised
        // through the first point.
        const TwoPointResult r = ComputeBValue({celsius1, ohms1, fault1}, {celsius2, ohms2, false});
        QCOMPARE(r.error, error);
        if (error == TwoPointError::None) {
            QCOMPARE(r.bRegister, bRegister);
            QVERIFY(r.bRegister >= kBValueRegisterMin && r.bRegister <= kBValueRegisterMax);
        }
    }

    // The refusals a window or command line gives before it reads anything.
    void referencesAloneRefuse_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<bool>("hasSecond");
        QTest::addColumn<double>("second");
        QTest::addColumn<TwoPointError>("error");
        using E = TwoPointError;
        // With hasSecond false the second temperature is not passed on; its 0.0 would otherwise
        // count as the same temperature as the first.
        QTest::newRow("first bath alone") << 0.0 << false << 0.0 << E::None;
        // Absolute zero itself is refused, not just what lies below it.
        QTest::newRow("first below absolute zero") << -273.15 << false << 0.0 << E::TemperatureNotPhysical;
        QTest::newRow("second below absolute zero") << 0.0 << true << -300.0 << E::TemperatureNotPhysical;
        // NaN compares false with everything, so a plain "too low" or "too close" comparison would
        // let it through.
        QTest::newRow("not a number") << qQNaN() << true << 60.0 << E::TemperatureNotPhysical;
        QTest::newRow("same twice") << 25.0 << true << 25.0 << E::SameTemperature;
        QTest::newRow("too close") << 20.0 << true << 24.99 << E::PointsTooClose;
        // The limit belongs to the accepted side: 5.00 K passes, while the 4.99 K of the row above
        // does not.
        QTest::newRow("just far enough") << 20.0 << true << 25.0 << E::None;
        QTest::newRow("second colder") << 60.0 << true << 0.0 << E::None;
    }
    void referencesAloneRefuse()
    {
        QFETCH(double, first);
        QFETCH(bool, hasSecond);
        QFETCH(double, second);
        // An absent second bath is passed as an empty optional, which limits the check to the
        // first temperature.
        QTEST(ReferenceError(first, hasSecond ? std::optional<double>(second) : std::nullopt), "error");
    }

    void meanResistance()
    {
        // An empty list must yield 0 and not a division by zero.
        QCOMPARE(MeanResistance({}), 0.0);
        // The mean keeps its half ohm; integer division would give 2485.
        QCOMPARE(MeanResistance({2485, 2486}), 2485.5);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_twopointcalibration)
#include "tst_twopointcalibration.moc"
