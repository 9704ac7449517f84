#include "ToolWindows.h"

#include "CalibrationWindow.h"
#include "TrendWindow.h"

namespace {

void Bring(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

ToolWindows::ToolWindows(RequestCycle& cycle, const Seams& seams, std::function<QString()> stationText,
                         std::function<bool()> hundredths, QWidget* o)
    : line(cycle), sources{&line, seams, std::move(stationText), std::move(hundredths)}, owner(o)
{}

ToolWindows::~ToolWindows()
{
    // The windows listen to the line: they go first.
    delete trend;
    delete calibration;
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

TrendWindow* ToolWindows::Trend() const { return trend; }

CalibrationWindow* ToolWindows::Calibration() const { return calibration; }
