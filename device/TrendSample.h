#pragma once
// One round of the live trend: the values read, as the window shows them, and
// why any are missing.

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
    // As the window shows them ("25.3", "错误"); empty when not read.
    QString ch1, ch2, moduleTemperature, res0, res1;
    TrendProblem problem = TrendProblem::None;
};

// The number a shown text stands for; none for "错误", an empty text or anything else.
std::optional<double> ShownNumber(const QString& text);

// The row of the temperature log, with the columns and words of `zrv7716-cli watch --csv`.
TemperatureSample TemperatureRowOf(const TrendSample& sample);
// The log's error column for a problem; empty for none.
QString ProblemColumnText(TrendProblem problem);
