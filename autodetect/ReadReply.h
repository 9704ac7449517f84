#pragma once
// The scan's Modbus exchanges: a "read holding registers" request and the search
// for its reply among the bytes a line gave back (stale or noisy bytes may come
// before it). The frames and their check are the frame layer's (RtuFrame.h).

#include "RtuFrame.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <optional>

namespace ReadReply {

inline constexpr uint8_t kReadHolding = ModbusFunction::ReadHolding;

// station, 03, first register, count, CRC.
QByteArray Request(uint8_t station, uint16_t first, uint16_t count);
// The length of a complete reply to such a request.
constexpr int ReplyLength(uint16_t count) { return static_cast<int>(ReadReplyLength(count)); }

// The registers of the first frame in bytes that the frame layer's check takes for
// the reply to "read count registers of station": station, 03, 2 × count, the
// registers, a matching CRC.
std::optional<QList<uint16_t>> Find(const QByteArray& bytes, uint8_t station, uint16_t count);

} // namespace ReadReply
