#pragma once
// Text on the standard streams: errors go to stderr as "zrv7716-cli: SENTENCE".

#include <QString>

void PrintError(const QString& sentence);
void PrintOut(const QString& text);
// One line of -v/--trace on stderr, as it is (no program name before it).
void PrintTrace(const QString& line);
