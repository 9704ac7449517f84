#include "ToolWindows.h"

#include "BusOverviewWindow.h"
#include "CalibrationWindow.h"
#include "LanguageChangeHook.h"
#include "LineMonitorWindow.h"
#include "MainMenuBar.h"
#include "TrendWindow.h"

#include <QAction>
#include <QMenu>

namespace {

void Bring(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

ToolWindows::ToolWindows(RequestCycle& c, const Seams& seams, std::function<QString()> stationText,
                         std::function<bool()> hundredths, QWidget* o)
    : cycle(c), line(c), sources{&line, seams, std::move(stationText), std::move(hundredths)}, owner(o)
{}

ToolWindows::~ToolWindows()
{
    // The windows listen to the line: they go first.
    delete trend;
    delete calibration;
    delete lineMonitor;
    delete busOverview;
}

void ToolWindows::AddLineWindows(MainMenuBar& bar, LineSources given)
{
    lineSources = std::move(given);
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

void ToolWindows::ShowTrend()
{
    if (!trend)
        trend = new TrendWindow(sources, owner);
    Bring(trend);
}

void ToolWindows::ShowCalibration()
{
    if (!calibration)
        calibration = new CalibrationWindow(sources, owner);
    Bring(calibration);
}

void ToolWindows::ShowLineMonitor()
{
    if (!lineMonitor)
        lineMonitor = new LineMonitorWindow(cycle, sources.seams, lineSources.lineShape, owner);
    Bring(lineMonitor);
}

void ToolWindows::ShowBusOverview()
{
    if (!line.PortOpen())
        return;
    if (!busOverview) {
        busOverview = new BusOverviewWindow(sources, cycle, lineSources.lineShape, lineSources.setStation, owner);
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

BusOverviewWindow* ToolWindows::BusOverview() const { return busOverview; }
