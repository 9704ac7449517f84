#pragma once
// What RtuMaster needs of a serial line: send a frame, wait a bounded time for
// bytes, drop what is waiting, a clock to keep the line's silences by, and how
// late the line hands received bytes over. Any line of the one line interface
// is one (LineRtuWire: a serial port, a network line); tests and the fuzz
// target play the module through a scripted one on a clock of their own.
//
// A wait never blocks: the master awaits it (co_await wire.Waiting(us)). A line
// that has its answer at once (bytes waiting, the line gone, or a scripted line
// that moves its own clock) gives it without suspending; else the master's
// coroutine is suspended and the line resumes it from the event loop.

#include "LowLatency.h"
#include "ReplyDeadline.h"
#include "SerialError.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

// What one wait for bytes brought.
struct WireArrival
{
    QByteArray bytes;    // may be empty: nothing came in time
    bool hungUp = false; // the line is gone (the adapter was unplugged, the other end closed)
    QString detail;      // for hungUp: the system's words, when it gave any
};

class RtuWire
{
public:
    virtual ~RtuWire() = default;

    virtual SerialError Configure(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits) = 0;
    // Throws away bytes received and not yet read.
    virtual void DropInput() = 0;
    // Writes the frame and waits until it has left, at most timeoutMs; false with the reason when it did not.
    virtual bool Send(const QByteArray& frame, int timeoutMs, QString& detail) = 0;
    // A wait that ends as soon as bytes are waiting (at once when some are), or after waitUs with none.
    // resumed runs after each resumption from the event loop (the owner of the
    // outermost coroutine looks there whether it has ended).
    class Wait;
    Wait Waiting(int64_t waitUs, std::function<void()> resumed = {});
    // What a wait brings when it needs no waiting (bytes waiting, the line gone; a
    // scripted line: always); none: the wait must run (Arm).
    virtual std::optional<WireArrival> ArrivedAlready(int64_t waitUs) = 0;
    // Calls wake once, from the event loop, when bytes arrive, the line goes or
    // waitUs has passed; then Collect tells what came. A line whose waits all
    // end at once never needs it.
    virtual void Arm(int64_t waitUs, std::function<void()> wake);
    // Forgets an armed wake (its waiter is gone).
    virtual void Disarm() {}
    virtual WireArrival Collect() { return {}; }
    // A monotonic clock in microseconds.
    virtual int64_t NowUs() = 0;
    // The longest from a byte's arrival at the line's far end until a wait returns
    // it, in ms: the adapter's hand-over (the worst where the line does not tell)
    // and the margin for the computer's scheduling.
    virtual int HandOverMs() const { return LowLatency::kWorstHandOverMs + kSchedulingMarginMs; }
    // A silence on the line ends a frame. Through a network it does not: TCP
    // splits and joins bytes as it likes, so frames go by their length there.
    virtual bool FramesBySilence() const { return true; }
    // The system told the hand-over (an FTDI adapter's latency timer): no measured
    // figure is taken below it.
    virtual bool HandOverTold() const { return false; }
    // A Modbus TCP gateway answers every request, with an exception of its own
    // where the station stays silent: silence before that says nothing of the station.
    virtual bool AnswersForSilentStations() const { return false; }
};

// The awaitable wait: ready when the line has its answer already, else suspends
// the awaiting coroutine until the line wakes it.
class RtuWire::Wait
{
public:
    Wait(RtuWire& wire, int64_t waitUs, std::function<void()> resumed)
        : wire(wire), waitUs(waitUs), resumed(std::move(resumed))
    {}
    bool await_ready()
    {
        arrival = wire.ArrivedAlready(waitUs);
        return arrival.has_value();
    }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        wire.Arm(waitUs, [waiter, then = std::move(resumed)] {
            waiter.resume();
            if (then)
                then();
        });
    }
    WireArrival await_resume() { return arrival ? std::move(*arrival) : wire.Collect(); }

private:
    RtuWire& wire;
    int64_t waitUs;
    std::function<void()> resumed;
    std::optional<WireArrival> arrival;
};

inline RtuWire::Wait RtuWire::Waiting(int64_t waitUs, std::function<void()> resumed)
{
    return Wait(*this, waitUs, std::move(resumed));
}

// Only a line that may leave a wait running is armed; it overrides this.
inline void RtuWire::Arm(int64_t, std::function<void()>) { std::terminate(); }
