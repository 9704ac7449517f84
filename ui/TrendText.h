#pragma once
// The trend's numbers as the other tools show theirs: every value of a quantity
// with the same decimals, those of its unit ("25.0" at 0.1 degree, "25.20" at
// 0.01 degree, "1234" Ω), so that a reading, the span's minimum and maximum and
// its mean line up and read alike. A mean is rounded to the unit, a half away
// from zero, as the calibration's mean is.

#include "FieldUpdate.h"

#include <QString>
#include <QStringList>
#include <optional>

// A value with that many decimals (0 to 6), rounded to the last one; never "-0.0".
QString TrendValueText(double value, int decimals);

struct TrendSummaryValues
{
    std::optional<Reading> latest;        // the last reading, none before the first
    std::optional<double> min, max, mean; // of the span; none while it holds no value
};

// The summary's cells of one quantity: current, minimum, maximum, mean. A failed
// sensor's reading is "错误" in the window's language; what is not known is empty.
QStringList TrendSummaryTexts(const TrendSummaryValues& values, int decimals);
