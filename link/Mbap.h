#pragma once
// Modbus TCP's framing: a 7-byte MBAP header (transaction id, protocol id 0,
// the length of what follows, the unit id) before the PDU, no CRC. A gateway
// puts the PDU on its serial line to the station the unit id names, and
// answers with the request's transaction id: a reply can always be told from a
// late one. Plain functions and a reader fed piece by piece.

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <optional>

namespace Mbap {

inline constexpr qsizetype kHeaderLength = 7;
// The length field counts the unit id and the PDU: at most 253 bytes of PDU.
inline constexpr int kLongestLength = 254;
// The gateway's own exceptions: no path to the target, and the target did not answer.
inline constexpr uint8_t kPathUnavailable = 0x0A;
inline constexpr uint8_t kTargetFailedToRespond = 0x0B;

struct Adu
{
    uint16_t transaction = 0;
    uint8_t unit = 0;
    QByteArray pdu; // function code and data
    bool operator==(const Adu&) const = default;
};

QByteArray Encode(const Adu& adu);

// An RTU frame (station, PDU, CRC) as a Modbus TCP ADU, and back. None for a
// frame too short or with a wrong CRC (nothing that is no request goes out).
std::optional<Adu> FromRtu(const QByteArray& rtuFrame, uint16_t transaction);
QByteArray ToRtu(const Adu& adu);

class Reader
{
public:
    // Takes the next piece of the stream; appends every whole ADU to adus. A
    // header that no server sends (protocol id not 0, a length of 0 or above the
    // longest) makes the stream unreadable from there: false, and the reader
    // drops what it holds.
    bool Feed(const QByteArray& bytes, QList<Adu>& adus);
    void Clear() { buffer.clear(); }

private:
    QByteArray buffer;
};

} // namespace Mbap
