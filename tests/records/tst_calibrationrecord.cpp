// The record a calibration leaves, by a table: which values it names, how it
// spells them (as write and history do), and what it says on PASS and FAIL.

#include "CalibrationRecord.h"

#include <QTest>

namespace {

// "offset1 0.50->-0.89" per value, in the record's order.
QStringList Shown(const QList<ValueChange>& values)
{
    // The text on each side of the arrow is taken as the record holds it, so a value left empty
    // shows as nothing there: "ohms2 ->".
    QStringList shown;
    for (const ValueChange& v : values)
        shown << QStringLiteral("%1 %2->%3").arg(v.name, v.before, v.after);
    return shown;
}

} // namespace

// QTest carries table cells in a QVariant, which needs this for a type of one's own. It must stand
// at global scope, before the class whose columns and QFETCH use the type.
Q_DECLARE_METATYPE(CalibrationFacts)

class TestCalibrationRecord : public QObject
{
    Q_OBJECT

private slots:
    void valuesAreSpeltAsHistoryShowsThem_data()
    {
        QTest::addColumn<CalibrationFacts>("facts");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("reason");

        // One point: the single reference goes in reference2 and comes out under the name "at".
        // Offsets and references are in hundredths, so -89 is spelt -0.89, and channel 2 gives the
        // name offset2.
        CalibrationFacts one;
        one.channel = 2;
        one.reference2 = 2501;
        one.offsetBefore = -100;
        one.offsetAfter = -89;
        one.passed = true;
        one.reason = QStringLiteral("left over"); // a PASS has no reason
        QTest::newRow("one point, passed")
            << one << QStringList{"offset2 -1.00->-0.89", "at 25.01->25.01"} << true << "";

        // The channel is left at its default, which the expected name offset1 relies on. Before
        // and after are equal because nothing was written.
        CalibrationFacts refused;
        refused.reference2 = -5; // -0.05: the sign is kept below one degree
        refused.offsetBefore = 5;
        refused.offsetAfter = 5;
        refused.reason = QStringLiteral("the channel shows a failed sensor");
        QTest::newRow("one point, refused before writing")
            << refused << QStringList{"offset1 0.05->0.05", "at -0.05->-0.05"} << false
            << "the channel shows a failed sensor";

        // Two points add the B value and both measured resistances. B is a whole number, not
        // hundredths (3950 stays "3950"); ohms keep one decimal, so 2664.26 is rounded to 2664.3.
        CalibrationFacts two;
        two.twoPoint = true;
        two.reference1 = 0;
        two.reference2 = 6000;
        two.ohms1 = 32108.0;
        two.ohms2 = 2664.26;
        two.offsetBefore = 0;
        two.offsetAfter = 0;
        two.bBefore = 3950;
        two.bAfter = 3800;
        two.passed = true;
        QTest::newRow("two points, passed")
            << two << QStringList{"offset1 0.00->0.00",     "b1 3950->3800",       "point1 0.00->0.00",
                                  "ohms1 32108.0->32108.0", "point2 60.00->60.00", "ohms2 2664.3->2664.3"}
            << true << "";

        // An emptied result leaves its after side blank while the before side stays. The measured
        // ohms fill both sides from one value, so without ohms2 both are blank.
        CalibrationFacts lost = two;
        lost.channel = 2;
        lost.offsetAfter.reset(); // the write's reply never came: not confirmed
        lost.bAfter.reset();
        lost.ohms2.reset();
        lost.passed = false;
        lost.reason = QStringLiteral("no reply");
        QTest::newRow("two points, unconfirmed write")
            << lost << QStringList{"offset2 0.00->",         "b2 3950->",           "point1 0.00->0.00",
                                   "ohms1 32108.0->32108.0", "point2 60.00->60.00", "ohms2 ->"}
            << false << "no reply";
    }
    void valuesAreSpeltAsHistoryShowsThem()
    {
        QFETCH(CalibrationFacts, facts);
        // These fields are the same for every row and are copied into the record unchanged, so
        // they are set here rather than in the table.
        facts.tool = QStringLiteral("zrv7716 1.0");
        facts.moduleId = 14975;
        facts.station = 7;
        facts.line = QStringLiteral("9600 8N1");
        facts.batch = QStringLiteral("B1");
        const ProductionRecord r = CalibrationRecord(facts);
        QTEST(Shown(r.values), "values");
        QTEST(r.passed, "passed");
        QTEST(r.reason, "reason");
        QCOMPARE(r.job, QStringLiteral("calibrate"));
        QCOMPARE(r.tool, facts.tool);
        QCOMPARE(r.moduleId, std::optional<qint64>(14975));
        QCOMPARE(r.station, 7);
        QCOMPARE(r.line, facts.line);
        QCOMPARE(r.batch, facts.batch);
        // The UUID cannot be foretold, so the test asks for no more than that there is one.
        QVERIFY(!r.uuid.isEmpty());
        QCOMPARE(r.timeUtc.timeSpec(), Qt::UTC);
        // It survives the queue's JSON form whole.
        QCOMPARE(RecordFromJson(RecordJson(r)), std::optional<ProductionRecord>(r));
    }

    void hundredthsText_data()
    {
        // The cells below are written qint64(...) because QTest wants the streamed type to match
        // the column's type exactly; a plain int would stop the test.
        QTest::addColumn<qint64>("hundredths");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0.00";
        QTest::newRow("positive") << qint64(2501) << "25.01";
        // Whole degrees alone would lose the sign here: -5 / 100 is 0 in integer division, and 0
        // has no minus.
        QTest::newRow("negative below one") << qint64(-5) << "-0.05";
        QTest::newRow("negative") << qint64(-32768) << "-327.68";
        QTest::newRow("whole") << qint64(6000) << "60.00";
    }
    void hundredthsText()
    {
        QFETCH(qint64, hundredths);
        QTEST(HundredthsRecordText(hundredths), "text");
    }
};

QTEST_GUILESS_MAIN(TestCalibrationRecord)
#include "tst_calibrationrecord.moc"
