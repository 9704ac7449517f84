/*
 * Writes text as UTF-8 to stderr or stdout and flushes after each call, so that nothing waits in a
 * buffer; PrintOut alone adds no newline, so its callers must bring their own.
 */
#include "Messages.h"

#include <cstdio>

void PrintError(const QString& sentence)
{
    const QByteArray bytes = (QStringLiteral("zrv7716-cli: ") + sentence + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void PrintOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void PrintTrace(const QString& line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
