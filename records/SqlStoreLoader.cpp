/*
 * Finds the shared library that holds the SQL store, resolves its factory function and calls it
 * for each store asked for. The search starts in the program's own folder and ends at the first
 * file that yields the function; if none does, the caller gets null and the reasons in why.
 */
#include "SqlStoreLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#ifndef ZRV_RECORDS_MODULE_DIR
#define ZRV_RECORDS_MODULE_DIR ""
#define ZRV_RECORDS_MODULE_FROM_BIN ""
#endif

namespace {

constexpr char kModuleFile[] = "libzrv7716-records-sql.so";

MakeSqlRecordStoreFunction FindMaker(QString& why)
{
    // Only a success is remembered: after a failure this stays null, so the next call searches the
    // folders again.
    static MakeSqlRecordStoreFunction maker = nullptr;
    if (maker)
        return maker;
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList folders{programFolder};
    if (const QString fromBin = QStringLiteral(ZRV_RECORDS_MODULE_FROM_BIN); !fromBin.isEmpty())
        folders << QDir::cleanPath(programFolder + u'/' + fromBin);
    if (const QString installed = QStringLiteral(ZRV_RECORDS_MODULE_DIR); !installed.isEmpty())
        folders << installed;
    // Works on the text of the paths, which is why the relative one went through cleanPath first.
    folders.removeDuplicates();
    QStringList tried;
    for (const QString& folder : folders) {
        const QString path = folder + u'/' + QLatin1String(kModuleFile);
        if (!QFileInfo::exists(path))
            continue;
        // Kept loaded for the rest of the run: its stores live as long as their keepers.
        QLibrary library(path);
        // resolve() loads the library itself, so null means either a failed load or a missing
        // symbol; errorString() tells which.
        maker = reinterpret_cast<MakeSqlRecordStoreFunction>(library.resolve(kMakeSqlRecordStoreSymbol));
        if (maker)
            return maker;
        tried << library.errorString();
    }
    why = tried.isEmpty() ? QStringLiteral("the records module %1 is not installed (looked in %2)")
                                .arg(QLatin1String(kModuleFile), folders.join(QStringLiteral(", ")))
                          : QStringLiteral("the records module could not be loaded: %1").arg(tried.join(u"; "));
    return nullptr;
}

} // namespace

std::unique_ptr<RecordStore> LoadSqlRecordStore(const RecordsTarget& target, QString& why)
{
    const MakeSqlRecordStoreFunction maker = FindMaker(why);
    return maker ? std::unique_ptr<RecordStore>(maker(target)) : nullptr;
}
