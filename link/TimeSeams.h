#pragma once
// The time seams: a timer interface and the program's own timer and millisecond
// tick count. Seams.h bundles them with the "let pending window events run" hook
// and the operator's prompt; tests use ManualClock and step time by hand.

#include <QObject>
#include <cstdint>
#include <memory>

// A timer that ticks at its interval while started. start() always begins a full
// interval anew; the Timer signal reaches every receiver, in connection order.
class ITimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // For a periodic timer whose receivers know that the coming ticks would do
    // nothing: the ticks are skipped (the timer stays active) until Rouse, which
    // lets it tick again at the next point of the grid it has ticked on since its
    // start, so a tick falls when it would have fallen had it never paused.
    // Timers that cannot pause keep ticking; both are then no-ops.
    virtual void Doze() {}
    virtual void Rouse() {}

signals:
    void Timer();
};

// Qt's timer (a precise QTimer) and the monotonic millisecond counter since the
// program started, as the program uses them.
std::unique_ptr<ITimer> NewQtTimer();
// Milliseconds from `elapsedMs` after a timer's start to its next tick at
// `intervalMs`: the grid's next point, a whole interval when it is on one now.
qint64 NextGridTickMs(qint64 elapsedMs, int intervalMs);
uint32_t MonotonicTickCount();
