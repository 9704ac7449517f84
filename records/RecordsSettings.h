#pragma once
// The settings' [Records] entry that both fronts read: `url=` names where the
// records go, in the form ParseRecordsUrl takes (empty or absent: the SQLite
// file in the data folder).

#include "RecordsTarget.h"

#include <QSettings>

inline constexpr char kRecordsUrlKey[] = "Records/url";

// The target the settings name; none with a sentence that names the entry and
// never repeats a password.
std::optional<RecordsTarget> RecordsTargetOfSettings(const QSettings& settings, QString& error);

// Why the settings file cannot be read as settings (not a file, not text -
// binary or UTF-16 -, a section header without its "]", the [Records] url given
// twice); none when it reads, or is not there (the defaults hold then). It never
// opens what is not a regular file, so a FIFO cannot hold it.
std::optional<QString> SettingsFileProblem(const QString& path);
