/*
 * Turns scaled values into decimal text either through a single-precision quotient with trailing
 * zeros stripped, or on the integer with fixed decimals, falling back to the first form when the
 * divisor gives no decimals and is not 1.
 */
#include "ScaledText.h"

#include <cmath>

QString ScaledText(int value, int divisor)
{
    return PlainSingleText(static_cast<float>(value) / static_cast<float>(divisor));
}

QString PlainSingleText(float value)
{
    // Minus zero also compares equal here and loses its sign; the infinity or NaN of a division by
    // zero shows as "0" too.
    if (value == 0.0f || !std::isfinite(value))
        return QStringLiteral("0");

    // Seven significant digits, rounded once, then laid out without an exponent.
    const QString scientific = QString::number(static_cast<double>(std::fabs(value)), 'e', 6);
    const qsizetype e = scientific.indexOf(u'e');
    QString digits = scientific.left(e);
    digits.remove(u'.');
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.back() == u'0')
        digits.chop(1);

    // 251.2 gives digits 2512 and exponent 2, so the point follows the third digit; 0.05 gives 5
    // and -2, so one zero precedes the digit.
    QString text;
    if (exponent < 0) {
        text = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    } else if (digits.size() <= exponent + 1) {
        text = digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
        text = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    }
    return value < 0 ? QLatin1Char('-') + text : text;
}

QString FixedScaledText(int64_t value, int divisor)
{
    int decimals = 0;
    for (int d = divisor; d >= 10 && d % 10 == 0; d /= 10)
        ++decimals;
    if (decimals == 0 || divisor <= 0)
        return divisor == 1 ? QString::number(value) : PlainSingleText(float(value) / float(divisor));
    // Negating as unsigned keeps the lowest int64_t value defined.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const uint64_t whole = magnitude / static_cast<uint64_t>(divisor);
    const uint64_t fraction = magnitude % static_cast<uint64_t>(divisor);
    return (value < 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + u'.' +
           QStringLiteral("%1").arg(fraction, decimals, 10, QLatin1Char('0'));
}
