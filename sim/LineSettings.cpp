#include "LineSettings.h"

#include <array>

namespace {

constexpr std::array<uint32_t, kHighestBaudCode + 1> kBaudByCode = {0,     600,   1200,  2400,  4800,  9600,
                                                                    19200, 38400, 43000, 56000, 57600, 115200};

} // namespace

uint16_t BaudCode(uint32_t baud)
{
    for (uint16_t code = 1; code <= kHighestBaudCode; ++code)
        if (kBaudByCode[code] == baud)
            return code;
    return 0;
}

std::optional<uint32_t> BaudForCode(uint16_t code)
{
    if (code == 0 || code > kHighestBaudCode)
        return std::nullopt;
    return kBaudByCode[code];
}

double BitsPerCharacter(const LineSettings& line)
{
    double bits = 1 + 8;
    if (line.parity != Parity::None)
        bits += 1;
    switch (line.stopBits) {
    case StopBits::One: bits += 1; break;
    case StopBits::OneAndHalf: bits += 1.5; break;
    case StopBits::Two: bits += 2; break;
    }
    return bits;
}

double SecondsPerCharacter(const LineSettings& line)
{
    return BitsPerCharacter(line) / static_cast<double>(line.baud == 0 ? 1 : line.baud);
}

bool LineMatches(const LineSettings& own, const ObservedLine& seen)
{
    if (seen.baud != own.baud)
        return false;
    // 1.5 stop bits can only be asked for with CSTOPB.
    if (seen.twoStopBits != (own.stopBits != StopBits::One))
        return false;
    if (seen.parityOdd != (own.parity == Parity::Odd))
        return false;
    // A terminal that keeps PARENB shows parity where the module has none.
    if (seen.parityEnabled && own.parity == Parity::None)
        return false;
    return true;
}
