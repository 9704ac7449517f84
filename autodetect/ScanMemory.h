#pragma once
// The last setting at which the scan found a module, per device path, kept in the
// settings group "Scan" of the tool's settings file (shared by the window and the
// command line), so that the next scan of that line tries it right after the
// factory setting.

#include "ScanPlan.h"

#include <QSettings>
#include <memory>
#include <optional>

class ScanMemory
{
public:
    // store may be null: nothing is remembered.
    explicit ScanMemory(std::unique_ptr<QSettings> store);
    // The tool's own settings file, the window's "zrv7716" store, whichever program opens it.
    static ScanMemory OfTool();

    std::optional<LineSetting> Last(const QString& device) const;
    void Remember(const QString& device, const LineSetting& setting);

private:
    static QString Key(const QString& device);
    std::unique_ptr<QSettings> store;
};
