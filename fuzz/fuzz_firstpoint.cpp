// Arbitrary bytes as a two-point calibration's state file: the reader never
// crashes, refuses with a sentence, and whatever it accepts writes out and reads
// back as the same first point.
#include "FirstPointFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = QStringLiteral("state.json");
    for (const int channel : {1, 2}) {
        QString error;
        const std::optional<FirstPoint> point = ParseFirstPoint(bytes, channel, path, error);
        if (!point) {
            if (error.isEmpty())
                std::abort();
            continue;
        }
        if (point->channel != channel || point->resistances.isEmpty())
            std::abort();
        QString again;
        if (ParseFirstPoint(FirstPointBytes(*point), channel, path, again) != point)
            std::abort();
    }
    return 0;
}
