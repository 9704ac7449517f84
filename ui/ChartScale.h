#pragma once
// The scale a QValueAxis shows for a range after applyNiceNumbers(), worked out
// without touching the axis on show: setting a chart's axis, even to the range it
// already has, lays out and draws its labels again. And the time axis of a
// moving span, which moves in whole tick steps rather than with every reading.

#include <QtGlobal>

struct ChartScale
{
    double min = 0;
    double max = 0;
    int ticks = 0;
    bool operator==(const ChartScale&) const = default;
};

// The nice scale for [low, high], starting from `ticks` ticks, as QValueAxis makes it.
ChartScale NiceChartScale(double low, double high, int ticks);

struct TimeRange
{
    qint64 minMs = 0;
    qint64 maxMs = 0;
    bool operator==(const TimeRange&) const = default;
};

// The time axis for the newest point at nowMs: spanMs wide, its ends on the grid
// of span / (ticks - 1) steps from originMs, and nowMs in its last step. It stays
// put while the readings fill that step and then moves on by one step, so its
// labels are laid out again once a step, not at every reading.
TimeRange SteppedTimeRange(qint64 nowMs, qint64 spanMs, int ticks, qint64 originMs);
