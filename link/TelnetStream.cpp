/*
 * Builds the telnet sequences to send and takes incoming ones apart with a state machine, one byte
 * at a time. Reader keeps its state, the pending verb and the half-read subnegotiation between
 * Feed calls, so a sequence cut in two goes on with the next piece. Line data and events go to
 * separate lists, so their order relative to each other is not kept.
 */
#include "TelnetStream.h"

namespace Telnet {

namespace {
// A subnegotiation that never ends is no server's; its payload is bounded.
constexpr qsizetype kLongestSubnegotiation = 64;
} // namespace

QByteArray Negotiation(uint8_t verb, uint8_t option)
{
    QByteArray out;
    out.append(char(IAC)).append(char(verb)).append(char(option));
    return out;
}

QByteArray EscapeData(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size());
    for (const char c : data) {
        out.append(c);
        // The bytes 01 FF 02 go out as 01 FF FF 02.
        if (uint8_t(c) == IAC)
            out.append(c);
    }
    return out;
}

QByteArray ComPortCommandFrame(uint8_t command, const QByteArray& value)
{
    QByteArray out;
    out.append(char(IAC)).append(char(SB)).append(char(kComPort)).append(char(command));
    // Only the value is escaped; the IAC bytes around it must stay single to be read as markers.
    out += EscapeData(value);
    out.append(char(IAC)).append(char(SE));
    return out;
}

void Reader::Feed(const QByteArray& bytes, QByteArray& data, QList<Event>& events)
{
    for (const char c : bytes) {
        const uint8_t b = uint8_t(c);
        switch (state) {
        case State::Data:
            if (b == IAC)
                state = State::Iac;
            else
                data.append(c);
            break;
        case State::Iac:
            if (b == IAC) {
                data.append(c);
                state = State::Data;
            } else if (b == WILL || b == WONT || b == DO || b == DONT) {
                // Kept until the option byte comes, perhaps in a later Feed: FF FB, then 00, gives
                // one event with WILL and option 0.
                verb = b;
                state = State::Verb;
            } else if (b == SB) {
                state = State::SbOption;
            } else {
                state = State::Data; // NOP, GA and the like carry nothing for a line
            }
            break;
        case State::Verb:
            events.append({Event::Kind::Negotiation, verb, b, {}});
            state = State::Data;
            break;
        case State::SbOption:
            // Replaces the previous subnegotiation whole, so the payload starts empty.
            sub = {Event::Kind::Subnegotiation, 0, b, {}};
            state = State::Sb;
            break;
        case State::Sb:
            // Past 64 bytes the payload stops growing but the state stays, so IAC SE still ends it
            // and the event carries the first 64.
            if (b == IAC)
                state = State::SbIac;
            else if (sub.payload.size() < kLongestSubnegotiation)
                sub.payload.append(c);
            break;
        case State::SbIac:
            if (b == SE) {
                events.append(sub);
                state = State::Data;
            } else {
                // IAC IAC inside is a 0xFF of the payload; anything else is taken as one too.
                if (sub.payload.size() < kLongestSubnegotiation)
                    sub.payload.append(c);
                state = State::Sb;
            }
            break;
        }
    }
}

} // namespace Telnet
