#pragma once
// A timer lent on to a borrower while its owner keeps handling the same ticks.
// The borrower drives the owner's timer through it (interval, start, stop) but
// hears a tick only when the owner passes it on, after the owner's own handler
// has run. So whatever the borrower sets on a tick is the last setting of that
// tick, whatever order the connections were made in.

#include "TimeSeams.h"

class LentTimer final : public ITimer
{
    Q_OBJECT
public:
    explicit LentTimer(ITimer& owned, QObject* parent = nullptr) : ITimer(parent), owned(owned) {}

    void setInterval(int ms) override { owned.setInterval(ms); }
    int interval() const override { return owned.interval(); }
    void start() override { owned.start(); }
    void stop() override { owned.stop(); }
    bool isActive() const override { return owned.isActive(); }

    // The owner calls this from its tick handler, once its own work is done.
    void PassOnTick() { emit Timer(); }

private:
    ITimer& owned;
};
