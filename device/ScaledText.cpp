#include "ScaledText.h"

#include <cmath>

QString ScaledText(int value, int divisor)
{
    return PlainSingleText(static_cast<float>(value) / static_cast<float>(divisor));
}

QString PlainSingleText(float value)
{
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
