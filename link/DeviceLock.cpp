#include "DeviceLock.h"

#include <QFileInfo>

#include <cerrno>
#include <sys/file.h>
#include <sys/ioctl.h>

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
