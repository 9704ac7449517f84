#pragma once
// The tool windows of the "工具" menu, made on first use and kept: the live
// trend and the calibration. Both go through the main window's request cycle
// and read the station address and the "0.01度" box at the moment they send.

#include "CycleRequestLine.h"
#include "ToolSources.h"

#include <QObject>
#include <QPointer>

class CalibrationWindow;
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

    void ShowTrend();
    void ShowCalibration();
    // Null until first shown.
    TrendWindow* Trend() const;
    CalibrationWindow* Calibration() const;

private:
    CycleRequestLine line;
    ToolSources sources;
    QWidget* owner;
    QPointer<TrendWindow> trend;
    QPointer<CalibrationWindow> calibration;
};
