#pragma once
// The entries of the module's code lists; an entry's index is the code the
// module stores. The one word, "不支持", is the window's to translate.

#include "ModuleLineCodes.h"

#include <QStringList>

inline const QStringList kBaudEntries = {
    QStringLiteral("不支持"), QStringLiteral("600"), QStringLiteral("1200"), QStringLiteral("2400"),
    QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
    QStringLiteral("43000"), QStringLiteral("56000"), QStringLiteral("57600"), QStringLiteral("115200"),
};
inline const QStringList kStopBitEntries = {QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("2.0")};
inline const QStringList kParityEntries = {QStringLiteral("NONE"), QStringLiteral("ODD"), QStringLiteral("EVEN")};

// The PC cannot run 43000; the baud list puts 9600 in its place.
inline constexpr int kUnsupportedBaudIndex = LineCode::CodeOfBaud(43000);
inline constexpr int kBaudReplacementIndex = LineCode::CodeOfBaud(9600);
