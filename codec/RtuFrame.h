#pragma once
// Modbus RTU frames as this module speaks them, in one place: the function
// codes, the requests, the length of a reply from its first bytes, one check of
// a reply against the request it should answer, and the registers of a read
// reply. Requests are built without their CRC (WithCRC adds it); a request given
// to the check may carry it or not, only its first six bytes count.

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <optional>

namespace ModbusFunction {
inline constexpr uint8_t ReadHolding = 0x03;
inline constexpr uint8_t WriteSingle = 0x06;
inline constexpr uint8_t WriteMultiple = 0x10;
// An exception reply carries the request's function with this bit set.
inline constexpr uint8_t ExceptionBit = 0x80;
} // namespace ModbusFunction

// station, function | 0x80, exception code, CRC.
inline constexpr qsizetype kExceptionReplyLength = 5;
// station, function, address, value or count, CRC: a write's reply and a read or single write request.
inline constexpr qsizetype kFixedFrameLength = 8;
// A read reply: station, 03, byte count, the registers, CRC.
constexpr qsizetype ReadReplyLength(uint16_t count) { return 5 + 2 * qsizetype(count); }
// The longest frame of Modbus RTU, CRC included.
inline constexpr qsizetype kLongestFrameLength = 256;

QByteArray ReadRequest(uint8_t station, uint16_t first, uint16_t count);
QByteArray WriteSingleRequest(uint8_t station, uint16_t address, uint16_t value);
QByteArray WriteMultipleRequest(uint8_t station, uint16_t first, const QList<uint16_t>& values);
// The module's refusal of a request.
QByteArray ExceptionReply(uint8_t station, uint8_t function, uint8_t code);

// The length of the whole reply to request (CRC included) when it is no
// exception, from the request alone: a read's by the count asked for, a write's
// fixed; the longest frame for a function this layer does not frame.
qsizetype NormalReplyLength(const QByteArray& request);
// The length of a whole reply (CRC included) from its first bytes alone: two for
// an exception or a write, three for a read (its byte count). None while too few
// are known, and for a function this layer does not frame.
std::optional<qsizetype> ReplyLength(const QByteArray& replyStart);
// The same, knowing the request: a read reply's length is known from its first
// two bytes, by the count asked for (its byte count may still say otherwise,
// which the check then refuses).
std::optional<qsizetype> ExpectedReplyLength(const QByteArray& request, const QByteArray& replyStart);
// The length of a whole request from its first bytes (seven for a write of
// several registers); none while too few are known or for another function.
std::optional<qsizetype> RequestLength(const QByteArray& requestStart);

enum class ReplyVerdict {
    Ok,
    Exception,     // the module refused the request; the check carries its code
    WrongStation,  // another station's reply
    WrongFunction, // a reply to another function
    WrongCount,    // a read reply with another number of registers, a write reply naming another count
    WrongEcho,     // a write reply naming another register or value than written
    BadCrc,
    CutShort, // fewer bytes than the reply's own length
};

struct ReplyCheck
{
    ReplyVerdict verdict = ReplyVerdict::CutShort;
    uint8_t exceptionCode = 0; // for Exception
    bool ok() const { return verdict == ReplyVerdict::Ok; }
    bool operator==(const ReplyCheck&) const = default;
};

// Whether reply, one frame as received (CRC included), is the answer to request.
// The checks go from the frame to its meaning: length, CRC, station, function,
// exception, then the count or the echo.
ReplyCheck CheckReply(const QByteArray& request, const QByteArray& reply);

// The registers of a read reply, high byte first; as many as its byte count
// names and its bytes hold before the CRC.
QList<uint16_t> ReplyRegisters(const QByteArray& reply);
