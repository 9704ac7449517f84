#pragma once
// One round of the live trend: the values read, and
// why any are missing.

#include "FieldUpdate.h"
#include "TemperatureRow.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

enum class TrendProblem {
    None,
    NoReply,     // the module did not answer within the reply limit
    BadReply,    // the reply failed the CRC, or carried no value (an exception reply)
    Interrupted, // a button of the main window sent its request while ours awaited the reply
    PortClosed,
    SearchRunning,
    DeviceGone, // the port's device went away; the schedule goes on until it is back
};

struct TrendSample
{
    qint64 atMs = 0;         // since the schedule was made, on the tick count: the chart's time
    QDateTime time;          // the wall-clock time of the round's start: the record's time
    bool hundredths = false; // the temperatures are in 0.01 degree
    // The values read; none when not read.
    std::optional<Reading> ch1, ch2, moduleTemperature, res0, res1;
    TrendProblem problem = TrendProblem::None;
    // The module read, when the trend follows a list of them; none when it follows "地址".
    std::optional<int> station;
};

// The number a value stands for; none when it was not read or its sensor failed.
std::optional<double> ReadNumber(const std::optional<Reading>& reading);

// The row of the temperature log, with the columns and words of `zrv7716-cli watch --csv`.
TemperatureSample TemperatureRowOf(const TrendSample& sample);
// The log's error column for a problem; empty for none.
QString ProblemColumnText(TrendProblem problem);
