#pragma once
// The tool windows of the "工具" menu, made on first use and kept: the live
// trend and the calibration. Both go through the main window's request cycle
// and read the station address and the "0.01度" box at the moment they send.
// And the line's windows of the "串口" menu: the line monitor and the overview
// of the line's modules.

#include "CycleRequestLine.h"
#include "LineTiming.h"
#include "ToolSources.h"

#include <QObject>
#include <QPointer>

class BusOverviewWindow;
class CalibrationWindow;
class LineMonitorWindow;
class MainMenuBar;
class RequestCycle;
class TrendWindow;
class QWidget;

class ToolWindows : public QObject
{
    Q_OBJECT
public:
    ToolWindows(RequestCycle& cycle, const Seams& seams, std::function<QString()> stationText,
                std::function<bool()> hundredths, QWidget* owner);
    ~ToolWindows() override;

    // What the line's windows take from the main window beyond the tools' sources.
    struct LineSources
    {
        std::function<LineShape()> lineShape;           // the panel's line settings
        std::function<void(const QString&)> setStation; // types a station into Slaveaddr
    };
    // Puts "线路监视" and "模块总览" into the "串口" menu.
    void AddLineWindows(MainMenuBar& bar, LineSources lineSources);

    void ShowTrend();
    void ShowCalibration();
    void ShowLineMonitor();
    void ShowBusOverview();
    // Opens the live trend on these modules of the overview's list.
    void FollowInTrend(const QList<int>& stations);
    // Null until first shown.
    TrendWindow* Trend() const;
    CalibrationWindow* Calibration() const;
    LineMonitorWindow* LineMonitor() const;
    BusOverviewWindow* BusOverview() const;

private:
    RequestCycle& cycle;
    CycleRequestLine line;
    ToolSources sources;
    QWidget* owner;
    QPointer<TrendWindow> trend;
    QPointer<CalibrationWindow> calibration;
    LineSources lineSources;
    QPointer<LineMonitorWindow> lineMonitor;
    QPointer<BusOverviewWindow> busOverview;
};
