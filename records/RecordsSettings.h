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
