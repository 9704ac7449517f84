#include "TrendText.h"

#include "ReadingText.h"
#include "ScaledText.h"

#include <cmath>
#include <cstdint>

QString TrendValueText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    int divisor = 1;
    for (int i = 0; i < decimals && i < 6; ++i)
        divisor *= 10;
    // The values are readings of whole units and their means: rounded first to a
    // millionth of a unit, so that a mean that is exactly a half (251.5) and was
    // summed as 251.49999999999997 still goes up, then to the unit.
    const double units = std::round(value * divisor * 1e6) / 1e6;
    return FixedScaledText(static_cast<int64_t>(std::llround(units)), divisor);
}

QStringList TrendSummaryTexts(const TrendSummaryValues& values, int decimals)
{
    auto text = [decimals](const std::optional<double>& v) { return v ? TrendValueText(*v, decimals) : QString(); };
    QString current;
    if (values.latest)
        current = values.latest->sensorFault ? ShownText(*values.latest) : text(values.latest->Value());
    return {current, text(values.min), text(values.max), text(values.mean)};
}
