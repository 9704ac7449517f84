/*
 * Simulates time for tests: nothing moves until the clock is advanced, and due timers then fire
 * synchronously inside that call. Time goes in steps of one millisecond, and after each step the
 * due timers fire in order of due time, then of scheduling. Timers refer back to the clock, and
 * the seams it hands out capture it, so it must outlive both.
 */
#include "ManualClock.h"

#include <algorithm>

class ManualClock::ManualTimer final : public ITimer
{
public:
    explicit ManualTimer(ManualClock& c) : clock(c) {}
    // A running timer keeps its present due time; the new period counts from the tick after that.
    void setInterval(int ms) override { period = ms; }
    int interval() const override { return period; }
    void start() override
    {
        active = true;
        dozing = false;
        due = clock.elapsed + static_cast<uint64_t>(std::max(period, 1));
        order = ++clock.sequence;
    }
    void stop() override
    {
        active = false;
        dozing = false;
    }
    bool isActive() const override { return active; }
    // A dozing timer's ticks pass on its grid without firing.
    void Doze() override
    {
        if (active)
            dozing = true;
    }
    void Rouse() override { dozing = false; }

    ManualClock& clock;
    int period = 0;
    bool active = false;
    bool dozing = false;
    uint64_t due = 0;   // in the clock's unwrapped milliseconds
    uint64_t order = 0; // when it became due last, to order simultaneous timers
};

std::unique_ptr<ITimer> ManualClock::NewTimer()
{
    auto t = std::make_unique<ManualTimer>(*this);
    // The caller owns the timer. The list only watches it through a QPointer, which turns null
    // when the timer is destroyed, and Advance later removes such entries.
    timers.append(QPointer<ManualTimer>(t.get()));
    return t;
}

void ManualClock::FireDue()
{
    // The search starts afresh after each tick, because a handler may start, stop, create or
    // destroy timers.
    for (;;) {
        ManualTimer* next = nullptr;
        for (const auto& p : std::as_const(timers)) {
            ManualTimer* t = p.data();
            if (t && t->active && t->due <= elapsed &&
                (!next || t->due < next->due || (t->due == next->due && t->order < next->order)))
                next = t;
        }
        if (!next)
            return;
        // Rescheduled before the signal, since the handler may stop, restart or destroy the timer.
        // Counting from the old due time keeps the grid: 10, 20, 30 for a period of 10. A period
        // of 0 counts as 1, or this loop would never end.
        next->due += static_cast<uint64_t>(std::max(next->period, 1));
        next->order = ++sequence;
        if (!next->dozing)
            emit next->Timer();
    }
}

void ManualClock::Advance(int ms)
{
    timers.removeAll(QPointer<ManualTimer>());
    for (int i = 0; i < ms; ++i) {
        ++now;
        ++elapsed;
        FireDue();
    }
}

bool ManualClock::AdvanceUntil(const std::function<bool()>& pred, int limitMs)
{
    // The condition is tested before each step and once more at the limit, so a limit of 0 tests
    // it without moving time.
    for (int i = 0; i < limitMs; ++i) {
        if (pred())
            return true;
        Advance(1);
    }
    return pred();
}

Seams ManualClock::MakeSeams(Prompt* prompt, std::function<void()> doEvents)
{
    Seams s;
    s.NewTimer = [this] { return NewTimer(); };
    s.GetTickCount = [this] { return now; };
    // Calling an empty std::function throws, so a missing one is replaced by one that does
    // nothing.
    s.DoEvents = doEvents ? std::move(doEvents) : [] {};
    s.prompt = prompt;
    return s;
}
