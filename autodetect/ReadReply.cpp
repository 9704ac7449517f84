#include "ReadReply.h"

#include "Module1.h"
#include "RtuMaster.h"

namespace ReadReply {

QByteArray Request(uint8_t station, uint16_t first, uint16_t count)
{
    return WithCRC(ReadRequest(station, first, count));
}

std::optional<QList<uint16_t>> Find(const QByteArray& bytes, uint8_t station, uint16_t count)
{
    const qsizetype length = ReplyLength(count);
    if (count == 0 || count > 125)
        return std::nullopt;
    const auto byteAt = [&](qsizetype i) { return static_cast<uint8_t>(bytes[i]); };
    for (qsizetype at = 0; at + length <= bytes.size(); ++at) {
        if (byteAt(at) != station || byteAt(at + 1) != kReadHolding || byteAt(at + 2) != 2 * count)
            continue;
        const QByteArray frame = bytes.sliced(at, length);
        if (!CheckCRC(frame, static_cast<int16_t>(length)))
            continue;
        QList<uint16_t> registers;
        for (uint16_t i = 0; i < count; ++i)
            registers.append(static_cast<uint16_t>(byteAt(at + 3 + 2 * i) << 8 | byteAt(at + 4 + 2 * i)));
        return registers;
    }
    return std::nullopt;
}

} // namespace ReadReply
