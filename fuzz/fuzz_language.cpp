// The window's --lang option: any argument list, NUL-separated, never crashes; a
// language is found only for an exact "en" or "zh", and never together with an error.
#include "Language.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList arguments{QStringLiteral("zrv7716")};
    arguments
        << QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(QChar(u'\0'));
    const LanguageArgument result = LanguageFromArguments(arguments);
    if (result.language && !result.error.isEmpty())
        std::abort();
    if (!arguments.contains(QStringLiteral("--lang")) &&
        std::none_of(arguments.begin(), arguments.end(), [](const QString& a) { return a.startsWith("--lang="); }) &&
        (result.language || !result.error.isEmpty()))
        std::abort();
    return 0;
}
