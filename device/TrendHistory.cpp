/*
 * Keeps a queue of timed values and gaps, trimmed by age and count, from which the summary and the
 * unbroken runs for drawing are worked out on request.
 */
#include "TrendHistory.h"

#include <algorithm>

TrendHistory::TrendHistory(qint64 span, int max) : spanMs(span), maxPoints(std::max(max, 1)) {}

void TrendHistory::SetSpan(qint64 span)
{
    // Without a clock of its own, the history measures the new span back from its newest entry.
    spanMs = span;
    if (!points.empty())
        Trim(points.back().atMs);
}

void TrendHistory::Add(qint64 atMs, std::optional<double> value)
{
    // Two gaps in a row draw as one.
    if (!value && !points.empty() && !points.back().value)
        points.back().atMs = atMs;
    else
        points.push_back({atMs, value});
    Trim(atMs);
}

void TrendHistory::Clear() { points.clear(); }

// Only the front is examined, so entries must arrive in time order. With a span of 1000, a point
// at 5000 stays at 6000 and goes at 6001.
void TrendHistory::Trim(qint64 nowMs)
{
    while (!points.empty() && (points.front().atMs < nowMs - spanMs || std::ssize(points) > maxPoints))
        points.pop_front();
}

std::optional<TrendHistory::Summary> TrendHistory::Summarise() const
{
    Summary s;
    double sum = 0;
    for (const Point& p : points) {
        if (!p.value)
            continue;
        const double v = *p.value;
        if (s.count == 0 || v < s.min)
            s.min = v;
        if (s.count == 0 || v > s.max)
            s.max = v;
        sum += v;
        ++s.count;
    }
    if (s.count == 0)
        return std::nullopt;
    s.mean = sum / s.count;
    return s;
}

// Values 1, 2, a gap, then 3 give two runs, of two points and one.
QList<QList<QPointF>> TrendHistory::Runs() const
{
    QList<QList<QPointF>> runs;
    bool inRun = false;
    for (const Point& p : points) {
        if (!p.value) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runs.append(QList<QPointF>());
        runs.last().append(QPointF(static_cast<double>(p.atMs), *p.value));
        inRun = true;
    }
    return runs;
}
