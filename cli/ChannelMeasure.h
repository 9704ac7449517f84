#pragma once
// The temperatures and reading counts the options of calibrate and check
// carry, and reading a channel a few times for check.

#include "ModuleCheck.h"
#include "ModuleSession.h"

#include <QString>
#include <optional>

inline constexpr int kMaxCalibrationReadings = 50;

// A temperature option in 0.01 degree: a number with at most two decimals from
// -100 to 300 degrees; none with a sentence naming the option otherwise.
std::optional<int64_t> CelsiusOption(const QString& option, const QString& text, QString& error);

// The --readings option: 1 to 50, the default when it is not given.
std::optional<int> ReadingsOption(const QMap<QString, QString>& values, int byDefault, QString& error);

// The channel's temperature register (0.1 or 0.01 degree) and resistance, read
// count times; none with a sentence when a read fails.
std::optional<ChannelReadings> MeasureChannel(ModuleSession& session, int channel, int count, bool hundredths,
                                              QString& error);

// "25.01" for 2501 hundredths.
QString HundredthsText(int64_t hundredths);
