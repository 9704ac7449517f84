#pragma once
// Numbers as the operator types them: an optional sign, digits and at most one
// point ("1.25", "-0.5", ".5", "+3"). Anything else (spaces, exponents, hex,
// commas, "nan") is not a number.
//
// Scaling is done on the decimal digits, not on a double, so that "0.015" times
// 100 is exactly 1.5 and rounds to 2.

#include <QString>
#include <cstdint>
#include <optional>

// The number times 10^shift (shift 0..6), rounded to the nearest integer with an
// exact half going to the even neighbour. None for text that is not a number and
// for magnitudes of 10^15 and more, which no register can hold anyway.
std::optional<int64_t> ScaledDecimal(const QString& text, int shift);

// The number when it is whole ("12", "+3", "12.0"); none when it has a fraction.
std::optional<int64_t> WholeDecimal(const QString& text);
