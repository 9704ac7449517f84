#pragma once
// The scale a QValueAxis shows for a range after applyNiceNumbers(), worked out
// without touching the axis on show: setting a chart's axis, even to the range it
// already has, lays out and draws its labels again.

struct ChartScale
{
    double min = 0;
    double max = 0;
    int ticks = 0;
    bool operator==(const ChartScale&) const = default;
};

// The nice scale for [low, high], starting from `ticks` ticks, as QValueAxis makes it.
ChartScale NiceChartScale(double low, double high, int ticks);
