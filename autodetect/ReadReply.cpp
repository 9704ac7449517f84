#include "ReadReply.h"

#include "Module1.h"

namespace ReadReply {

QByteArray Request(uint8_t station, uint16_t first, uint16_t count)
{
    return WithCRC(ReadRequest(station, first, count));
}

std::optional<QList<uint16_t>> Find(const QByteArray& bytes, uint8_t station, uint16_t count)
{
    if (count == 0 || count > 125)
        return std::nullopt;
    // A read reply does not name its first register: the check needs only station and count.
    const QByteArray request = ReadRequest(station, 0, count);
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        if (static_cast<uint8_t>(bytes[at]) != station)
            continue;
        const std::optional<qsizetype> length =
            ::ReplyLength(bytes.sliced(at, std::min<qsizetype>(3, bytes.size() - at)));
        if (!length || at + *length > bytes.size())
            continue;
        const QByteArray frame = bytes.sliced(at, *length);
        if (CheckReply(request, frame).ok())
            return ReplyRegisters(frame);
    }
    return std::nullopt;
}

} // namespace ReadReply
