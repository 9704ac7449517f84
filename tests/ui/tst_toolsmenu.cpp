// The "工具" menu of the main window opens the live trend and the calibration,
// each once, on the main window's own request cycle; what the tools take from
// the window is read from it at the moment they ask.

#include "CalibrationWindow.h"
#include "FormControl.h"
#include "LineMonitorWindow.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "ParameterFilesMenu.h"
#include "ParameterFilesWindow.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "TrendWindow.h"
#include "frmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Port 1 in memory for the window's port list while the test runs.
struct OnePort
{
    OnePort()
    {
        backend->AddPort(1);
        PComm::UseBackend(backend);
    }
    ~OnePort() { PComm::UseBackend(nullptr); }
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
};

} // namespace

class tst_toolsmenu : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensEachToolOnce()
    {
        OnePort port;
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
            Named<QPushButton>(*w.findChild<TrendWindow*>(), "startButton")->click();
            clock.Advance(3000);
            QVERIFY(prompt.messages.isEmpty());
        }
    }

    // The tools' request line and records live in ToolWindows, a member of the
    // main window; the windows over them are the main window's children, which
    // Qt would delete only after the members. They must be gone first.
    void windowsGoBeforeTheLineTheyUse()
    {
        OnePort port;
        ManualClock clock;
        RecordingPrompt prompt;
        QList<QPointer<QWidget>> shown;
        int leftWhenLineWent = -1;
        {
            frmMain w(clock.MakeSeams(&prompt));
            QVERIFY(w.Tools().ParameterFiles());
            shown << w.Tools().ParameterFiles()->Window();
            w.Tools().ShowTrend();
            w.Tools().ShowCalibration();
            w.Tools().ShowLineMonitor();
            shown << w.Tools().Trend() << w.Tools().Calibration() << w.Tools().LineMonitor();
            for (const QPointer<QWidget>& window : shown)
                QVERIFY(window);
            // Emitted once ToolWindows' members, the line among them, are gone.
            connect(&w.Tools(), &QObject::destroyed, this, [&] {
                leftWhenLineWent =
                    int(std::count_if(shown.cbegin(), shown.cend(), [](const auto& p) { return !p.isNull(); }));
            });
        }
        QCOMPARE(leftWhenLineWent, 0);
    }

    void sourcesReadTheWindowWhenAsked()
    {
        OnePort port;
        ManualClock clock;
        RecordingPrompt prompt;
        {
            frmMain w(clock.MakeSeams(&prompt));
            w.Form_Load();
            const ToolSources& sources = w.Tools().Sources();
            QVERIFY(sources.line);

            w.Slaveaddr->setText(QStringLiteral("7"));
            QCOMPARE(sources.stationText(), QStringLiteral("7"));
            sources.setStation(QStringLiteral("12"));
            QCOMPARE(w.Slaveaddr->text(), QStringLiteral("12"));
            QCOMPARE(sources.stationText(), QStringLiteral("12"));
            QVERIFY(!sources.hundredths());
            w.temp_High->setChecked(true);
            QVERIFY(sources.hundredths());

            // The panel's line while the port is closed.
            w.Combt->setCurrentIndex(w.Combt->findText(QStringLiteral("19200")));
            w.Parity->setCurrentIndex(2);
            w.StopBit->setCurrentIndex(1);
            LineShape shape = sources.lineShape();
            QCOMPARE(shape.baud, 19200);
            QVERIFY(shape.parityBit);
            QCOMPARE(shape.stopBits, LineCode::StopBits::Two);

            // Following a module's new line settings moves the open port.
            w.Combt->setCurrentIndex(w.Combt->findText(QStringLiteral("9600")));
            w.Parity->setCurrentIndex(0);
            w.StopBit->setCurrentIndex(0);
            w.cmdOpenPort_Click();
            QVERIFY(w.oComm()->PortOpen());
            QVERIFY(sources.followLine(LineCodes{LineCode::CodeOfBaud(38400), 0, 1}));
            QVERIFY(w.oComm()->PortOpen());
            QCOMPARE(w.Combt->currentText(), QStringLiteral("38400"));
            shape = sources.lineShape();
            QCOMPARE(shape.baud, 38400);
            QVERIFY(shape.parityBit);
            QCOMPARE(shape.stopBits, LineCode::StopBits::One);
            // 1.5 stop bits the PC cannot run: the port is left closed.
            QVERIFY(!sources.followLine(LineCodes{LineCode::CodeOfBaud(38400), 1, 1}));
            QVERIFY(!w.oComm()->PortOpen());
        }
    }
};

QTEST_MAIN(tst_toolsmenu)
#include "tst_toolsmenu.moc"
