#pragma once
// The advisory locks that other programs on a serial device take and look for,
// taken on a descriptor just opened: flock(LOCK_EX | LOCK_NB), as pyserial's
// exclusive=True and this program's other front take it, and TIOCEXCL. Both go by
// the device, not by the name it was opened under, so a symbolic link and its
// target are one port. They last until the descriptor is closed.
//
// Qt Serial Port's own lock file (LCK..ttyUSB0) is taken by QSerialPort::open.

#include <QString>

// 0 when the locks are held now; otherwise the errno to report (EBUSY when another
// open file of the device holds the lock). The caller closes the descriptor then.
int LockOpenDevice(int fd);

