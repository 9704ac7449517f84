#include "DeviceLock.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

int LockOpenDevice(int fd)
{
    if (fd < 0)
        return EBADF;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? EBUSY : errno;
#ifdef TIOCEXCL
    // Further opens by other users fail with EBUSY; a device without it (a plain
    // file in a test) is still locked by flock.
    ::ioctl(fd, TIOCEXCL);
#endif
    return 0;
}

QString DeviceToOpen(const QString& path)
{
    const QString device = QFileInfo(path).canonicalFilePath();
    return device.isEmpty() ? path : device;
}

qint64 FlockHolderIn(const QByteArray& locksTable, quint64 deviceMajor, quint64 deviceMinor, quint64 inode)
{
    // "1: FLOCK  ADVISORY  WRITE 24155 00:1e:7 0 EOF": the pid, then the file as
    // major:minor (hex) of its file system and its inode (decimal). Waiting locks
    // ("1: -> FLOCK ...") are not held.
    for (const QByteArray& line : locksTable.split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 6 || parts[1] != "FLOCK")
            continue;
        const QList<QByteArray> file = parts[5].split(':');
        if (file.size() != 3)
            continue;
        bool okMajor = false, okMinor = false, okInode = false, okPid = false;
        const quint64 major = file[0].toULongLong(&okMajor, 16);
        const quint64 minor = file[1].toULongLong(&okMinor, 16);
        const quint64 ino = file[2].toULongLong(&okInode, 10);
        const qint64 pid = parts[4].toLongLong(&okPid);
        if (okMajor && okMinor && okInode && okPid && pid > 0 && major == deviceMajor && minor == deviceMinor &&
            ino == inode)
            return pid;
    }
    return 0;
}

qint64 FlockHolder(const QString& path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(DeviceToOpen(path)).constData(), &st) != 0)
        return 0;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    return FlockHolderIn(locks.readAll(), major(st.st_dev), minor(st.st_dev), st.st_ino);
}
