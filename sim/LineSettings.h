#pragma once
// The module's own serial line settings, their register codes, and how they are
// compared with what the terminal shows of the settings the tool has chosen.

#include "ModuleLineCodes.h"

#include <cstdint>
#include <optional>

// The enumerator values are the register codes (0x0009 and 0x0008).
using Parity = LineCode::Parity;
using StopBits = LineCode::StopBits;

struct LineSettings
{
    uint32_t baud = 9600;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    bool operator==(const LineSettings&) const = default;
};

// Register 0x0003: index into 0 (unsupported), 600, 1200, ... 115200.
inline constexpr uint16_t kHighestBaudCode = LineCode::kHighestBaud;
uint16_t BaudCode(uint32_t baud);                   // 0 for a rate that has no code
std::optional<uint32_t> BaudForCode(uint16_t code); // none for 0 and unknown codes

// Start bit + 8 data bits + parity bit + stop bits.
double BitsPerCharacter(const LineSettings& line);
double SecondsPerCharacter(const LineSettings& line);

// What a pseudo-terminal reveals of the settings the other side made. Linux clears
// PARENB on a pty, so even parity looks like none; PARODD and CSTOPB stick.
struct ObservedLine
{
    uint32_t baud = 0;
    bool parityEnabled = false;
    bool parityOdd = false;
    bool twoStopBits = false;
    bool operator==(const ObservedLine&) const = default;
};

// True when the tool's settings, as far as the terminal shows them, are the module's.
bool LineMatches(const LineSettings& own, const ObservedLine& seen);
