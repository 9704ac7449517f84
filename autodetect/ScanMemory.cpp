/*
 * Stores one line setting per device path as text, written and read back through ScanPlan's text
 * format.
 */
#include "ScanMemory.h"

#include "SettingsStore.h"

#include <QUrl>

ScanMemory::ScanMemory(std::unique_ptr<QSettings> s) : store(std::move(s)) {}

ScanMemory ScanMemory::OfTool() { return ScanMemory(OpenSettingsStore(QStringLiteral("zrv7716"))); }

// A device path's slashes would be read as subgroups: the key is the path, percent-encoded.
QString ScanMemory::Key(const QString& device)
{
    return QStringLiteral("Scan/") + QString::fromLatin1(QUrl::toPercentEncoding(device));
}

// A path never stored reads as an empty string, which the parser turns into nullopt.
std::optional<LineSetting> ScanMemory::Last(const QString& device) const
{
    if (!store)
        return std::nullopt;
    return ScanPlan::ParseSettingText(store->value(Key(device)).toString());
}

void ScanMemory::Remember(const QString& device, const LineSetting& setting)
{
    if (!store)
        return;
    store->setValue(Key(device), ScanPlan::SettingText(setting));
    // Written out at once, so another process opening the settings can see it.
    store->sync();
}
