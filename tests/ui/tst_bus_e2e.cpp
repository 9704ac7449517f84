// The line's windows against a virtual line of three modules behind a USB
// adapter (paced bytes, 16 ms latency), in real time: the overview finds the
// three and a click aims the main window's buttons at one; the line monitor
// shows their frames with reply times and counts them per station.

#include "BusOverviewWindow.h"
#include "FormControl.h"
#include "LineMonitorWindow.h"
#include "MainMenuBar.h"
#include "OverviewSweep.h"
#include "Prompt.h"
#include "WindowOnSim.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

class tst_bus_e2e : public QObject
{
    Q_OBJECT

    WindowOnSim on;
    frmMain* w = nullptr;

    template <typename Window>
    Window& Open(const char* action)
    {
        return on.Open<Window>(action);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(on.Start(SimProcess::usbAdapter(16) + QStringList{"--stations", "3,7,12"}), qPrintable(on.error));
        w = on.window.get();
    }
    void cleanupTestCase()
    {
        w = nullptr;
        on.Stop();
    }

    void overviewFindsTheThreeAndMonitorTimesThem()
    {
        // The overview's entry follows the port as the "串口" menu opens.
        emit w->MenuBar()->Port()->aboutToShow();
        QVERIFY(w->findChild<QAction*>(QStringLiteral("busOverviewAction"))->isEnabled());
        LineMonitorWindow& monitor = Open<LineMonitorWindow>("lineMonitorAction");
        BusOverviewWindow& overview = Open<BusOverviewWindow>("busOverviewAction");
        QVERIFY2(SweepOnce(overview, 1, 13), qPrintable(Named<QLabel>(overview, "statusLabel")->text()));
        QTableWidget* table = Named<QTableWidget>(overview, "moduleTable");
        QCOMPARE(table->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QVERIFY(!table->item(row, 1)->text().isEmpty()); // ID
            QVERIFY(!table->item(row, 2)->text().isEmpty()); // CH1
            QCOMPARE(table->item(row, 4)->text(), QStringLiteral("9600"));
            QVERIFY(!table->item(row, 7)->text().isEmpty()); // reply time
        }
        QCOMPARE(ListedStations(overview), (QStringList{"3", "7", "12"}));

        // A click aims the described buttons at the module.
        table->cellClicked(1, 0);
        QCOMPARE(w->Slaveaddr->text(), QStringLiteral("7"));
        w->Command58->click(); // 读取 ID
        QVERIFY(QTest::qWaitFor([&] { return !w->random_ID->text().isEmpty(); }, 3000));
        QCOMPARE(w->random_ID->text(), table->item(1, 1)->text());

        // The monitor saw every frame: replies of the three with reply times, counted per station.
        const auto timedReplies = [&] {
            int timed = 0;
            for (const LineEntry& e : monitor.Monitor().Entries())
                if (e.direction == LineDirection::In && e.verdict == LineVerdict::Ok && e.replyAfterMs)
                    ++timed;
            return timed;
        };
        QTRY_VERIFY_WITH_TIMEOUT(timedReplies() >= 3 * 5 + 1, 3000);
        const QMap<int, StationStats>& stats = monitor.Monitor().Stats();
        for (const int station : {3, 7, 12}) {
            QVERIFY(stats.value(station).replies >= 5);
            QCOMPARE(stats.value(station).damaged, 0);
            QVERIFY(stats.value(station).maxReplyMs.has_value());
        }
        QCOMPARE(stats.value(1).noReply, 1);
        QVERIFY(monitor.view->toPlainText().contains(QStringLiteral("正常")));
        QVERIFY(on.prompt.messages.isEmpty());
    }
};

QTEST_MAIN(tst_bus_e2e)
#include "tst_bus_e2e.moc"
