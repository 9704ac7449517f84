/*
 * Turns the text of temperature and count options into checked integers, reads one channel several
 * times over a session, and writes hundredths back as text. The functions share no state. Each one
 * that can fail returns an empty optional and fills the caller's error sentence, which is left
 * alone on success.
 */
#include "ChannelMeasure.h"

#include "DecimalText.h"
#include "LineOptions.h"

namespace {

constexpr int64_t kLowestCelsiusHundredths = -10000;
constexpr int64_t kHighestCelsiusHundredths = 30000;

} // namespace

std::optional<int64_t> CelsiusOption(const QString& option, const QString& text, QString& error)
{
    const std::optional<int64_t> hundredths = ScaledDecimal(text, 2);
    // Scaling to three places exposes a third decimal: 25.015 gives 25015, which is not ten times
    // a whole number of hundredths, so it is refused and not rounded.
    const bool twoDecimals = hundredths && ScaledDecimal(text, 3) == *hundredths * 10;
    if (!hundredths || !twoDecimals || *hundredths < kLowestCelsiusHundredths ||
        *hundredths > kHighestCelsiusHundredths) {
        error = QStringLiteral("%1 %2: a temperature is a number of degrees from -100 to 300 with at most two "
                               "decimals.")
                    .arg(option, text);
        return std::nullopt;
    }
    return hundredths;
}

std::optional<int> ReadingsOption(const QMap<QString, QString>& values, int byDefault, QString& error)
{
    const QString name = QStringLiteral("--readings");
    if (!values.contains(name))
        return byDefault;
    const std::optional<int> n = OptionInteger(values.value(name), 1, kMaxCalibrationReadings);
    if (!n)
        error = QStringLiteral("--readings %1: the number of readings must be a whole number from 1 to %2.")
                    .arg(values.value(name))
                    .arg(kMaxCalibrationReadings);
    return n;
}

std::optional<ChannelReadings> MeasureChannel(ModuleSession& session, int channel, int count, bool hundredths,
                                              QString& error)
{
    // Channel 2's registers directly follow channel 1's, so channel counts from 1.
    const uint16_t temperature =
        (hundredths ? Reg::TemperatureHundredths1 : Reg::TemperatureTenths1) + static_cast<uint16_t>(channel - 1);
    const uint16_t resistance = Reg::Resistance1 + static_cast<uint16_t>(channel - 1);
    ChannelReadings readings;
    for (int i = 0; i < count; ++i) {
        RtuReply failure;
        const auto values = session.Read({temperature, resistance}, failure);
        if (!values) {
            error = QStringLiteral("Reading channel %1 at %2 failed: %3.")
                        .arg(channel)
                        .arg(session.Where(), ReplyFailureText(failure));
            // One failed read drops the readings already taken; a caller gets all count readings
            // or none.
            return std::nullopt;
        }
        // The register holds a signed value: 65526 becomes -10.
        readings.temperatures << static_cast<int16_t>(values->value(temperature));
        readings.resistances << values->value(resistance);
    }
    return readings;
}

QString HundredthsText(int64_t hundredths)
{
    // The sign is written separately because -5 / 100 is 0 in integer division; -5 must read
    // -0.05.
    const int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    return QStringLiteral("%1%2.%3")
        .arg(hundredths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}
