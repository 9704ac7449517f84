#pragma once
// The module's codes for its serial line, as its registers hold them: the rate
// (register 0x0003), the stop bits (0x0008) and the parity (0x0009). Every
// path that turns a code into a line setting or back reads these tables.

#include <array>
#include <cstdint>
#include <optional>

namespace LineCode {

// The enumerator values are the register codes.
enum class Parity : uint16_t { None = 0, Odd = 1, Even = 2 };
enum class StopBits : uint16_t { One = 0, OneAndHalf = 1, Two = 2 };

// Rate code 0 names no rate; 1 to kHighestBaud name 600 to 115200 bit/s.
inline constexpr uint16_t kNoBaud = 0;
inline constexpr uint16_t kHighestBaud = 11;
// The factory setting: 9600 bit/s, 8 data bits, no parity, 1 stop bit.
inline constexpr uint16_t kFactoryBaud = 5;

// clang-format off
inline constexpr std::array<int, kHighestBaud + 1> kBaudByCode = {
    0, 600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200,
};
// clang-format on

// The rate in bit/s of a rate code; none for code 0 and codes past the table.
constexpr std::optional<int> BaudOfCode(int code)
{
    if (code <= kNoBaud || code > kHighestBaud)
        return std::nullopt;
    return kBaudByCode[static_cast<size_t>(code)];
}

// The code of a rate in bit/s; kNoBaud for a rate the module has no code for.
constexpr uint16_t CodeOfBaud(int baud)
{
    for (uint16_t code = kNoBaud + 1; code <= kHighestBaud; ++code)
        if (kBaudByCode[code] == baud)
            return code;
    return kNoBaud;
}

// None for a code past the table.
constexpr std::optional<Parity> ParityOfCode(int code)
{
    if (code < 0 || code > static_cast<int>(Parity::Even))
        return std::nullopt;
    return static_cast<Parity>(code);
}

constexpr std::optional<StopBits> StopBitsOfCode(int code)
{
    if (code < 0 || code > static_cast<int>(StopBits::Two))
        return std::nullopt;
    return static_cast<StopBits>(code);
}

static_assert(BaudOfCode(kFactoryBaud) == 9600 && CodeOfBaud(115200) == kHighestBaud);

} // namespace LineCode

// A module's line settings as its list codes: rate, stop bits, parity.
struct LineCodes
{
    int baudCode = LineCode::kFactoryBaud;
    int stopCode = 0;
    int parityCode = 0;
};
