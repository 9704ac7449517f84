#pragma once
// The values a register write may carry, as the phrases of the command line's and
// the parameter files' messages ("a whole number from -32768 to 32767"). Every
// number in them comes from the register map (RegisterInfo's limits and divisor),
// the module's code lists and the rates the serial line here can run.

#include "RegisterMap.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The decimals a register's shown value has: 2 for a divisor of 100, 0 for 1.
int RegisterDecimals(const RegisterInfo& info);

// "a whole number from -32768 to 32767"; with decimals "a number from -327.68 to
// 327.67 with at most two decimals".
QString NumberRangeText(const RegisterInfo& info);

// "a, b or c"; with serialComma "a, b, or c".
QString OneOf(const QStringList& items, bool serialComma = false);

// "0 (1.0), 1 (1.5) or 2 (2.0)": each code a write may carry and its entry.
QString CodeRangeText(const RegisterInfo& info, const QStringList& entries);

// The codes a write of the rate may carry, split by whether the serial line here
// has a line code for their rate (a module moved to another is out of reach).
QList<int> RunnableBaudCodes();
QList<int> UnrunnableBaudCodes();

// The value when it lies within the register's write limits.
std::optional<int> WithinWriteLimits(const RegisterInfo& info, std::optional<int> value);
