/*
 * Folds the outcome of each read into one record per station. Checked replies and bytes already
 * known to be damaged both go through Entry, which creates the record on first use; the const
 * lookups never add one. The counters only grow until Clear, so a later clean reply does not lift
 * a suspicion of sharing.
 */
#include "BusModules.h"

#include <algorithm>

// The reference points into the list and holds only until the next insertion or Clear.
BusModule& BusModules::Entry(int station)
{
    // With stations 1 and 5 listed, 3 stops at 5 and is inserted before it, which keeps the order
    // this search needs.
    auto it = std::lower_bound(modules.begin(), modules.end(), station,
                               [](const BusModule& m, int s) { return m.station < s; });
    if (it == modules.end() || it->station != station) {
        BusModule m;
        m.station = station;
        it = modules.insert(it, m);
    }
    return *it;
}

const BusModule* BusModules::At(int station) const
{
    for (const BusModule& m : modules)
        if (m.station == station)
            return &m;
    return nullptr;
}

ReplyCheck BusModules::TakeReply(int station, BusItem item, const QByteArray& request, const QByteArray& reply,
                                 std::optional<int> replyMs)
{
    const ReplyCheck check = CheckReply(request, reply);
    // cleanReplies stays as it was, so a station that has only refused is left out of BusSweep's
    // refresh rounds.
    if (check.verdict == ReplyVerdict::Exception) {
        ++Entry(station).refusals;
        return check;
    }
    if (!check.ok()) {
        TakeDamaged(station);
        return check;
    }
    BusModule& m = Entry(station);
    ++m.cleanReplies;
    if (replyMs)
        m.replyMs = replyMs;
    const QList<uint16_t> r = ReplyRegisters(reply);
    // Every case below reads r[0].
    if (r.isEmpty())
        return check;
    switch (item) {
    case BusItem::Id: m.id = r[0]; break;
    case BusItem::Temperatures:
    case BusItem::FineTemperatures:
        // Divisor and values change together: 253 with 10 and 2530 with 100 are both 25.3 degrees.
        m.temperatureDivisor = item == BusItem::FineTemperatures ? 100 : 10;
        m.ch1 = static_cast<int16_t>(r[0]);
        // A lone register clears CH2, as an old value could be in the other scale.
        m.ch2 = r.size() > 1 ? std::optional<int16_t>(static_cast<int16_t>(r[1])) : std::nullopt;
        break;
    case BusItem::Baud: m.baudCode = r[0]; break;
    case BusItem::Stop: m.stopCode = r[0]; break;
    case BusItem::Parity: m.parityCode = r[0]; break;
    }
    return check;
}

void BusModules::TakeDamaged(int station) { ++Entry(station).damagedReplies; }

bool BusModules::SuspectShared(int station) const
{
    const BusModule* m = At(station);
    return m && m->damagedReplies >= kDamagedForShared;
}
