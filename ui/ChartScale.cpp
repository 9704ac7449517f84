#include "ChartScale.h"

#include <QValueAxis>

#include <algorithm>

ChartScale NiceChartScale(double low, double high, int ticks)
{
    // An axis of no chart: the same rounding as the one on show, and nothing drawn.
    QValueAxis scratch;
    scratch.setTickCount(ticks);
    scratch.setRange(low, high);
    scratch.applyNiceNumbers();
    return {scratch.min(), scratch.max(), scratch.tickCount()};
}

TimeRange SteppedTimeRange(qint64 nowMs, qint64 spanMs, int ticks, qint64 originMs)
{
    const qint64 step = std::max<qint64>(1, spanMs / std::max(1, ticks - 1));
    // The first step end at or after nowMs, counted from the origin (either side of it).
    const qint64 since = nowMs - originMs;
    const qint64 steps = since >= 0 ? (since + step - 1) / step : -((-since) / step);
    const qint64 maxMs = originMs + steps * step;
    return {maxMs - spanMs, maxMs};
}
