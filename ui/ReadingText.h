#pragma once
// A value read from the module as the window shows it: the number ("25.3"), or
// "错误" for a failed sensor, in the window's language.

#include "FieldUpdate.h"

#include <QString>

QString ShownText(const Reading& reading);

// The same as the tools show it: the number with the decimals of its unit
// ("25.0" at 0.1 degree, "25.00" at 0.01 degree), or "错误".
QString ToolText(const Reading& reading);
// A temperature the tools worked out in 0.01 degree (a mean, a spread): "25.20".
QString HundredthsText(int64_t hundredths);
