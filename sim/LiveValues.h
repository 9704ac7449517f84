#pragma once
// The live measurements: two NTC channels drifting slowly around 25 °C (or held
// in a bath at a fixed temperature) and the module's own temperature, plus their
// conversion into register values. Each sensor is a thermistor of the beta
// equation; by default it is the one its channel's B register names (so writing
// the B register moves the resistance and the temperature stays the bath's).
// Given a B of its own, the sensor keeps it, and the module works its temperature
// out of the resistance with the B in its register and the 10 kOhm at 25 °C it
// assumes: a B register that is not the sensor's own reads wrong away from 25 °C.

#include <array>
#include <cstdint>
#include <optional>

inline constexpr double kR25Ohms = 10000.0;

struct LiveConfig
{
    std::optional<double> fixedCelsius;                     // both channels, no drift; module at 30.0 °C
    std::array<bool, 2> open = {false, false};              // open sensor on channel 1 / 2
    std::array<std::optional<double>, 2> sensorB = {};      // each sensor's own B; none: its B register's
    std::array<double, 2> sensorR25 = {kR25Ohms, kR25Ohms}; // each sensor's true ohms at 25 °C
};

struct ChannelReading
{
    double celsius = 25.0; // the true temperature, before the channel's offset
    bool open = false;
    std::optional<double> sensorB = std::nullopt; // none: the thermistor its B register names
    double sensorR25 = kR25Ohms;
};

struct LiveReadings
{
    double moduleCelsius = 30.0;
    std::array<ChannelReading, 2> channel;
};

LiveReadings LiveReadingsAt(double secondsSinceStart, const LiveConfig& config);

// An open channel reports this in both temperature registers.
inline constexpr int16_t kOpenChannelTemperature = -2048;

// R = R25 * exp(B * (1/T - 1/298.15)), T in kelvin.
double NtcResistanceOhms(double celsius, double bValue);

// scale 10 gives tenths, 100 hundredths; the offset is in hundredths of °C.
int16_t TemperatureRegister(const ChannelReading& reading, int16_t offsetHundredths, int scale);
// The sensor's resistance in whole ohms for a thermistor of this B (and the
// reading's R25), clamped to 0..65535; 65535 for an open channel.
uint16_t ResistanceRegister(const ChannelReading& reading, double bValue);
// What the module's resistance register shows: the sensor's resistance with its
// own B, or with the B register's (unsigned) value when it has none.
uint16_t SensorResistanceRegister(const ChannelReading& reading, uint16_t bRegister);
// The channel as the module sees it: the temperature it works out from the
// sensor's resistance with the B register (taken signed, as it is written) and
// 10 kOhm at 25 °C. A B register that is not positive, or a resistance that gives
// no temperature, shows as an open channel.
ChannelReading ModuleView(const ChannelReading& sensor, uint16_t bRegister);
int16_t ModuleTemperatureRegister(const LiveReadings& readings);
