#pragma once
// What the tool windows take from the main window: its request cycle (as a
// request line), the station address the buttons use and the "0.01度" box.

#include "RequestLine.h"
#include "Seams.h"

#include <QString>
#include <functional>

struct ToolSources
{
    RequestLine* line = nullptr;
    Seams seams;
    std::function<QString()> stationText; // Slaveaddr's text
    std::function<bool()> hundredths;     // temp_High is ticked
};
