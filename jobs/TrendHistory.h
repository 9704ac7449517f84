#pragma once
// What the trend chart keeps of one quantity: the points of the span on show,
// with the gaps where a value was missed, and the minimum, maximum and mean of
// that span. Points older than the span are dropped and the count is capped, so
// the memory stays level however long the trend runs.

#include <QList>
#include <QPointF>
#include <cstdint>
#include <deque>
#include <optional>

class TrendHistory
{
public:
    // The longest span the window offers, at the shortest interval.
    static constexpr int kMaxPoints = 7200;

    struct Point
    {
        qint64 atMs;
        std::optional<double> value; // none: a gap
    };
    struct Summary
    {
        double min = 0, max = 0, mean = 0;
        int count = 0;
    };

    explicit TrendHistory(qint64 spanMs, int maxPoints = kMaxPoints);

    void SetSpan(qint64 spanMs);
    qint64 Span() const { return spanMs; }
    // Adds a value (none for a gap) and drops what has left the span before atMs.
    void Add(qint64 atMs, std::optional<double> value);
    void Clear();

    const std::deque<Point>& Points() const { return points; }
    // The values kept, or none when there is none.
    std::optional<Summary> Summarise() const;
    // The runs of values between gaps, as (atMs, value) points, oldest first.
    QList<QList<QPointF>> Runs() const;
    // The same from the last point before fromMs on, each run cut where a step
    // of stepMs from originMs begins, the next piece starting with the point
    // the last one ended with (so the line goes on unbroken). A new reading
    // then changes only the newest piece: a chart redraws no more than that.
    QList<QList<QPointF>> Runs(qint64 fromMs, qint64 originMs, qint64 stepMs) const;

private:
    void Trim(qint64 nowMs);

    qint64 spanMs;
    int maxPoints;
    std::deque<Point> points;
};
