#pragma once
// Several modules on one line. Each has its own registers and live values and
// answers its own station; all of them answer station 0, and their replies then
// overlap on the wire into one damaged frame.

#include "LiveValues.h"
#include "ModuleRegisters.h"

#include <QByteArray>
#include <vector>

struct BusModule
{
    ModuleState state;
    double liveOffsetSeconds = 0; // so that the modules' values drift apart
};

struct LineChange
{
    uint16_t station = 0; // the station the module had when it took the request
    LineSettings line;
};

struct BusAnswer
{
    QByteArray reply;  // empty: nobody answered
    LineSettings line; // the line the reply goes out at
    int answering = 0;
    std::vector<LineChange> lineChanges;
};

// Replies that start together on one wire. A dominant bit wins where they differ
// (the bytes are ORed), and since no two modules start within the same bit, the
// result is never a frame with a good CRC. One reply passes unchanged.
QByteArray Collide(const std::vector<QByteArray>& replies);

class ModuleBus
{
public:
    explicit ModuleBus(std::vector<BusModule> modules) : modules(std::move(modules)) {}

    // Every module whose line settings are the ones seen takes the frame; the
    // changes it makes take effect at once, the reply is sent at the old settings.
    BusAnswer Answer(const QByteArray& frame, const ObservedLine& seen, double seconds, const LiveConfig& live);
    // The settings a module with the line seen has, else the settings as seen
    // (even parity, which a pseudo-terminal hides, is then taken for none).
    LineSettings LineAsSeen(const ObservedLine& seen) const;

    const std::vector<BusModule>& Modules() const { return modules; }

private:
    std::vector<BusModule> modules;
};
