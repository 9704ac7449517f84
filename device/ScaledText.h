#pragma once
// How a scaled register value is shown: the quotient in single precision, in
// plain decimal with only the decimals it needs and at most seven significant
// digits, never with an exponent. 2512/10 -> "251.2", 2500/100 -> "25",
// -5/100 -> "-0.05", 0 -> "0".

#include <QString>

QString ScaledText(int value, int divisor);

// A single-precision number in the same form.
QString PlainSingleText(float value);
