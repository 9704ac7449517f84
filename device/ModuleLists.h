#pragma once
// The entries of the module's code lists; an entry's index is the code the
// module stores. The one word, "不支持", is the window's to translate.

#include "ModuleLineCodes.h"

#include <QStringList>

// Code 0 names no rate; every other entry is the rate of its code (LineCode::kBaudByCode).
inline const QStringList kBaudEntries = [] {
    QStringList entries{QStringLiteral("不支持")};
    for (uint16_t code = LineCode::kNoBaud + 1; code <= LineCode::kHighestBaud; ++code)
        entries << QString::number(LineCode::kBaudByCode[code]);
    return entries;
}();
inline const QStringList kStopBitEntries = {QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("2.0")};
inline const QStringList kParityEntries = {QStringLiteral("NONE"), QStringLiteral("ODD"), QStringLiteral("EVEN")};

// The PC cannot run 43000; the baud list puts 9600 in its place.
inline constexpr int kUnsupportedBaudIndex = LineCode::CodeOfBaud(43000);
inline constexpr int kBaudReplacementIndex = LineCode::CodeOfBaud(9600);
