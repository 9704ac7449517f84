#include "TimeSeams.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class QtTimer final : public ITimer
{
public:
    QtTimer()
    {
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, &QtTimer::OnTimeout);
    }
    void setInterval(int ms) override
    {
        period = ms;
        if (timer.isSingleShot())
            return; // the next grid point is taken with the old interval, then the new one runs
        // A running QTimer starts its interval anew: so does the grid.
        if (timer.isActive())
            since.start();
        timer.setInterval(ms);
    }
    int interval() const override { return period; }
    void start() override
    {
        dozing = false;
        since.start();
        timer.setSingleShot(false);
        timer.start(period);
    }
    void stop() override
    {
        dozing = false;
        timer.stop();
    }
    bool isActive() const override { return dozing || timer.isActive(); }
    void Doze() override
    {
        if (!timer.isActive() || timer.isSingleShot())
            return;
        // Nothing wakes the event loop for this timer until Rouse.
        timer.stop();
        dozing = true;
    }
    void Rouse() override
    {
        if (!dozing)
            return;
        dozing = false;
        // Once to the next point of the grid, then at the interval again.
        timer.setSingleShot(true);
        timer.start(static_cast<int>(NextGridTickMs(since.elapsed(), period)));
    }

private:
    void OnTimeout()
    {
        if (timer.isSingleShot()) {
            timer.setSingleShot(false);
            timer.start(period);
        }
        emit Timer();
    }

    QTimer timer;
    QElapsedTimer since; // from the last start: the grid's origin
    int period = 0;
    bool dozing = false;
};

} // namespace

qint64 NextGridTickMs(qint64 elapsedMs, int intervalMs)
{
    if (intervalMs <= 0 || elapsedMs < 0)
        return 0;
    return intervalMs - elapsedMs % intervalMs;
}

std::unique_ptr<ITimer> NewQtTimer() { return std::make_unique<QtTimer>(); }

uint32_t MonotonicTickCount()
{
    static QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<uint32_t>(since.elapsed());
}
