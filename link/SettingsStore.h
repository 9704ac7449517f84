#pragma once
// The per-user settings store: named text values in sections, kept under the
// executable's base name (on Linux $XDG_CONFIG_HOME/<name>/<name>.ini).

#include <QSettings>
#include <memory>

std::unique_ptr<QSettings> OpenSettingsStore();
