#include "ChartScale.h"

#include <QValueAxis>

ChartScale NiceChartScale(double low, double high, int ticks)
{
    // An axis of no chart: the same rounding as the one on show, and nothing drawn.
    QValueAxis scratch;
    scratch.setTickCount(ticks);
    scratch.setRange(low, high);
    scratch.applyNiceNumbers();
    return {scratch.min(), scratch.max(), scratch.tickCount()};
}
