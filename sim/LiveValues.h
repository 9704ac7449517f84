#pragma once
// The live measurements: two NTC channels drifting slowly around 25 °C and the
// module's own temperature, plus their conversion into register values.

#include <array>
#include <cstdint>
#include <optional>

struct LiveConfig
{
    std::optional<double> fixedCelsius;        // both channels, no drift; module at 30.0 °C
    std::array<bool, 2> open = {false, false}; // open sensor on channel 1 / 2
};

struct ChannelReading
{
    double celsius = 25.0; // the true temperature, before the channel's offset
    bool open = false;
};

struct LiveReadings
{
    double moduleCelsius = 30.0;
    std::array<ChannelReading, 2> channel;
};

LiveReadings LiveReadingsAt(double secondsSinceStart, const LiveConfig& config);

// An open channel reports this in both temperature registers.
inline constexpr int16_t kOpenChannelTemperature = -2048;
inline constexpr double kR25Ohms = 10000.0;

// R = R25 * exp(B * (1/T - 1/298.15)), T in kelvin.
double NtcResistanceOhms(double celsius, double bValue);

// scale 10 gives tenths, 100 hundredths; the offset is in hundredths of °C.
int16_t TemperatureRegister(const ChannelReading& reading, int16_t offsetHundredths, int scale);
// Whole ohms, clamped to 0..65535; 65535 for an open channel.
uint16_t ResistanceRegister(const ChannelReading& reading, uint16_t bValue);
int16_t ModuleTemperatureRegister(const LiveReadings& readings);
