#pragma once
// One field of a CSV line, as the temperature log and the command line's --csv write it.

#include <QString>

// The text as it is, or quoted (quotes doubled) when it holds a comma, a quote or a line break.
QString CsvField(const QString& text);
