#pragma once
// Modbus RTU request handling: a pure function from the module's state and one
// received frame to the reply (if any) and the state after the request.

#include "LiveValues.h"
#include "ModuleRegisters.h"
#include "RtuFrame.h"

#include <QByteArray>
#include <optional>

enum class ModbusException : uint8_t { IllegalFunction = 1, IllegalDataAddress = 2, IllegalDataValue = 3 };

inline constexpr int kMaxReadCount = 125;
inline constexpr int kMaxWriteCount = 123;
// A write-multiple request with the largest byte count its one byte can give.
inline constexpr qsizetype kLongestRequest = 9 + 255;

struct SlaveOutcome
{
    std::optional<QByteArray> reply; // none: the module stays silent
    ModuleState next;                // takes effect once the reply has been sent
    // Set when the request changed the rate, parity or stop bits the module answers at.
    std::optional<LineSettings> newLine;
};

// frame: one complete frame as received, CRC included. Frames with a bad CRC, of a
// length that does not fit their function, or for another station get no reply.
SlaveOutcome HandleRequest(const ModuleState& state, const QByteArray& frame, const LiveReadings& live);

// The length a request with this beginning has when complete, once enough of it is
// known; none for a function whose request length the module does not know.
std::optional<qsizetype> ExpectedRequestLength(const QByteArray& start);
