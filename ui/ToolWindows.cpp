#include "ToolWindows.h"

#include "BusOverviewWindow.h"
#include "CalibrationWindow.h"
#include "LanguageChangeHook.h"
#include "LineFollow.h"
#include "LineMonitorWindow.h"
#include "MainMenuBar.h"
#include "PComm.h"
#include "ParameterFilesMenu.h"
#include "RecordsWindow.h"
#include "TrendWindow.h"
#include "frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

namespace {

// The line as the open port runs it (its rate) and as the connection panel
// sets it (parity and stop bits); the panel's rate while no port is open.
LineShape PortLineShape(const ConnectionPanel& panel, const cComm* port)
{
    LineShape line;
    line.baud = panel.Combt->currentText().toInt();
    if (port && port->PortOpen())
        if (const long rate = sio_getbaud(port->PortNo()); rate > 0)
            line.baud = static_cast<int>(rate);
    line.parityBit = panel.Parity->currentIndex() > 0;
    line.stopBits = panel.StopBit->currentIndex() == 1 ? LineCode::StopBits::Two : LineCode::StopBits::One;
    return line;
}

void Bring(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

ToolWindows::ToolWindows(frmMain& window, const Seams& seams)
    : cycle(window.Cycle()), line(window.Cycle()), alone(seams.prompt,
                                                         [&window] {
                                                             const cComm* port = window.oComm();
                                                             return port ? port->Openings() : 0u;
                                                         }),
      owner(&window)
{
    sources.line = &line;
    sources.seams = seams;
    sources.stationText = [&window] { return window.Slaveaddr->text(); };
    sources.hundredths = [&window] { return window.temp_High->isChecked(); };
    sources.lineShape = [&window] { return PortLineShape(window.Connection(), window.oComm()); };
    sources.setStation = [&window](const QString& station) { window.Slaveaddr->setText(station); };
    sources.followLine = [&window](const LineCodes& codes) { return FollowLine(window.Connection(), codes); };
    sources.aloneOnLine = [this] { return alone.Alone(); };
    // "9600 8E1": the rate as the open port runs it, parity and stop bits as the panel sets them.
    lineText = [&window] {
        const LineShape shape = PortLineShape(window.Connection(), window.oComm());
        const QString parities = QStringLiteral("NOE");
        const int p = window.Connection().Parity->currentIndex();
        const QChar parity = p >= 0 && p < parities.size() ? parities[p] : u'?';
        return QString::number(shape.baud) + QStringLiteral(" 8") + parity + window.Connection().StopBit->currentText();
    };
}

ToolWindows::~ToolWindows()
{
    // The windows listen to the line and keep records here: they go first (the
    // main window would delete its children only after its members).
    delete parameterFiles;
    delete trend;
    delete calibration;
    delete lineMonitor;
    delete busOverview;
    delete recordsWindow;
}

void ToolWindows::AddLineWindows(MainMenuBar& bar)
{
    auto* monitorAction = new QAction(&bar);
    monitorAction->setObjectName(QStringLiteral("lineMonitorAction"));
    connect(monitorAction, &QAction::triggered, this, &ToolWindows::ShowLineMonitor);
    bar.AddToPort(monitorAction);
    // The overview sends: it opens only while the port is open.
    auto* overviewAction = new QAction(&bar);
    overviewAction->setObjectName(QStringLiteral("busOverviewAction"));
    connect(overviewAction, &QAction::triggered, this, &ToolWindows::ShowBusOverview);
    bar.AddToPort(overviewAction);
    const auto followPort = [this, overviewAction] { overviewAction->setEnabled(line.PortOpen()); };
    connect(bar.Port(), &QMenu::aboutToShow, overviewAction, followPort);
    followPort();
    OnLanguageChange(&bar, [monitorAction, overviewAction] {
        monitorAction->setText(tr("线路监视…"));
        overviewAction->setText(tr("模块总览…"));
    });
}

void ToolWindows::AddParameterFiles(MainMenuBar& bar)
{
    parameterFiles = new ParameterFilesMenu(sources, owner);
    bar.AddToFile(parameterFiles->saveAction);
    bar.AddToFile(parameterFiles->loadAction);
    parameterFiles->KeepRecordsIn(&records);
}

void ToolWindows::AddRecordsWindow(MainMenuBar& bar)
{
    auto* action = new QAction(&bar);
    action->setObjectName(QStringLiteral("recordsAction"));
    connect(action, &QAction::triggered, this, &ToolWindows::ShowRecords);
    bar.AddToFile(action);
    OnLanguageChange(&bar, [action] { action->setText(tr("记录…")); });
}

void ToolWindows::ShowRecords()
{
    if (!recordsWindow) {
        recordsWindow = new RecordsWindow(sources, records, owner);
        recordsWindow->Refresh();
    }
    Bring(recordsWindow);
}

void ToolWindows::ShowTrend()
{
    if (!trend)
        trend = new TrendWindow(sources, owner);
    Bring(trend);
}

void ToolWindows::ShowCalibration()
{
    if (!calibration) {
        calibration = new CalibrationWindow(sources, owner);
        // Its records go where the window's others go; they name the window's
        // tool and version as the parameter files' do.
        // They are kept off the window's thread; the outcome comes back to the
        // calibration window while it is open, and the record is kept either way.
        calibration->SetRecordSink(CalibrationWindow::LaterRecordSink(
            [this, window = calibration](ProductionRecord record, std::function<void(const KeepOutcome&)> done) {
                record.tool = WindowRecords::ToolName();
                records.KeepLater(record, window,
                                  [done = std::move(done)](const WindowRecords::Kept& kept) { done(kept.outcome); });
            }));
        calibration->SetLineText(lineText);
    }
    Bring(calibration);
}

void ToolWindows::ShowLineMonitor()
{
    if (!lineMonitor)
        lineMonitor = new LineMonitorWindow(sources, cycle, owner);
    Bring(lineMonitor);
}

void ToolWindows::ShowBusOverview()
{
    if (!line.PortOpen())
        return;
    if (!busOverview) {
        busOverview = new BusOverviewWindow(sources, owner);
        connect(busOverview, &BusOverviewWindow::FollowInTrend, this, &ToolWindows::FollowInTrend);
    }
    Bring(busOverview);
}

void ToolWindows::FollowInTrend(const QList<int>& stations)
{
    ShowTrend();
    trend->Follow(stations);
}

TrendWindow* ToolWindows::Trend() const { return trend; }

CalibrationWindow* ToolWindows::Calibration() const { return calibration; }

LineMonitorWindow* ToolWindows::LineMonitor() const { return lineMonitor; }

ParameterFilesMenu* ToolWindows::ParameterFiles() const { return parameterFiles; }
