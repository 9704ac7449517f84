#include "ModuleRegisters.h"

namespace {

uint16_t Bits(int16_t value) { return static_cast<uint16_t>(value); }

} // namespace

bool AnswersAt(const ModuleState& state, uint8_t stationByte)
{
    return stationByte == 0 || stationByte == state.station;
}

std::optional<uint16_t> ReadRegister(const ModuleState& state, const LiveReadings& live, uint16_t address)
{
    const auto& ch = live.channel;
    // A channel's temperature register, scaled as the register map says.
    // The module works the temperature out of the sensor's resistance with its B register.
    const auto temperature = [&](int c, uint16_t reg) {
        return Bits(
            TemperatureRegister(ModuleView(ch[c], state.bValue[c]), state.offsetHundredths[c], RegisterDivisor(reg)));
    };
    switch (address) {
    case Reg::Model: return kModelNumber;
    case Reg::Station: return state.station;
    case Reg::Reserved2:
    case Reg::Reserved4: return 0;
    case Reg::BaudCode: return BaudCode(state.line.baud);
    case Reg::StopCode: return static_cast<uint16_t>(state.line.stopBits);
    case Reg::ParityCode: return static_cast<uint16_t>(state.line.parity);
    case Reg::ModuleTemperature: return Bits(ModuleTemperatureRegister(live));
    case Reg::HardwareId: return state.hardwareId;
    case Reg::TemperatureTenths1: return temperature(0, Reg::TemperatureTenths1);
    case Reg::TemperatureTenths2: return temperature(1, Reg::TemperatureTenths2);
    case Reg::TemperatureHundredths1: return temperature(0, Reg::TemperatureHundredths1);
    case Reg::TemperatureHundredths2: return temperature(1, Reg::TemperatureHundredths2);
    // The sensor's own resistance; a sensor without a B of its own follows the register.
    case Reg::Resistance1: return SensorResistanceRegister(ch[0], state.bValue[0]);
    case Reg::Resistance2: return SensorResistanceRegister(ch[1], state.bValue[1]);
    case Reg::Offset1: return Bits(state.offsetHundredths[0]);
    case Reg::Offset2: return Bits(state.offsetHundredths[1]);
    case Reg::BValue1: return state.bValue[0];
    case Reg::BValue2: return state.bValue[1];
    default: return std::nullopt;
    }
}

std::optional<WriteError> WriteRegister(ModuleState& state, uint16_t address, uint16_t value)
{
    switch (address) {
    case Reg::Station: state.station = value; return std::nullopt;
    case Reg::BaudCode: {
        // Code 0 stands for a rate the module does not support, so it cannot be chosen.
        const auto baud = BaudForCode(value);
        if (!baud)
            return WriteError::IllegalValue;
        state.line.baud = *baud;
        return std::nullopt;
    }
    case Reg::StopCode:
        if (value > static_cast<uint16_t>(StopBits::Two))
            return WriteError::IllegalValue;
        state.line.stopBits = static_cast<StopBits>(value);
        return std::nullopt;
    case Reg::ParityCode:
        if (value > static_cast<uint16_t>(Parity::Even))
            return WriteError::IllegalValue;
        state.line.parity = static_cast<Parity>(value);
        return std::nullopt;
    case Reg::Offset1:
    case Reg::Offset2:
        state.offsetHundredths[address - Reg::Offset1] = static_cast<int16_t>(value);
        return std::nullopt;
    case Reg::BValue1:
    case Reg::BValue2: state.bValue[address - Reg::BValue1] = value; return std::nullopt;
    default:
        // Unknown, reserved and live (read-only) registers alike.
        return WriteError::IllegalAddress;
    }
}
