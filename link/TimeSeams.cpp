#include "TimeSeams.h"

#include <QCoreApplication>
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

uint32_t realTickCount()
{
    static QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<uint32_t>(since.elapsed());
}

} // namespace

Seams Seams::Real(Prompt* prompt)
{
    Seams s;
    s.NewTimer = [] { return std::make_unique<QtTimer>(); };
    s.GetTickCount = realTickCount;
    s.DoEvents = [] { QCoreApplication::processEvents(); };
    s.prompt = prompt;
    return s;
}
