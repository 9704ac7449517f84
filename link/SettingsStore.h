#pragma once
// The per-user settings store: named text values in sections, kept under an
// application name (on Linux $XDG_CONFIG_HOME/<name>/<name>.ini).

#include <QSettings>
#include <QString>
#include <memory>

// The store of the named application, whichever program opens it: the command
// line opens the window's ("zrv7716") to share its port map and scan memory.
std::unique_ptr<QSettings> OpenSettingsStore(const QString& application);

// The running program's own store, named after the executable's base name.
std::unique_ptr<QSettings> OpenSettingsStore();
