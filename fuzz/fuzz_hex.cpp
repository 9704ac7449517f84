// The hex-text parser: never crashes, and whatever it accepts prints back to a
// text that parses to the same bytes.
#include "Module1.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto bytes = GetByteArrForHexString(text, QStringLiteral(" "));
    if (!bytes)
        return 0;
    if (bytes->isEmpty())
        std::abort();
    const QString printed = GetHEXString(*bytes);
    if (GetByteArrForHexString(printed, QStringLiteral(" ")) != bytes)
        std::abort();
    uint8_t lo = 0, hi = 0;
    GetCRC(*bytes, static_cast<int16_t>(std::min<qsizetype>(bytes->size(), INT16_MAX)), lo, hi);
    if (!CheckCRC(WithCRC(*bytes), static_cast<int16_t>(std::min<qsizetype>(bytes->size() + 2, INT16_MAX))) &&
        bytes->size() + 2 <= INT16_MAX)
        std::abort();
    return 0;
}
