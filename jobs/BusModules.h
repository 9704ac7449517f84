#pragma once
// The modules a sweep of the line has found, as their registers answered: the
// station, hardware ID, CH1 and CH2 (0.1 or 0.01 degree, as read), the module's own line codes
// and how long it took to answer; and, per station, how many of its replies
// came back damaged, which on a line whose other stations answer cleanly
// suggests two modules sharing one address.

#include "RtuFrame.h"

#include <QList>
#include <cstdint>
#include <optional>

// What one read of a sweep asks of a module.
// Temperatures reads CH1 and CH2 in 0.1 degree, FineTemperatures in 0.01 degree.
enum class BusItem { Id, Temperatures, Baud, Stop, Parity, FineTemperatures };

struct BusModule
{
    int station = 0;
    std::optional<uint16_t> id;
    std::optional<int16_t> ch1, ch2; // kTemperatureErrorValue for a failed sensor
    int temperatureDivisor = 10;     // 10: ch1 and ch2 in 0.1 degree; 100: in 0.01 degree
    std::optional<uint16_t> baudCode, stopCode, parityCode;
    std::optional<int> replyMs; // the last clean reply: end of request to first byte read
    int cleanReplies = 0;
    int damagedReplies = 0;
    int refusals = 0;
    bool operator==(const BusModule&) const = default;
};

class BusModules
{
public:
    // A station with this many damaged replies is taken for two modules on one address.
    static constexpr int kDamagedForShared = 2;

    void Clear() { modules.clear(); }
    // A reply (CRC included) to request at station: a clean one fills the item's
    // values and lists the module; a refusal lists it too (the module is there);
    // anything else counts as damaged. Returns the check's verdict.
    ReplyCheck TakeReply(int station, BusItem item, const QByteArray& request, const QByteArray& reply,
                         std::optional<int> replyMs);
    // Bytes came back that failed the CRC: damaged, and the station listed.
    void TakeDamaged(int station);

    // Sorted by station.
    const QList<BusModule>& Modules() const { return modules; }
    const BusModule* At(int station) const;
    // Damaged replies at this station, as two modules answering at once give them.
    bool SuspectShared(int station) const;
    // More than one module answers: the station-00 buttons reach them all at once.
    bool SeveralModules() const { return modules.size() > 1; }

private:
    BusModule& Entry(int station);

    QList<BusModule> modules;
};
