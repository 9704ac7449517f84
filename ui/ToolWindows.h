#pragma once
// The tool windows of the "工具" menu, made on first use and kept: the live
// trend and the calibration. Both go through the main window's request cycle
// and read the station address and the "0.01度" box at the moment they send.
// And the line's windows of the "串口" menu: the line monitor and the overview
// of the line's modules. It fills, once, what every tool takes from the main
// window (ToolSources); the parameter files take the same.

#include "AloneOnLine.h"
#include "CycleRequestLine.h"
#include "ToolSources.h"
#include "WindowRecords.h"

#include <QObject>
#include <QPointer>

class BusOverviewWindow;
class CalibrationWindow;
class LineMonitorWindow;
class MainMenuBar;
class ParameterFilesMenu;
class RecordsWindow;
class RequestCycle;
class TrendWindow;
class frmMain;
class QWidget;

class ToolWindows : public QObject
{
    Q_OBJECT
public:
    // Over the window's request cycle, Slaveaddr, temp_High and connection panel;
    // the windows open over it. Keeps only references: the window may still be
    // in the making.
    ToolWindows(frmMain& window, const Seams& seams);
    ~ToolWindows() override;

    // What every tool takes from the main window.
    const ToolSources& Sources() const { return sources; }

    // Puts "线路监视" and "模块总览" into the "串口" menu.
    void AddLineWindows(MainMenuBar& bar);
    // Puts "保存参数…" and "载入参数…" into the "文件" menu; their window keeps
    // its records with the others.
    void AddParameterFiles(MainMenuBar& bar);
    // Puts "记录…" into the "文件" menu.
    void AddRecordsWindow(MainMenuBar& bar);
    // Where the window's tools keep their records (made on first use).
    WindowRecords& Records() { return records; }

    void ShowTrend();
    void ShowCalibration();
    void ShowLineMonitor();
    void ShowBusOverview();
    // Opens the live trend on these modules of the overview's list.
    void FollowInTrend(const QList<int>& stations);
    void ShowRecords();
    // Null until first shown.
    TrendWindow* Trend() const;
    CalibrationWindow* Calibration() const;
    LineMonitorWindow* LineMonitor() const;
    // Null until added.
    ParameterFilesMenu* ParameterFiles() const;

private:
    RequestCycle& cycle;
    CycleRequestLine line;
    // One answer for all tools: whether the module at station 0 is alone on the line.
    AloneOnLineQuestion alone;
    ToolSources sources;
    QWidget* owner;
    QPointer<TrendWindow> trend;
    QPointer<CalibrationWindow> calibration;
    QPointer<LineMonitorWindow> lineMonitor;
    QPointer<BusOverviewWindow> busOverview;
    WindowRecords records;
    QPointer<RecordsWindow> recordsWindow;
    QPointer<ParameterFilesMenu> parameterFiles; // a child of the main window, taken down here
    std::function<QString()> lineText;           // the line as records name it
};
