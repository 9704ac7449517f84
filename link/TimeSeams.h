#pragma once
// The time seams: a timer interface, the millisecond tick count and the
// "let pending window events run" hook. The program uses Qt's timers and event
// loop; tests use ManualClock and step time by hand.

#include <QObject>
#include <cstdint>
#include <functional>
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

signals:
    void Timer();
};

class Prompt;

// Everything with which the program meets time and the operator.
struct Seams
{
    std::function<std::unique_ptr<ITimer>()> NewTimer;
    std::function<uint32_t()> GetTickCount;
    std::function<void()> DoEvents;
    Prompt* prompt = nullptr;

    // Qt timers, a monotonic millisecond counter and QCoreApplication::processEvents.
    static Seams Real(Prompt* prompt);
};
