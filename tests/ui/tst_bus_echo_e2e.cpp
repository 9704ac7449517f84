// The tool windows on a line whose adapter echoes every request byte before the
// reply (three modules behind a USB adapter, paced bytes, 16 ms latency), in
// real time: the overview finds the three and lists no silent station, the trend
// reads its module and a calibration runs to its confirmed offset.

#include "BusOverviewWindow.h"
#include "CalibrationWindow.h"
#include "FormControl.h"
#include "MainMenuBar.h"
#include "OverviewSweep.h"
#include "ReplyDecoder.h"
#include "TrendWindow.h"
#include "WindowOnSim.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

// Drives the overview, trend and calibration windows over the real serial layer against one
// simulated line, so requests, echoes and replies travel through the virtual port. The module
// process and the main window start once in initTestCase and serve the three tests. Each tool is
// opened from its menu entry. The trend and calibration tests first type their own station into
// Slaveaddr, because that box is shared and keeps what an earlier test left in it. Waits run in
// real time, so their limits bound how long a failing run can hang.
class tst_bus_echo_e2e : public QObject
{
    Q_OBJECT

    WindowOnSim on;
    frmMain* w = nullptr;

private slots:
    void initTestCase()
    {
        // The exact 25 in the trend and the 0.4 offset in the calibration both rest on the fixed
        // temperature given here.
        QVERIFY2(on.Start(SimProcess::usbAdapter(16, SimProcess::Echo::On) +
                          QStringList{"--stations", "3,7,12", "--fixed-temp", "25"}),
                 qPrintable(on.error));
        w = on.window.get();
    }
    void cleanupTestCase()
    {
        // w only borrows the window that on owns, so it is cleared before Stop destroys the
        // window.
        w = nullptr;
        on.Stop();
    }

    void overviewFindsTheThreeAndNoSilentStation()
    {
        emit w->MenuBar()->Port()->aboutToShow(); // the overview's entry follows the port
        BusOverviewWindow& overview = on.Open<BusOverviewWindow>("busOverviewAction");
        QVERIFY2(SweepOnce(overview, 1, 13), qPrintable(Named<QLabel>(overview, "statusLabel")->text()));
        QTableWidget* table = Named<QTableWidget>(overview, "moduleTable");
        QCOMPARE(ListedStations(overview), (QStringList{"3", "7", "12"}));
        for (int row = 0; row < table->rowCount(); ++row) {
            QVERIFY(!table->item(row, 1)->text().isEmpty()); // ID
            QVERIFY(!table->item(row, 2)->text().isEmpty()); // CH1
            QCOMPARE(table->item(row, 4)->text(), QStringLiteral("9600"));
        }
        // The cells can be right although some reply was thrown away as damaged, so the counters
        // are checked as well.
        for (const BusModule& m : overview.Modules().Modules())
            QCOMPARE(m.damagedReplies, 0);
        QVERIFY(on.prompt.messages.isEmpty());
    }

    void trendReadsItsModule()
    {
        w->Slaveaddr->setText(QStringLiteral("7"));
        TrendWindow& t = on.Open<TrendWindow>("trendAction");
        QList<TrendSample> samples;
        connect(&t.Schedule(), &TrendSchedule::SampleTaken, this, [&](const TrendSample& s) { samples << s; });
        Named<QDoubleSpinBox>(t, "intervalBox")->setValue(0.5);
        Named<QPushButton>(t, "startButton")->click();
        // Three samples at 0.5 s need under two seconds; the rest of the limit is room for a slow
        // machine.
        QVERIFY(QTest::qWaitFor([&] { return samples.size() >= 3; }, 8000));
        Named<QPushButton>(t, "stopButton")->click();
        for (const TrendSample& s : samples) {
            QCOMPARE(s.problem, TrendProblem::None);
            // A sample without CH2 turns into an empty string and fails the comparison, so an
            // empty optional is not dereferenced.
            QCOMPARE(s.ch2 ? ReadingDigits(*s.ch2) : QString(), QStringLiteral("25"));
        }
    }

    void calibratesItsModule()
    {
        w->Slaveaddr->setText(QStringLiteral("12"));
        CalibrationWindow& c = on.Open<CalibrationWindow>("calibrationAction");
        Named<QComboBox>(c, "channelBox")->setCurrentIndex(0);
        Named<QLineEdit>(c, "referenceEdit")->setText(QStringLiteral("25.40"));
        Named<QSpinBox>(c, "readingsBox")->setValue(3);
        Named<QPushButton>(c, "startButton")->click();
        // The start button is disabled during a run, so its coming back marks the end, whether the
        // run succeeded or not.
        QVERIFY2(QTest::qWaitFor([&] { return Named<QPushButton>(c, "startButton")->isEnabled(); }, 20000),
                 qPrintable(Named<QLabel>(c, "statusLabel")->text()));
        QVERIFY2(Named<QLabel>(c, "afterLabel")->text() == u"25.4",
                 qPrintable(Named<QLabel>(c, "statusLabel")->text()));
        // A reference of 25.40 against a module held at 25 leaves 0.4 to add.
        QCOMPARE(Named<QLabel>(c, "newOffsetLabel")->text(), QStringLiteral("0.4"));
    }
};

QTEST_MAIN(tst_bus_echo_e2e)
#include "tst_bus_echo_e2e.moc"
