#pragma once
// A clock that moves only when told to, with timers that fire on it. Tests step
// it millisecond by millisecond; timers due at the same moment fire in the order
// in which they became due, then in creation order.

#include "Seams.h"

#include <QList>
#include <QPointer>

class ManualClock
{
public:
    explicit ManualClock(uint32_t start = 0) : now(start) {}

    uint32_t Now() const { return now; }
    // Moves time forward by ms, firing every timer that falls due on the way.
    void Advance(int ms);
    // Advances until pred() holds or limitMs have passed; returns whether it held.
    bool AdvanceUntil(const std::function<bool()>& pred, int limitMs);

    std::unique_ptr<ITimer> NewTimer();
    // Seams over this clock; DoEvents runs the given hook (nothing by default).
    Seams MakeSeams(Prompt* prompt, std::function<void()> doEvents = {});

private:
    class ManualTimer;
    friend class ManualTimer;
    void FireDue();

    uint32_t now;
    uint64_t elapsed = 0; // never wraps, unlike the 32-bit tick count
    uint64_t sequence = 0;
    QList<QPointer<ManualTimer>> timers;
};
