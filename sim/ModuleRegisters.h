#pragma once
// The module's state and its holding-register map: which registers exist, what
// they read, and which writes are allowed.

#include "LineSettings.h"
#include "LiveValues.h"

#include <array>
#include <cstdint>
#include <optional>

inline constexpr uint16_t kModelNumber = 7716;
inline constexpr uint16_t kDefaultHardwareId = 0x3A7F;
inline constexpr uint16_t kDefaultBValue = 3950;

namespace Reg {
inline constexpr uint16_t Model = 0x0000;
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

struct ModuleState {
    uint16_t station = 1;
    LineSettings line;  // the settings the module answers at
    uint16_t hardwareId = kDefaultHardwareId;
    std::array<int16_t, 2> offsetHundredths = {0, 0};
    std::array<uint16_t, 2> bValue = {kDefaultBValue, kDefaultBValue};
    bool operator==(const ModuleState&) const = default;
};

// Station 0 always answers; the stored station only while it fits in the address byte.
bool answersAt(const ModuleState& state, uint8_t stationByte);

// None for a register the map does not name.
std::optional<uint16_t> readRegister(const ModuleState& state, const LiveReadings& live, uint16_t address);

enum class WriteError { IllegalAddress, IllegalValue };

// Applies one write to state, or says why the module refuses it (state unchanged).
std::optional<WriteError> writeRegister(ModuleState& state, uint16_t address, uint16_t value);
