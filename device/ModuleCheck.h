#pragma once
// Whether a channel is fit to ship: its sensor is there (no failed-sensor value,
// a resistance a 10 kOhm thermistor can have) and its temperature lies within a
// tolerance of a reference. Readings are the registers as read: temperatures in
// 0.1 degree (0.01 degree with hundredths), resistances in ohm.

#include <QList>
#include <cstdint>
#include <optional>

enum class ChannelVerdict {
    Pass,
    NoReadings,
    SensorFault,           // a temperature reading is the failed-sensor value
    ResistanceImplausible, // a resistance outside kPlausibleOhmsMin..kPlausibleOhmsMax
    OutsideTolerance,      // the mean temperature is further from the reference than the tolerance
};

// A 10 kOhm NTC (B 3000 to 4500) holds about 100 ohm near 200 °C; 65535 is the
// register's top, where the module shows an open sensor, and 0 a shorted one.
inline constexpr int kPlausibleOhmsMin = 100;
inline constexpr int kPlausibleOhmsMax = 65534;

struct ChannelCheck
{
    ChannelVerdict verdict = ChannelVerdict::Pass;
    int64_t meanHundredths = 0;      // the mean temperature, 0.01 degree, rounded half away from zero
    int64_t deviationHundredths = 0; // mean minus reference
};

struct ChannelReadings
{
    QList<int> temperatures;
    QList<int> resistances;
};

// The mean of temperature registers in 0.01 degree; none when there is none or
// one is the failed-sensor value.
std::optional<int64_t> MeanHundredths(const QList<int>& temperatures, bool hundredths);

// reference and tolerance in 0.01 degree; the tolerance's bound itself passes.
ChannelCheck CheckChannel(const ChannelReadings& readings, bool hundredths, int64_t referenceHundredths,
                          int64_t toleranceHundredths);
