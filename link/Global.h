#pragma once
// Baud rates and the serial library's codes for them.

#include <QString>
#include <array>
#include <cstdint>

namespace Global {

constexpr int BaudTableSize = 20;
extern bool TablesReady;
extern std::array<QString, BaudTableSize> BaudStr;
extern std::array<int16_t, BaudTableSize> BaudVal;

void InitCommTables();
// The library baud code of a rate in bit/s, or -1 when the rate has none (43000, 56000 ...).
int GetBaudCode(int32_t Baudrate);
// The rate in bit/s of a library baud code, or 0 for an unknown code.
int32_t BaudRateOfCode(int BaudCode);

} // namespace Global
