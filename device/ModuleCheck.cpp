/*
 * Judges one channel by tests in a fixed order, the first failure deciding: missing readings, a
 * failed sensor, an implausible resistance, then the mean's distance from the reference. All
 * arithmetic is on integers in 0.01 degree.
 */
#include "ModuleCheck.h"

#include "RegisterMap.h"

#include <cstdlib>

namespace {

int64_t RoundedQuotient(int64_t total, int64_t count)
{
    // The count must be above zero. A negative total is rounded as its positive twin: -5 over 2
    // gives -((5 + 1) / 2) = -3.
    const int64_t half = count / 2;
    return total >= 0 ? (total + half) / count : -((-total + half) / count);
}

} // namespace

std::optional<int64_t> MeanHundredths(const QList<int>& temperatures, bool hundredths)
{
    if (temperatures.isEmpty() || temperatures.contains(kTemperatureErrorValue))
        return std::nullopt;
    const int64_t scale = hundredths ? 1 : 10;
    int64_t total = 0;
    for (const int t : temperatures)
        total += t * scale;
    return RoundedQuotient(total, temperatures.size());
}

ChannelCheck CheckChannel(const ChannelReadings& readings, bool hundredths, int64_t referenceHundredths,
                          int64_t toleranceHundredths)
{
    ChannelCheck check;
    if (readings.temperatures.isEmpty() || readings.resistances.isEmpty()) {
        check.verdict = ChannelVerdict::NoReadings;
        return check;
    }
    const std::optional<int64_t> mean = MeanHundredths(readings.temperatures, hundredths);
    if (!mean) {
        check.verdict = ChannelVerdict::SensorFault;
        return check;
    }
    for (const int ohms : readings.resistances) {
        if (ohms < kPlausibleOhmsMin || ohms > kPlausibleOhmsMax) {
            check.verdict = ChannelVerdict::ResistanceImplausible;
            return check;
        }
    }
    // Filled only once the readings are accepted, so both stay 0 for the earlier verdicts.
    // OutsideTolerance still carries them.
    check.meanHundredths = *mean;
    check.deviationHundredths = *mean - referenceHundredths;
    if (std::llabs(check.deviationHundredths) > toleranceHundredths)
        check.verdict = ChannelVerdict::OutsideTolerance;
    return check;
}
