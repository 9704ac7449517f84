#pragma once
// How a scaled register value is shown: the quotient in single precision, in
// plain decimal with only the decimals it needs and at most seven significant
// digits, never with an exponent. 2512/10 -> "251.2", 2500/100 -> "25",
// -5/100 -> "-0.05", 0 -> "0".

#include <QString>
#include <cstdint>

QString ScaledText(int value, int divisor);

// A single-precision number in the same form.
QString PlainSingleText(float value);

// How the tools show a scaled value: with as many decimals as the divisor (a
// power of ten) has zeros, always, so that values of one unit line up and read
// alike: 250/10 -> "25.0", 2520/100 -> "25.20", -5/100 -> "-0.05", 7/1 -> "7".
// Exact: worked out on the integer, never through a float.
QString FixedScaledText(int64_t value, int divisor);
