#pragma once
// The module's state and its holding-register map: which registers exist, what
// they read, and which writes are allowed.

#include "LineSettings.h"
#include "LiveValues.h"
#include "RegisterMap.h"

#include <array>
#include <cstdint>
#include <optional>

inline constexpr uint16_t kModelNumber = 7716;
inline constexpr uint16_t kDefaultHardwareId = 0x3A7F;
inline constexpr uint16_t kDefaultBValue = 3950;

struct ModuleState
{
    uint16_t station = 1;
    LineSettings line; // the settings the module answers at
    uint16_t hardwareId = kDefaultHardwareId;
    std::array<int16_t, 2> offsetHundredths = {0, 0};
    std::array<uint16_t, 2> bValue = {kDefaultBValue, kDefaultBValue};
    bool operator==(const ModuleState&) const = default;
};

// Station 0 always answers; the stored station only while it fits in the address byte.
bool AnswersAt(const ModuleState& state, uint8_t stationByte);

// None for a register the map does not name.
std::optional<uint16_t> ReadRegister(const ModuleState& state, const LiveReadings& live, uint16_t address);

enum class WriteError { IllegalAddress, IllegalValue };

// Applies one write to state, or says why the module refuses it (state unchanged).
std::optional<WriteError> WriteRegister(ModuleState& state, uint16_t address, uint16_t value);
