// The "工具" menu of the main window opens the live trend and the calibration,
// each once, on the main window's own request cycle.

#include "CalibrationWindow.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "TrendWindow.h"
#include "frmMain.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

class tst_toolsmenu : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensEachToolOnce()
    {
        auto backend = std::make_shared<MemorySerialBackend>();
        backend->AddPort(1);
        PComm::UseBackend(backend);
        ManualClock clock;
        RecordingPrompt prompt;
        {
            frmMain w(clock.MakeSeams(&prompt));
            QAction* trend = w.findChild<QAction*>(QStringLiteral("trendAction"));
            QAction* calibration = w.findChild<QAction*>(QStringLiteral("calibrationAction"));
            QVERIFY(trend && calibration);
            QCOMPARE(trend->text(), QStringLiteral("实时曲线"));
            QCOMPARE(calibration->text(), QStringLiteral("校准…"));
            trend->trigger();
            trend->trigger();
            calibration->trigger();
            QCOMPARE(w.findChildren<TrendWindow*>().size(), 1);
            QCOMPARE(w.findChildren<CalibrationWindow*>().size(), 1);
            QVERIFY(w.findChild<TrendWindow*>()->isVisible());
            // With the port closed the trend sends nothing and shows no message box.
            w.findChild<TrendWindow*>()->startButton->click();
            clock.Advance(3000);
            QVERIFY(prompt.messages.isEmpty());
        }
        PComm::UseBackend(nullptr);
    }
};

QTEST_MAIN(tst_toolsmenu)
#include "tst_toolsmenu.moc"
