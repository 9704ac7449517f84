#include "ModbusSlave.h"

#include "Module1.h"

namespace {

uint8_t byteAt(const QByteArray& frame, qsizetype i) { return static_cast<uint8_t>(frame[i]); }

uint16_t wordAt(const QByteArray& frame, qsizetype i)
{
    return static_cast<uint16_t>(byteAt(frame, i) << 8 | byteAt(frame, i + 1));
}

void appendWord(QByteArray& out, uint16_t value)
{
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xFF));
}

QByteArray exceptionReply(const QByteArray& frame, ModbusException code)
{
    return ExceptionReply(byteAt(frame, 0), byteAt(frame, 1), static_cast<uint8_t>(code));
}

struct Reply
{
    std::optional<QByteArray> bytes;
    ModuleState next;
};

Reply refuse(const ModuleState& state, const QByteArray& frame, ModbusException code)
{
    return {exceptionReply(frame, code), state};
}

Reply readHolding(const ModuleState& state, const QByteArray& frame, const LiveReadings& live)
{
    const uint16_t first = wordAt(frame, 2);
    const uint16_t count = wordAt(frame, 4);
    if (count < 1 || count > kMaxReadCount)
        return refuse(state, frame, ModbusException::IllegalDataValue);
    QByteArray body = frame.first(2);
    body.append(static_cast<char>(count * 2));
    for (uint32_t address = first; address < uint32_t(first) + count; ++address) {
        const auto value = address <= 0xFFFF ? readRegister(state, live, static_cast<uint16_t>(address)) : std::nullopt;
        if (!value)
            return refuse(state, frame, ModbusException::IllegalDataAddress);
        appendWord(body, *value);
    }
    return {WithCRC(body), state};
}

ModbusException toException(WriteError error)
{
    return error == WriteError::IllegalAddress ? ModbusException::IllegalDataAddress
                                               : ModbusException::IllegalDataValue;
}

Reply writeSingle(const ModuleState& state, const QByteArray& frame)
{
    ModuleState next = state;
    if (const auto error = writeRegister(next, wordAt(frame, 2), wordAt(frame, 4)))
        return refuse(state, frame, toException(*error));
    return {frame, next}; // the reply echoes the request
}

Reply writeMultiple(const ModuleState& state, const QByteArray& frame)
{
    const uint16_t first = wordAt(frame, 2);
    const uint16_t count = wordAt(frame, 4);
    const uint8_t byteCount = byteAt(frame, 6);
    if (count < 1 || count > kMaxWriteCount || byteCount != count * 2)
        return refuse(state, frame, ModbusException::IllegalDataValue);
    if (uint32_t(first) + count > 0x10000)
        return refuse(state, frame, ModbusException::IllegalDataAddress);
    // An address fault anywhere outranks a value fault; either leaves every register as it was.
    std::optional<WriteError> worst;
    ModuleState next = state;
    for (uint16_t i = 0; i < count; ++i) {
        const auto error = writeRegister(next, static_cast<uint16_t>(first + i), wordAt(frame, 7 + 2 * i));
        if (error && (!worst || *error == WriteError::IllegalAddress))
            worst = error;
    }
    if (worst)
        return refuse(state, frame, toException(*worst));
    return {WithCRC(frame.first(6)), next};
}

Reply dispatch(const ModuleState& state, const QByteArray& frame, const LiveReadings& live)
{
    switch (byteAt(frame, 1)) {
    case ModbusFunction::ReadHolding: return readHolding(state, frame, live);
    case ModbusFunction::WriteSingle: return writeSingle(state, frame);
    case ModbusFunction::WriteMultiple: return writeMultiple(state, frame);
    default: return refuse(state, frame, ModbusException::IllegalFunction);
    }
}

} // namespace

std::optional<qsizetype> expectedRequestLength(const QByteArray& start) { return RequestLength(start); }

SlaveOutcome handleRequest(const ModuleState& state, const QByteArray& frame, const LiveReadings& live)
{
    constexpr qsizetype kShortestRequest = 4; // station, function, CRC
    if (frame.size() < kShortestRequest || frame.size() > kLongestRequest ||
        !CheckCRC(frame, static_cast<int16_t>(frame.size())))
        return {std::nullopt, state, std::nullopt};
    if (!answersAt(state, byteAt(frame, 0)))
        return {std::nullopt, state, std::nullopt};
    const uint8_t function = byteAt(frame, 1);
    const bool known = function == ModbusFunction::ReadHolding || function == ModbusFunction::WriteSingle ||
                       function == ModbusFunction::WriteMultiple;
    if (known && expectedRequestLength(frame) != frame.size())
        return {std::nullopt, state, std::nullopt};
    Reply reply = dispatch(state, frame, live);
    std::optional<LineSettings> newLine;
    if (reply.next.line != state.line)
        newLine = reply.next.line;
    return {std::move(reply.bytes), reply.next, newLine};
}
