// Whether a channel is fit to ship, by a table: sensor present, resistance
// plausible, temperature within the tolerance of the reference.

#include "ModuleCheck.h"

#include <QTest>

// Runs CheckChannel over a table of readings and compares the verdict and, where it counts, the
// deviation. Qt Test calls channel once for each row that channel_data fills in, and QFETCH picks
// the columns up by name, so names and types must agree in both. The verdict travels through a
// QVariant, which is why the enum is declared as a metatype here.
Q_DECLARE_METATYPE(ChannelVerdict)

class tst_modulecheck : public QObject
{
    Q_OBJECT

private slots:
    void channel_data()
    {
        QTest::addColumn<QList<int>>("temperatures");
        QTest::addColumn<QList<int>>("resistances");
        QTest::addColumn<bool>("hundredths");
        // Reference, tolerance and deviation are in hundredths; the temperatures are in tenths
        // unless the hundredths column is true. So 251 counts as 2510, and 2510 - 2500 gives a
        // deviation of 10, which still passes a tolerance of 10.
        QTest::addColumn<int>("reference");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<ChannelVerdict>("verdict");
        QTest::addColumn<int>("deviation");

        using V = ChannelVerdict;
        using L = QList<int>;
        // clang-format off
        QTest::newRow("on the reference")      << L{250, 250}   << L{10000} << false << 2500 << 10 << V::Pass << 0;
        QTest::newRow("at the tolerance")      << L{251}        << L{9950}  << false << 2500 << 10 << V::Pass << 10;
        QTest::newRow("beyond the tolerance")  << L{252}        << L{9900}  << false << 2500 << 10 << V::OutsideTolerance << 20;
        QTest::newRow("below, beyond")         << L{2488, 2489} << L{10050} << true  << 2500 << 10 << V::OutsideTolerance << -11;
        // A mean ending in a half goes upwards: 2504.5 counts as 2505, deviation 5, and in the row
        // before last 2488.5 counts as 2489, deviation -11.
        QTest::newRow("hundredths mean")       << L{2504, 2505} << L{10000} << true  << 2500 << 5  << V::Pass << 5;
        QTest::newRow("negative reference")    << L{-200}       << L{48000} << false << -2000 << 10 << V::Pass << 0;
        // One faulty reading condemns the channel, even beside a good one.
        QTest::newRow("sensor fault")          << L{250, -2048} << L{10000} << false << 2500 << 10 << V::SensorFault << 0;
        QTest::newRow("open: resistance top")  << L{250}        << L{65535} << false << 2500 << 10 << V::ResistanceImplausible << 0;
        QTest::newRow("shorted")               << L{250}        << L{0}     << false << 2500 << 10 << V::ResistanceImplausible << 0;
        QTest::newRow("lowest plausible")      << L{250}        << L{100}   << false << 2500 << 10 << V::Pass << 0;
        QTest::newRow("below plausible")       << L{250}        << L{99}    << false << 2500 << 10 << V::ResistanceImplausible << 0;
        QTest::newRow("no temperatures")       << L{}           << L{10000} << false << 2500 << 10 << V::NoReadings << 0;
        QTest::newRow("no resistances")        << L{250}        << L{}      << false << 2500 << 10 << V::NoReadings << 0;
        // clang-format on
    }

    void channel()
    {
        QFETCH(QList<int>, temperatures);
        QFETCH(QList<int>, resistances);
        QFETCH(bool, hundredths);
        QFETCH(int, reference);
        QFETCH(int, tolerance);
        QFETCH(ChannelVerdict, verdict);
        QFETCH(int, deviation);
        const ChannelCheck check = CheckChannel({temperatures, resistances}, hundredths, reference, tolerance);
        QCOMPARE(check.verdict, verdict);
        // For the other verdicts the deviation is not compared; the 0 in their rows just fills the
        // column.
        if (verdict == ChannelVerdict::Pass || verdict == ChannelVerdict::OutsideTolerance)
            QCOMPARE(check.deviationHundredths, int64_t(deviation));
    }
};

QTEST_GUILESS_MAIN(tst_modulecheck)
#include "tst_modulecheck.moc"
