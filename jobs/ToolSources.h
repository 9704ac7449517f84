#pragma once
// What every tool takes from the main window, and nothing more: the request
// line its requests go through, the seams (timers, tick count, prompt), and what
// it reads or does at the moment it sends: the station address in Slaveaddr, the
// "0.01度" box, the line as the panel runs it, typing a station into Slaveaddr,
// moving the window's port to a module's new line settings. The main window's
// tool windows fill it once (ToolWindows); tests fill what their tool uses.
// Plain values and functions: no widget, so the core's tools take it too.

#include "LineTiming.h"
#include "ModuleLineCodes.h"
#include "RequestLine.h"
#include "Seams.h"

#include <QDateTime>
#include <QString>
#include <functional>

struct ToolSources
{
    RequestLine* line = nullptr;
    Seams seams{};
    std::function<QString()> stationText{}; // Slaveaddr's text
    std::function<bool()> hundredths{};     // temp_High is ticked
    // The time of day a sample is stamped with.
    std::function<QDateTime()> wallClock = [] { return QDateTime::currentDateTime(); };
    // The line as the open port runs it, as the connection panel sets it otherwise.
    std::function<LineShape()> lineShape{};
    // Types a station into Slaveaddr, as the operator would.
    std::function<void(const QString&)> setStation{};
    // Moves the window's port to a module's new line settings; false when it cannot
    // (the port is then left closed).
    std::function<bool(const LineCodes&)> followLine{};
    // Asked before a write to station 0, which every module on the line takes:
    // true when the operator says this module is alone on the line. Unset: never.
    std::function<bool()> aloneOnLine{};
};
