#pragma once
// A fuzz input cut into its parts at NUL bytes, and private folders for the
// targets that read and write files.

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

// The input's parts, at least `count` of them (the missing ones empty).
inline QList<QByteArray> FuzzParts(const uint8_t* data, size_t size, qsizetype count)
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
