#pragma once
// The monitor log kept within bounds and written to a file.

#include <QString>

class QPlainTextEdit;

// The newest lines the log keeps; older ones are dropped from the top, so hours
// of polling cannot eat the memory (about 730 bytes a line).
inline constexpr int kMonitorLogMaxLines = 20000;

// Makes the log drop its oldest lines beyond kMonitorLogMaxLines (or maxLines).
void BoundMonitorLog(QPlainTextEdit* log, int maxLines = kMonitorLogMaxLines);

// Writes text as UTF-8, exactly as given (CR LF as the log shows them), through
// QSaveFile: either the whole file is there or the old one is untouched. Returns
// an empty text on success, otherwise why not, for the status bar.
QString SaveMonitorLog(const QString& path, const QString& text);
