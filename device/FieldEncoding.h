#pragma once
// How the operator's entries become register values in a request. Every
// encoder refuses (none) rather than send a value the module would misread.

#include <QString>
#include <cstdint>
#include <optional>

// Two upper-case hex digits of the low byte: 10 -> "0A".
QString HexPair(int value);
// A 16-bit register value as "HH LL", high byte first; negatives in two's complement.
QString RegisterPairs(int value);

// The station address that starts a request, 0 to 255. A larger number is
// refused instead of cut to eight bits: 256 would address station 0, which
// every module on the line obeys.
std::optional<uint8_t> StationAddress(const QString& text);
// The same as two hex digits ("10" -> "0A").
std::optional<QString> AddressPair(const QString& text);
// An offset in degrees held times 100, -32768 to 32767 ("1.25" -> 125, "0.125" -> 12).
std::optional<int> OffsetRegister(const QString& text);
// A thermistor B value rounded to an integer, -32768 to 32767 ("3950.5" -> 3950).
std::optional<int> BValueRegister(const QString& text);
// The module's station address register, 0 to 65535; larger numbers would be
// written truncated and are refused.
std::optional<int> StationRegister(const QString& text);
