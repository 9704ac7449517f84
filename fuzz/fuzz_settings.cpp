// Arbitrary bytes as the tool's settings file (zrv7716.ini): the stored list
// positions ("Config"/"ComPort", "Config"/"Baudrate"), the language
// ("Config"/"Language"), the scan memory ("Scan") and the port map ("Ports").
// Never crashes; a stored position is always one the lists have (or none for the
// ports); the language is one of the two and stores and reads back as itself;
// whatever the scan memory takes from the file writes and reads back the same;
// every mapped port has a COM number and a device.
#include "FuzzInput.h"
#include "Language.h"
#include "PortMap.h"
#include "ScanMemory.h"
#include "SettingsStore.h"
#include "StoredPositions.h"

#include <QUrl>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzSettingsFile settingsFile(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QString& application = settingsFile.application;

    {
        std::unique_ptr<QSettings> store = OpenSettingsStore(application);
        for (const int entries : {0, 1, 16, 100}) {
            const int port = PortPositionFromStore(store->value(kComPortKey), entries);
            if (port < -1 || (entries > 0 && port >= entries) || (entries == 0 && port > 0))
                std::abort();
        }
        for (const int entries : {1, 10}) {
            const int baud = BaudPositionFromStore(store->value(kBaudrateKey), entries);
            if (baud < 0 || baud >= entries)
                std::abort();
        }

        const Language language = StoredLanguage(*store);
        if (language != Language::Chinese && language != Language::English)
            std::abort();
        StoreLanguage(*store, language);
        if (StoredLanguage(*store) != language)
            std::abort();

        store->beginGroup(QStringLiteral("Scan"));
        const QStringList keys = store->childKeys();
        store->endGroup();
        ScanMemory memory(std::move(store));
        for (const QString& key : keys) {
            const QString device = QUrl::fromPercentEncoding(key.toLatin1());
            const std::optional<LineSetting> last = memory.Last(device);
            if (!last)
                continue;
            const std::optional<LineSetting> again = ScanPlan::ParseSettingText(ScanPlan::SettingText(*last));
            if (!again || !(*again == *last))
                std::abort();
        }
    }

    // The port map lists the system's own ports too, which takes a while: only for a
    // file that starts with the group.
    if (size >= 7 && std::memcmp(data, "[Ports]", 7) == 0) {
        const QMap<int, QString> ports = PortMap::ForApplication(application);
        for (auto it = ports.cbegin(); it != ports.cend(); ++it) {
            if (it.key() <= 0 || it.value().isEmpty())
                std::abort();
        }
    }
    return 0;
}
