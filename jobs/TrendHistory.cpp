/*
 * Keeps timed values, with gaps among them, in a queue ordered oldest first, and turns them into
 * statistics and line pieces for drawing. Adding a point or changing the span trims the front; the
 * summary and both run builders only read what is left. Times must be added in ascending order,
 * because trimming looks only at the front and the windowed runs use a binary search.
 */
#include "TrendHistory.h"

#include <algorithm>

// With a cap below 1, trimming would remove even the point just added.
TrendHistory::TrendHistory(qint64 span, int max) : spanMs(span), maxPoints(std::max(max, 1)) {}

void TrendHistory::SetSpan(qint64 span)
{
    // The span is measured back from the newest point, not from the present time; widening it
    // brings no dropped point back.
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
        // The count test lets the first value replace the initial 0, which would otherwise stay
        // the minimum of an all-positive series.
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

QList<QList<QPointF>> TrendHistory::Runs(qint64 fromMs, qint64 originMs, qint64 stepMs) const
{
    const qint64 step = std::max<qint64>(1, stepMs);
    const auto stepOf = [&](qint64 atMs) {
        const qint64 since = atMs - originMs;
        // Rounds down on both sides of the origin: with a step of 1000, -1 and -1000 give -1, and
        // -1001 gives -2. Plain division would put -1 and 1 in the same step.
        return since >= 0 ? since / step : -((-since + step - 1) / step);
    };
    // From the last point before fromMs, so that the line reaches the edge.
    auto first =
        std::lower_bound(points.begin(), points.end(), fromMs, [](const Point& p, qint64 at) { return p.atMs < at; });
    if (first != points.begin())
        --first;
    QList<QList<QPointF>> runs;
    bool inRun = false;
    qint64 runStep = 0;
    for (auto p = first; p != points.end(); ++p) {
        if (!p->value) {
            inRun = false;
            continue;
        }
        const QPointF point(static_cast<double>(p->atMs), *p->value);
        const qint64 pointStep = stepOf(p->atMs);
        if (!inRun) {
            runs.append(QList<QPointF>());
        } else if (pointStep != runStep) {
            // Copied before the append, which may move the lists. With step 1000 and origin 0,
            // points at 900 and 1100 give the pieces [900] and [900, 1100].
            const QPointF joint = runs.last().last();
            runs.append(QList<QPointF>{joint});
        }
        runs.last().append(point);
        runStep = pointStep;
        inRun = true;
    }
    return runs;
}
