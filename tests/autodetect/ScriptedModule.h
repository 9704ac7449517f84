#pragma once
// A module played on a MemorySerialBackend port for the scan tests: it answers
// the probe, at one line rate only or at every rate, at once or a few
// milliseconds later on the test's clock.

#include "Global.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"

#include <memory>

namespace scan_test {

inline const QByteArray kProbe = QByteArray::fromHex("0003000000058418");
// Five registers of station 0.
inline const QByteArray kReply = WithCRC(QByteArray::fromHex("00030A0001000C000100000000"));

constexpr int32_t kAnyRate = 0;

class ScriptedModule
{
public:
    // Answers on port whenever a probe is written at rate (kAnyRate: at every rate), after delayMs.
    ScriptedModule(ManualClock& clock, MemorySerialBackend::Port& port, int32_t rate, int delayMs = 0,
                   QByteArray reply = kReply)
        : delayTimer(clock.NewTimer())
    {
        delayTimer->setInterval(delayMs);
        QObject::connect(delayTimer.get(), &ITimer::Timer, [this, &port, reply] {
            delayTimer->stop();
            if (port.isOpen)
                port.Feed(reply);
        });
        port.onWrite = [this, rate, delayMs, reply](MemorySerialBackend::Port& p, const QByteArray& written) {
            if (written != kProbe || (rate != kAnyRate && p.baudCode != Global::GetBaudCode(rate)))
                return;
            ++probesAnswered;
            if (delayMs == 0)
                p.Feed(reply);
            else
                delayTimer->start();
        };
    }

    int probesAnswered = 0;

private:
    std::unique_ptr<ITimer> delayTimer;
};

} // namespace scan_test
