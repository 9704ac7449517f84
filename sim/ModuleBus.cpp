/*
 * Offers one frame to each module in turn and merges their replies into what the wire would carry.
 * Answer skips modules set to other line settings, stores the new state of the others and gathers
 * their line changes. Collide then combines the replies.
 */
#include "ModuleBus.h"

#include "ModbusSlave.h"
#include "Module1.h"

#include <algorithm>

QByteArray Collide(const std::vector<QByteArray>& replies)
{
    QByteArray merged;
    for (const QByteArray& reply : replies) {
        // Padding with zeros lets the tail of a longer reply pass through the OR unchanged.
        if (merged.size() < reply.size())
            merged.append(QByteArray(reply.size() - merged.size(), '\0'));
        for (qsizetype i = 0; i < reply.size(); ++i)
            merged[i] = static_cast<char>(merged[i] | reply[i]);
    }
    // Two identical replies OR to the same valid frame, so the last byte is inverted to spoil the
    // CRC.
    if (replies.size() > 1 && merged.size() >= 2 && CheckCRC(merged, static_cast<int16_t>(merged.size())))
        merged[merged.size() - 1] = static_cast<char>(~merged[merged.size() - 1]);
    return merged;
}

BusAnswer ModuleBus::Answer(const QByteArray& frame, const ObservedLine& seen, double seconds, const LiveConfig& live)
{
    BusAnswer answer;
    std::vector<QByteArray> replies;
    for (BusModule& module : modules) {
        if (!LineMatches(module.state.line, seen))
            continue;
        SlaveOutcome outcome =
            HandleRequest(module.state, frame, LiveReadingsAt(seconds + module.liveOffsetSeconds, live));
        if (outcome.reply) {
            replies.push_back(*outcome.reply);
            // Taken before module.state is replaced below, so it still holds the old settings; the
            // station in lineChanges depends on that order too.
            answer.line = module.state.line;
        }
        if (outcome.newLine)
            answer.lineChanges.push_back({module.state.station, *outcome.newLine});
        module.state = outcome.next;
    }
    answer.answering = static_cast<int>(replies.size());
    answer.reply = Collide(replies);
    return answer;
}

LineSettings ModuleBus::LineAsSeen(const ObservedLine& seen) const
{
    for (const BusModule& module : modules)
        if (LineMatches(module.state.line, seen))
            return module.state.line;
    LineSettings line;
    line.baud = seen.baud;
    line.parity = seen.parityOdd ? Parity::Odd : seen.parityEnabled ? Parity::Even : Parity::None;
    line.stopBits = seen.twoStopBits ? StopBits::Two : StopBits::One;
    return line;
}
