#include "SettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>

std::unique_ptr<QSettings> OpenSettingsStore()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, name, name);
}
