/*
 * Answers one Modbus RTU frame from a given module state without changing that state.
 * HandleRequest drops frames that deserve silence, then Dispatch picks a handler, which returns
 * the reply together with the following state. Writes are tried on a copy, so a refused request
 * hands back the old state. The caller has to store the returned state for a write to last.
 */
#include "ModbusSlave.h"

#include "Module1.h"

namespace {

uint8_t ByteAt(const QByteArray& frame, qsizetype i) { return static_cast<uint8_t>(frame[i]); }

uint16_t WordAt(const QByteArray& frame, qsizetype i)
{
    return static_cast<uint16_t>(ByteAt(frame, i) << 8 | ByteAt(frame, i + 1));
}

void AppendWord(QByteArray& out, uint16_t value)
{
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xFF));
}

QByteArray ExceptionFor(const QByteArray& frame, ModbusException code)
{
    return ExceptionReply(ByteAt(frame, 0), ByteAt(frame, 1), static_cast<uint8_t>(code));
}

struct Reply
{
    std::optional<QByteArray> bytes;
    ModuleState next;
};

Reply Refuse(const ModuleState& state, const QByteArray& frame, ModbusException code)
{
    return {ExceptionFor(frame, code), state};
}

Reply ReadHolding(const ModuleState& state, const QByteArray& frame, const LiveReadings& live)
{
    const uint16_t first = WordAt(frame, 2);
    const uint16_t count = WordAt(frame, 4);
    if (count < 1 || count > kMaxReadCount)
        return Refuse(state, frame, ModbusException::IllegalDataValue);
    // The reply starts with the request's station and function bytes, so a request to station 0 is
    // answered as station 0.
    QByteArray body = frame.first(2);
    // At most 125 * 2 = 250, which fits the single byte.
    body.append(static_cast<char>(count * 2));
    // The 32-bit counter keeps the range from wrapping: first 65535 with count 2 reaches 65536 and
    // is refused instead of reading register 0.
    for (uint32_t address = first; address < uint32_t(first) + count; ++address) {
        const auto value = address <= 0xFFFF ? ReadRegister(state, live, static_cast<uint16_t>(address)) : std::nullopt;
        if (!value)
            return Refuse(state, frame, ModbusException::IllegalDataAddress);
        AppendWord(body, *value);
    }
    return {WithCRC(body), state};
}

ModbusException ToException(WriteError error)
{
    return error == WriteError::IllegalAddress ? ModbusException::IllegalDataAddress
                                               : ModbusException::IllegalDataValue;
}

Reply WriteSingle(const ModuleState& state, const QByteArray& frame)
{
    ModuleState next = state;
    if (const auto error = WriteRegister(next, WordAt(frame, 2), WordAt(frame, 4)))
        return Refuse(state, frame, ToException(*error));
    return {frame, next}; // the reply echoes the request
}

Reply WriteMultiple(const ModuleState& state, const QByteArray& frame)
{
    const uint16_t first = WordAt(frame, 2);
    const uint16_t count = WordAt(frame, 4);
    const uint8_t byteCount = ByteAt(frame, 6);
    // The byte count must agree with the register count, because the loop below reads two bytes
    // for each register without checking the frame's end.
    if (count < 1 || count > kMaxWriteCount || byteCount != count * 2)
        return Refuse(state, frame, ModbusException::IllegalDataValue);
    // Register 65535 alone is still allowed (65535 + 1 = 65536); two registers from there are not.
    if (uint32_t(first) + count > 0x10000)
        return Refuse(state, frame, ModbusException::IllegalDataAddress);
    // An address fault anywhere outranks a value fault; either leaves every register as it was.
    std::optional<WriteError> worst;
    ModuleState next = state;
    // Goes on after a fault, since a bad value in the first register may be followed by an illegal
    // address, which then decides the exception.
    for (uint16_t i = 0; i < count; ++i) {
        const auto error = WriteRegister(next, static_cast<uint16_t>(first + i), WordAt(frame, 7 + 2 * i));
        if (error && (!worst || *error == WriteError::IllegalAddress))
            worst = error;
    }
    if (worst)
        return Refuse(state, frame, ToException(*worst));
    // Station, function, first address and count are repeated without the data, so the CRC is
    // computed anew.
    return {WithCRC(frame.first(6)), next};
}

Reply Dispatch(const ModuleState& state, const QByteArray& frame, const LiveReadings& live)
{
    switch (ByteAt(frame, 1)) {
    case ModbusFunction::ReadHolding: return ReadHolding(state, frame, live);
    case ModbusFunction::WriteSingle: return WriteSingle(state, frame);
    case ModbusFunction::WriteMultiple: return WriteMultiple(state, frame);
    default: return Refuse(state, frame, ModbusException::IllegalFunction);
    }
}

} // namespace

std::optional<qsizetype> ExpectedRequestLength(const QByteArray& start) { return RequestLength(start); }

SlaveOutcome HandleRequest(const ModuleState& state, const QByteArray& frame, const LiveReadings& live)
{
    constexpr qsizetype kShortestRequest = 4; // station, function, CRC
    // The size limits come first: they keep the cast to int16_t in range and make sure that the
    // station and function bytes exist.
    if (frame.size() < kShortestRequest || frame.size() > kLongestRequest ||
        !CheckCRC(frame, static_cast<int16_t>(frame.size())))
        return {std::nullopt, state, std::nullopt};
    // Checked before the function code, so that a module sends no exception for a request meant
    // for another station.
    if (!AnswersAt(state, ByteAt(frame, 0)))
        return {std::nullopt, state, std::nullopt};
    const uint8_t function = ByteAt(frame, 1);
    const bool known = function == ModbusFunction::ReadHolding || function == ModbusFunction::WriteSingle ||
                       function == ModbusFunction::WriteMultiple;
    // The handlers read at fixed offsets and rely on this exact length. An unknown function has no
    // length to compare, so it passes on and gets IllegalFunction.
    if (known && ExpectedRequestLength(frame) != frame.size())
        return {std::nullopt, state, std::nullopt};
    Reply reply = Dispatch(state, frame, live);
    std::optional<LineSettings> newLine;
    // Compares the settings themselves, so writing the rate already in use reports no change.
    if (reply.next.line != state.line)
        newLine = reply.next.line;
    return {std::move(reply.bytes), reply.next, newLine};
}
