#pragma once
// The advisory locks that other programs on a serial device take and look for,
// taken on a descriptor just opened: flock(LOCK_EX | LOCK_NB), as pyserial's
// exclusive=True and this program's other front take it, and TIOCEXCL. Both go by
// the device, not by the name it was opened under, so a symbolic link and its
// target are one port. They last until the descriptor is closed.
//
// Qt Serial Port's own lock file (LCK..ttyUSB0) is taken by QSerialPort::open
// under the name it is given: open DeviceToOpen(path), so that the lock file too
// names the device and not the link.

#include <QString>

// 0 when the locks are held now; otherwise the errno to report (EBUSY when another
// open file of the device holds the lock). The caller closes the descriptor then.
int LockOpenDevice(int fd);

// The device a path finally names (symbolic links resolved), to open and lock;
// the path itself when it does not resolve (the open then says why).
QString DeviceToOpen(const QString& path);

// The process holding a flock on the device a path names, as the kernel's table of
// locks (/proc/locks, or the text of one given) lists it; 0 when none is listed.
// The lock says who holds the port: another process that merely has the device
// open (the far end of a pseudo-terminal, a monitor) does not.
qint64 FlockHolder(const QString& path);
qint64 FlockHolderIn(const QByteArray& locksTable, quint64 deviceMajor, quint64 deviceMinor, quint64 inode);
