#include "LineSettings.h"

#include "LineTiming.h"

uint16_t BaudCode(uint32_t baud)
{
    return baud > uint32_t(INT32_MAX) ? LineCode::kNoBaud : LineCode::CodeOfBaud(static_cast<int>(baud));
}

std::optional<uint32_t> BaudForCode(uint16_t code)
{
    const std::optional<int> baud = LineCode::BaudOfCode(code);
    return baud ? std::optional<uint32_t>(static_cast<uint32_t>(*baud)) : std::nullopt;
}

double BitsPerCharacter(const LineSettings& line)
{
    return BitsPerCharacter(line.parity != Parity::None, line.stopBits);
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
