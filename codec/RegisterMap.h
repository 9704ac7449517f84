#pragma once
// The module's holding registers in one table: where each lives, what it means,
// how its value is scaled and which values a write may carry, and which request
// codes read it. The request catalogue, the reply decoder, the virtual module and
// the command line all read the map from here.

#include "PendingCmdCodes.h"

#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace Reg {
inline constexpr uint16_t Model = 0x0000; // answered by the module, not shown by the window
inline constexpr uint16_t Station = 0x0001;
inline constexpr uint16_t Reserved2 = 0x0002;
inline constexpr uint16_t BaudCode = 0x0003;
inline constexpr uint16_t Reserved4 = 0x0004;
inline constexpr uint16_t StopCode = 0x0008;
inline constexpr uint16_t ParityCode = 0x0009;
inline constexpr uint16_t ModuleTemperature = 0x0020;
inline constexpr uint16_t HardwareId = 0x0021;
inline constexpr uint16_t TemperatureTenths1 = 0x0028;
inline constexpr uint16_t TemperatureTenths2 = 0x0029;
inline constexpr uint16_t TemperatureHundredths1 = 0x003C;
inline constexpr uint16_t TemperatureHundredths2 = 0x003D;
inline constexpr uint16_t Resistance1 = 0x0050;
inline constexpr uint16_t Resistance2 = 0x0051;
inline constexpr uint16_t Offset1 = 0x01F4;
inline constexpr uint16_t Offset2 = 0x01F5;
inline constexpr uint16_t BValue1 = 0x0258;
inline constexpr uint16_t BValue2 = 0x0259;
} // namespace Reg

// How the 16 bits of a register are read.
enum class RegisterKind {
    Unsigned,
    Signed,   // two's complement
    ListCode, // an index into one of the module's code lists (the code tables: ModuleLineCodes.h)
};

struct RegisterInfo
{
    uint16_t address;
    const char* key;     // the name scripts and parameter files use
    const char* meaning; // for people
    RegisterKind kind;
    int divisor; // shown value = register value / divisor
    bool writable;
    int writeMin, writeMax;                   // register values a write may carry (as typed, before two's complement)
    PendingCmdCode reader;                    // the code of the request that reads it alone
    std::optional<PendingCmdCode> pairReader; // of the one that reads it with its neighbour, if any
};

// A temperature register holding this value is shown as an error.
inline constexpr int kTemperatureErrorValue = -2048;

// clang-format off
inline constexpr std::array<RegisterInfo, 16> kRegisterMap = {{
    {Reg::Station, "station", "station address", RegisterKind::Unsigned, 1, true, 0, 65535,
     PendingCmdCode::Station, std::nullopt},
    {Reg::BaudCode, "baud", "baud rate code", RegisterKind::ListCode, 1, true, 1, 11,
     PendingCmdCode::BaudCode, std::nullopt},
    {Reg::StopCode, "stop", "stop bits code", RegisterKind::ListCode, 1, true, 0, 2,
     PendingCmdCode::StopCode, std::nullopt},
    {Reg::ParityCode, "parity", "parity code", RegisterKind::ListCode, 1, true, 0, 2,
     PendingCmdCode::ParityCode, std::nullopt},
    {Reg::ModuleTemperature, "module-temp", "module temperature", RegisterKind::Signed, 10, false, 0, 0,
     PendingCmdCode::ModuleTemperature, std::nullopt},
    {Reg::HardwareId, "id", "hardware ID", RegisterKind::Unsigned, 1, false, 0, 0,
     PendingCmdCode::HardwareId, std::nullopt},
    {Reg::TemperatureTenths1, "temp1", "channel 1 temperature, 0.1 degree", RegisterKind::Signed, 10, false, 0, 0,
     PendingCmdCode::Channel1, PendingCmdCode::BothChannels},
    {Reg::TemperatureTenths2, "temp2", "channel 2 temperature, 0.1 degree", RegisterKind::Signed, 10, false, 0, 0,
     PendingCmdCode::Channel2, PendingCmdCode::BothChannels},
    {Reg::TemperatureHundredths1, "temp1-hundredths", "channel 1 temperature, 0.01 degree", RegisterKind::Signed,
     100, false, 0, 0, PendingCmdCode::Channel1, PendingCmdCode::BothChannels},
    {Reg::TemperatureHundredths2, "temp2-hundredths", "channel 2 temperature, 0.01 degree", RegisterKind::Signed,
     100, false, 0, 0, PendingCmdCode::Channel2, PendingCmdCode::BothChannels},
    {Reg::Resistance1, "res1", "channel 1 NTC resistance in ohm", RegisterKind::Unsigned, 1, false, 0, 0,
     PendingCmdCode::Resistance1, PendingCmdCode::BothResistances},
    {Reg::Resistance2, "res2", "channel 2 NTC resistance in ohm", RegisterKind::Unsigned, 1, false, 0, 0,
     PendingCmdCode::Resistance2, PendingCmdCode::BothResistances},
    {Reg::Offset1, "offset1", "channel 1 offset in 0.01 degree", RegisterKind::Signed, 100, true, -32768, 32767,
     PendingCmdCode::Offset1, PendingCmdCode::BothOffsets},
    {Reg::Offset2, "offset2", "channel 2 offset in 0.01 degree", RegisterKind::Signed, 100, true, -32768, 32767,
     PendingCmdCode::Offset2, PendingCmdCode::BothOffsets},
    // B values are written signed and shown unsigned, as the module stores 16 bits.
    {Reg::BValue1, "b1", "channel 1 thermistor B value", RegisterKind::Unsigned, 1, true, -32768, 32767,
     PendingCmdCode::BValue1, PendingCmdCode::BothBValues},
    {Reg::BValue2, "b2", "channel 2 thermistor B value", RegisterKind::Unsigned, 1, true, -32768, 32767,
     PendingCmdCode::BValue2, PendingCmdCode::BothBValues},
}};
// clang-format on

// The entry of a register address or a key; null when the map does not name it.
const RegisterInfo* FindRegister(uint16_t address);
const RegisterInfo* FindRegister(QStringView key);

// shown value = register value / RegisterDivisor(address); 1 for a register the map does not name.
int RegisterDivisor(uint16_t address);
