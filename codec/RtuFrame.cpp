/*
 * Builds Modbus RTU requests, works out a frame's length from its first bytes and judges a
 * finished reply against its request. The request builders lay their fields out through Head and
 * leave the CRC to be added later, while ExceptionReply returns a frame with its CRC already on. A
 * receiver can use the length functions to learn when a frame is whole; CheckReply then measures
 * the reply again by its own bytes before it reads a field. ReplyRegisters looks at sizes alone,
 * so CRC, station and function have to be settled by CheckReply first. Nothing is kept between
 * calls.
 */
#include "RtuFrame.h"

#include "Module1.h"

namespace {

// The cast keeps bytes from 0x80 up positive where char is signed. The index is not checked, so
// callers test the size first.
uint8_t At(const QByteArray& b, qsizetype i) { return static_cast<uint8_t>(b[i]); }
uint16_t WordAt(const QByteArray& b, qsizetype i) { return static_cast<uint16_t>(At(b, i) << 8 | At(b, i + 1)); }

void AppendWord(QByteArray& b, uint16_t v)
{
    b.append(static_cast<char>(v >> 8));
    b.append(static_cast<char>(v & 0xFF));
}

QByteArray Head(uint8_t station, uint8_t function, uint16_t word1, uint16_t word2)
{
    QByteArray b;
    b.append(static_cast<char>(station));
    b.append(static_cast<char>(function));
    AppendWord(b, word1);
    AppendWord(b, word2);
    return b;
}

constexpr qsizetype kRequestHead = 6;   // station, function, address, count or value
constexpr qsizetype kShortestFrame = 4; // station, function, CRC

} // namespace

QByteArray ReadRequest(uint8_t station, uint16_t first, uint16_t count)
{
    return Head(station, ModbusFunction::ReadHolding, first, count);
}

QByteArray WriteSingleRequest(uint8_t station, uint16_t address, uint16_t value)
{
    return Head(station, ModbusFunction::WriteSingle, address, value);
}

QByteArray WriteMultipleRequest(uint8_t station, uint16_t first, const QList<uint16_t>& values)
{
    QByteArray b = Head(station, ModbusFunction::WriteMultiple, first, static_cast<uint16_t>(values.size()));
    // The byte count is a single byte, so the list may hold at most 127 registers (254 bytes).
    b.append(static_cast<char>(values.size() * 2));
    for (uint16_t v : values)
        AppendWord(b, v);
    return b;
}

QByteArray ExceptionReply(uint8_t station, uint8_t function, uint8_t code)
{
    QByteArray b;
    b.append(static_cast<char>(station));
    b.append(static_cast<char>(function | ModbusFunction::ExceptionBit));
    b.append(static_cast<char>(code));
    return WithCRC(b);
}

std::optional<qsizetype> ReplyLength(const QByteArray& start)
{
    if (start.size() < 2)
        return std::nullopt;
    const uint8_t function = At(start, 1);
    // Tested before the switch, because a function such as 0x83 matches none of its cases.
    if (function & ModbusFunction::ExceptionBit)
        return kExceptionReplyLength;
    switch (function) {
    case ModbusFunction::ReadHolding:
        if (start.size() < 3)
            return std::nullopt;
        // The 5 covers station, function, the byte count itself and the CRC: a byte count of 4
        // gives 9 bytes.
        return 5 + qsizetype(At(start, 2));
    case ModbusFunction::WriteSingle:
    case ModbusFunction::WriteMultiple: return kFixedFrameLength;
    default: return std::nullopt;
    }
}

qsizetype NormalReplyLength(const QByteArray& request)
{
    if (request.size() < kRequestHead)
        return kLongestFrameLength;
    switch (At(request, 1)) {
    case ModbusFunction::ReadHolding: return ReadReplyLength(WordAt(request, 4));
    case ModbusFunction::WriteSingle:
    case ModbusFunction::WriteMultiple: return kFixedFrameLength;
    default: return kLongestFrameLength;
    }
}

std::optional<qsizetype> ExpectedReplyLength(const QByteArray& request, const QByteArray& start)
{
    // The request's count decides only at exactly two bytes. From the third byte on the reply's
    // own byte count is known and ReplyLength uses that.
    if (start.size() == 2 && request.size() >= kRequestHead && At(request, 1) == ModbusFunction::ReadHolding &&
        At(start, 1) == ModbusFunction::ReadHolding)
        return NormalReplyLength(request);
    return ReplyLength(start);
}

std::optional<qsizetype> RequestLength(const QByteArray& start)
{
    if (start.size() < 2)
        return std::nullopt;
    switch (At(start, 1)) {
    case ModbusFunction::ReadHolding:
    case ModbusFunction::WriteSingle: return kFixedFrameLength;
    case ModbusFunction::WriteMultiple:
        if (start.size() < 7)
            return std::nullopt;
        // The byte count is the seventh byte, after station, function, address and count; with it
        // and the CRC that makes 9 fixed bytes, so two registers give 13.
        return 9 + qsizetype(At(start, 6));
    default: return std::nullopt;
    }
}

ReplyCheck CheckReply(const QByteArray& request, const QByteArray& reply)
{
    const auto verdict = [](ReplyVerdict v) { return ReplyCheck{v, 0}; };
    // For a function with no known length this is none, and only the shortest frame bounds the
    // reply from below.
    const std::optional<qsizetype> length = ReplyLength(reply);
    if (reply.size() < kShortestFrame || (length && reply.size() < *length))
        return verdict(ReplyVerdict::CutShort);
    // A frame longer than its own length has no CRC where that length puts it.
    if ((length && reply.size() > *length) || reply.size() > kLongestFrameLength ||
        !CheckCRC(reply, static_cast<int16_t>(reply.size())))
        return verdict(ReplyVerdict::BadCrc);
    // Without its six bytes the request has no fields to compare, and the reads below would run
    // past its end.
    if (request.size() < kRequestHead)
        return verdict(ReplyVerdict::WrongFunction);
    if (At(reply, 0) != At(request, 0))
        return verdict(ReplyVerdict::WrongStation);
    const uint8_t function = At(request, 1);
    // The exception bit is masked out, so that both 0x03 and 0x83 count as replies to a read.
    if ((At(reply, 1) & ~ModbusFunction::ExceptionBit) != function)
        return verdict(ReplyVerdict::WrongFunction);
    if (At(reply, 1) & ModbusFunction::ExceptionBit)
        return ReplyCheck{ReplyVerdict::Exception, At(reply, 2)};
    switch (function) {
    case ModbusFunction::ReadHolding:
        // The product is an int and cannot wrap: a count of 128 gives 256, which no byte count
        // equals, so the verdict is WrongCount.
        return verdict(At(reply, 2) == 2 * WordAt(request, 4) ? ReplyVerdict::Ok : ReplyVerdict::WrongCount);
    case ModbusFunction::WriteSingle:
        return verdict(WordAt(reply, 2) == WordAt(request, 2) && WordAt(reply, 4) == WordAt(request, 4)
                           ? ReplyVerdict::Ok
                           : ReplyVerdict::WrongEcho);
    case ModbusFunction::WriteMultiple:
        if (WordAt(reply, 2) != WordAt(request, 2))
            return verdict(ReplyVerdict::WrongEcho);
        return verdict(WordAt(reply, 4) == WordAt(request, 4) ? ReplyVerdict::Ok : ReplyVerdict::WrongCount);
    default: return verdict(ReplyVerdict::WrongFunction);
    }
}

QList<uint16_t> ReplyRegisters(const QByteArray& reply)
{
    QList<uint16_t> values;
    if (reply.size() < 5)
        return values;
    const qsizetype n = At(reply, 2) / 2;
    // The low byte of each register must lie before the CRC. A 9-byte reply whose byte count says
    // 8 yields two registers, since 4 and 6 are below 7 but 8 is not.
    for (qsizetype i = 0; i < n && 4 + 2 * i < reply.size() - 2; ++i)
        values << WordAt(reply, 3 + 2 * i);
    return values;
}
