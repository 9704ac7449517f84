#pragma once
// A fuzz input cut into its parts at NUL bytes, and private folders for the
// targets that read and write files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

// The input's parts, at least `count` of them (the missing ones empty).
inline QList<QByteArray> FuzzPieces(const uint8_t* data, size_t size, qsizetype count)
{
    QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\0');
    while (parts.size() < count)
        parts.append(QByteArray());
    return parts;
}

// A folder of this process's own, in memory where the system has /dev/shm: the
// settings store syncs every file it writes to the disk, which would make each
// run wait for it.
inline QString FuzzFolderTemplate()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/zrv-fuzz-XXXXXX") : QString();
}

// A settings folder of this process's own ($XDG_CONFIG_HOME), made once, so that no
// run touches the user's settings.
inline const QTemporaryDir& FuzzSettingsFolder()
{
    static QTemporaryDir folder = [] {
        const QString pattern = FuzzFolderTemplate();
        QTemporaryDir made = pattern.isEmpty() ? QTemporaryDir() : QTemporaryDir(pattern);
        if (!made.isValid())
            std::abort();
        qputenv("XDG_CONFIG_HOME", made.path().toLocal8Bit());
        return made;
    }();
    return folder;
}

// A settings file of a store of its own, holding content, for one run: QSettings
// keeps what it read of a file by its name, so each run takes a new name. The
// store's application name, for OpenSettingsStore; the folder goes when the
// object does.
class FuzzSettingsFile
{
public:
    explicit FuzzSettingsFile(const QByteArray& content)
    {
        static int run = 0;
        application = QStringLiteral("fuzz%1").arg(++run);
        const QDir folder(FuzzSettingsFolder().path());
        folder.mkpath(application);
        QFile file(folder.filePath(application + QLatin1Char('/') + application + QStringLiteral(".ini")));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            std::abort();
    }
    ~FuzzSettingsFile() { QDir(FuzzSettingsFolder().filePath(application)).removeRecursively(); }
    FuzzSettingsFile(const FuzzSettingsFile&) = delete;
    FuzzSettingsFile& operator=(const FuzzSettingsFile&) = delete;

    QString application;
};
