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
        connect(&timer, &QTimer::timeout, this, &ITimer::Timer);
    }
    void setInterval(int ms) override { timer.setInterval(ms); }
    int interval() const override { return timer.interval(); }
    void start() override { timer.start(); }
    void stop() override { timer.stop(); }
    bool isActive() const override { return timer.isActive(); }

private:
    QTimer timer;
};

} // namespace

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
