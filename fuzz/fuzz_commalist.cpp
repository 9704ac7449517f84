// The comma-list parser: never crashes; an accepted list has one value per item.
#include "Module1.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto values = initArr_Long(text);
    if (values && values->size() != text.count(QLatin1Char(',')) + 1)
        std::abort();
    return 0;
}
