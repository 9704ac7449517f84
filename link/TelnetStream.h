#pragma once
// The telnet byte stream of an RFC 2217 device server, both ways: data bytes
// with 0xFF doubled (IAC IAC), option negotiation (IAC WILL/WONT/DO/DONT opt) and
// subnegotiations (IAC SB opt ... IAC SE). The COM-PORT-OPTION (44) sets the
// far line: its commands and the server's answers (the command + 100).
// Plain functions and a reader fed piece by piece: bytes split anywhere (inside
// an IAC sequence too) read the same as when they come whole.

#include <QByteArray>
#include <QList>
#include <cstdint>

namespace Telnet {

inline constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
inline constexpr uint8_t kBinary = 0, kSuppressGoAhead = 3, kComPort = 44;

// COM-PORT-OPTION commands, as the client sends them.
enum ComPortCommand : uint8_t {
    SetBaudRate = 1,
    SetDataSize = 2,
    SetParity = 3,
    SetStopSize = 4,
    PurgeData = 12,
};
// The server answers a command with its number plus this.
inline constexpr uint8_t kServerReply = 100;
// SET-PARITY values: 1 none, 2 odd, 3 even; SET-STOPSIZE: 1 one, 2 two, 3 one and a half.
// PURGE-DATA 3: both of the server's buffers.
inline constexpr uint8_t kPurgeBoth = 3;

// IAC verb option.
QByteArray Negotiation(uint8_t verb, uint8_t option);
// IAC SB COM-PORT-OPTION command value IAC SE, the value's 0xFF bytes doubled.
QByteArray ComPortCommandFrame(uint8_t command, const QByteArray& value);
// Data as it goes on the stream: every 0xFF doubled.
QByteArray EscapeData(const QByteArray& data);

struct Event
{
    enum class Kind { Negotiation, Subnegotiation };
    Kind kind = Kind::Negotiation;
    uint8_t verb = 0;   // Negotiation: WILL, WONT, DO or DONT
    uint8_t option = 0; // both kinds
    QByteArray payload; // Subnegotiation: what stood between SB option and IAC SE, unescaped
    bool operator==(const Event&) const = default;
};

class Reader
{
public:
    // Takes the next piece of the stream; appends its data bytes to data and its
    // negotiations to events, in order.
    void Feed(const QByteArray& bytes, QByteArray& data, QList<Event>& events);

private:
    enum class State { Data, Iac, Verb, SbOption, Sb, SbIac };
    State state = State::Data;
    uint8_t verb = 0;
    Event sub;
};

} // namespace Telnet
