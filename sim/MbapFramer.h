#pragma once
// Cuts a Modbus TCP byte stream into its application data units. TCP splits and
// joins bytes as it likes, so an ADU ends where its header's length says, never
// where a read ended. Pure: bytes in, ADUs out.
//
// An ADU is a 7-byte MBAP header (transaction id, protocol id, length, unit id;
// big-endian) and a PDU. The length counts the unit id and the PDU.

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <optional>

struct MbapAdu
{
    uint16_t transaction = 0;
    uint8_t unit = 0;
    QByteArray pdu; // function code and data
    bool operator==(const MbapAdu&) const = default;
};

inline constexpr qsizetype kMbapHeaderBytes = 7;
// The unit id and the longest PDU Modbus allows (253 bytes).
inline constexpr int kMbapLongestLength = 1 + 253;

// The ADU's bytes: header and PDU.
QByteArray EncodeMbap(const MbapAdu& adu);

class MbapFramer
{
public:
    void Append(const QByteArray& bytes);
    // The oldest complete ADU. ADUs of another protocol than Modbus (protocol id
    // not 0) are skipped.
    std::optional<MbapAdu> Take();
    // A header whose length no ADU can have: the stream cannot be followed any
    // further, and the connection is to be closed.
    bool IsBroken() const { return broken; }
    // Bytes of an ADU not yet complete.
    qsizetype Waiting() const { return buffer.size(); }
    void Clear();

private:
    QByteArray buffer;
    bool broken = false;
};
