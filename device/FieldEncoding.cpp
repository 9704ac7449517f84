/*
 * Encodes typed entries for a request in two steps: DecimalText parses and rounds the text, then
 * InRange refuses what does not fit before the value is narrowed.
 */
#include "FieldEncoding.h"

#include "DecimalText.h"

namespace {

std::optional<int> InRange(std::optional<int64_t> value, int64_t low, int64_t high)
{
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

// The mask also handles negatives: -2 gives FF for its high byte and FE for its low one.
QString HexPair(int value) { return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

QString RegisterPairs(int value) { return HexPair(value >> 8) + QLatin1Char(' ') + HexPair(value); }

std::optional<uint8_t> StationAddress(const QString& text)
{
    const std::optional<int> station = InRange(WholeDecimal(text), 0, 255);
    if (!station)
        return std::nullopt;
    return static_cast<uint8_t>(*station);
}

std::optional<QString> AddressPair(const QString& text)
{
    const std::optional<uint8_t> station = StationAddress(text);
    if (!station)
        return std::nullopt;
    return HexPair(*station);
}

// The range is tested after rounding: "327.674" gives 32767 and passes, while "327.675" rounds to
// 32768 and is refused.
std::optional<int> OffsetRegister(const QString& text) { return InRange(ScaledDecimal(text, 2), -32768, 32767); }

std::optional<int> BValueRegister(const QString& text) { return InRange(ScaledDecimal(text, 0), -32768, 32767); }

std::optional<int> StationRegister(const QString& text) { return InRange(WholeDecimal(text), 0, 65535); }
