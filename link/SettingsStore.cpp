/*
 * Opens a per-user INI store through QSettings, with one name serving as both organization and
 * application.
 */
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>

std::unique_ptr<QSettings> OpenSettingsStore(const QString& application)
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, application, application);
}

std::unique_ptr<QSettings> OpenSettingsStore()
{
    return OpenSettingsStore(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}
