// Arbitrary bytes as the settings file's [Records] entry, read as both fronts
// read it: never a crash; a refused entry gets a sentence that names the entry;
// a taken one names SQLite or PostgreSQL, an SQLite file by its absolute path,
// and its shown form is the same whatever its password (which it never shows).
#include "FuzzInput.h"
#include "RecordsSettings.h"
#include "SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The entry as typed after "url=", or, when the input starts with '[', a whole file.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray content = bytes.startsWith('[') ? bytes : QByteArray("[Records]\nurl=") + bytes;
    const FuzzSettingsFile settingsFile(content);
    const std::unique_ptr<QSettings> store = OpenSettingsStore(settingsFile.application);
    // A file that does not read as settings is told, by its name.
    if (const std::optional<QString> problem = SettingsFileProblem(store->fileName());
        problem && !problem->contains(store->fileName()))
        std::abort();
    QString error;
    const std::optional<RecordsTarget> target = RecordsTargetOfSettings(*store, error);
    if (!target) {
        if (!error.startsWith(QStringLiteral("The [Records] url of the settings: ")) || error.size() < 40)
            std::abort();
        return 0;
    }
    if (target->driver == u"QSQLITE") {
        if (!target->database.startsWith(u'/') || target->HasPassword())
            std::abort();
    } else if (target->driver == u"QPSQL") {
        if (target->database.isEmpty() || target->database.contains(u'/'))
            std::abort();
        RecordsTarget without = *target;
        without.password.clear();
        if (without.Shown() != target->Shown())
            std::abort();
    } else {
        std::abort();
    }
    return 0;
}
