#include "SerialError.h"

#include "DeviceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The device a path finally names (links resolved); the path itself when it does not resolve.
QString canonical(const QString& path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

QString groupName(gid_t gid)
{
    group entry{};
    group* found = nullptr;
    char buf[4096];
    if (getgrgid_r(gid, &entry, buf, sizeof buf, &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

QString userName(uid_t uid)
{
    passwd entry{};
    passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(uid, &entry, buf, sizeof buf, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

bool processRuns(qint64 pid) { return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

QString describe(qint64 pid)
{
    const QString name = processName(pid);
    return name.isEmpty() ? QStringLiteral("pid %1").arg(pid) : QStringLiteral("%1 (pid %2)").arg(name).arg(pid);
}

// Qt Serial Port locks "/dev/pts/3" with LCK..pts_3 in the first writable lock folder;
// a path outside /dev keeps its folders in the name ("/tmp/zrv/ttyA": LCK.._tmp_zrv_ttyA).
QString lockFileName(const QString& path)
{
    QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

// Where Qt Serial Port may put its lock files, in its order of preference.
const QStringList& lockFolders()
{
    static const QStringList folders{
        QStringLiteral("/var/lock"),         QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
        QStringLiteral("/var/spool/uucp"),   QStringLiteral("/tmp"),       QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock"),  QDir::tempPath()};
    return folders;
}

bool anyLockFolderWritable()
{
    for (const QString& folder : lockFolders()) {
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            return true;
    }
    return false;
}

// The live process named in a lock file of the device (under its given or its real name).
qint64 lockHolder(const QString& path)
{
    QStringList names{lockFileName(path)};
    if (const QString real = canonical(path); real != path)
        names.append(lockFileName(real));
    for (const QString& folder : lockFolders()) {
        for (const QString& name : names) {
            QFile lock(folder + QLatin1Char('/') + name);
            if (!lock.open(QIODevice::ReadOnly))
                continue;
            // Qt's lock files start with the pid on a line; UUCP-style ones hold it as text, padded.
            bool ok = false;
            const qint64 pid = QString::fromLatin1(lock.readLine(32)).trimmed().toLongLong(&ok);
            if (ok && processRuns(pid))
                return pid;
        }
    }
    return 0;
}

// A process (other than the caller's failed attempt) that has the device open, as far as
// /proc lets this user look: other users' descriptors stay hidden without privileges.
qint64 openHolder(const QString& path)
{
    const QString real = canonical(path);
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : pids) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) == real)
                return pid;
        }
    }
    return 0;
}

} // namespace

SerialError DiagnoseOpenFailure(const QString& device, QSerialPort::SerialPortError qtError, const QString& qtText)
{
    SerialError e = SerialError::Other(device, qtText);
    if (qtError == QSerialPort::NoError) {
        e.kind = SerialErrorKind::None;
        e.text.clear();
        return e;
    }
    const QByteArray native = QFile::encodeName(device);
    struct stat st
    {};
    if (::stat(native.constData(), &st) != 0) {
        const int error = errno;
        e.kind = error == EACCES ? SerialErrorKind::PermissionDenied : SerialErrorKind::Absent;
        if (e.text.isEmpty())
            e.text = systemText(error);
        return e;
    }
    // The effective user decides an open (the real one decides plain access()).
    if (::faccessat(AT_FDCWD, native.constData(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES) {
        e.kind = SerialErrorKind::PermissionDenied;
        // Joining the device's group helps only when the group may read and write it.
        if ((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP))
            e.group = groupName(st.st_gid);
        e.holder = userName(st.st_uid);
        if (e.text.isEmpty())
            e.text = systemText(EACCES);
        return e;
    }
    switch (qtError) {
    case QSerialPort::DeviceNotFoundError: e.kind = SerialErrorKind::Absent; break;
    case QSerialPort::OpenError: // already open through this very port object
    case QSerialPort::PermissionError: {
        // The device may be opened by this user, so something holds it: a lock file,
        // an exclusive open (TIOCEXCL, EBUSY), or Qt found no folder to lock in.
        // The flock's holder first: whoever else has the device open (the other end of a
        // pseudo-terminal) need not be the one keeping it.
        if (qint64 pid = lockHolder(device);
            pid > 0 || (pid = FlockHolder(device)) > 0 || (pid = openHolder(device)) > 0)
            e.holder = describe(pid);
        const bool noLockFolder = e.holder.isEmpty() && !anyLockFolderWritable();
        e.kind = noLockFolder ? SerialErrorKind::PermissionDenied : SerialErrorKind::Busy;
        break;
    }
    default: break;
    }
    return e;
}

SerialError DiagnoseOpenErrno(const QString& device, int error)
{
    QSerialPort::SerialPortError qtError = QSerialPort::UnknownError;
    switch (error) {
    case 0: qtError = QSerialPort::NoError; break;
    case ENOENT:
    case ENODEV:
    case ENXIO: qtError = QSerialPort::DeviceNotFoundError; break;
    case EACCES:
    case EPERM:
    case EBUSY: qtError = QSerialPort::PermissionError; break;
    default: break;
    }
    return DiagnoseOpenFailure(device, qtError, error ? systemText(error) : QString());
}

QString SerialErrorKindName(SerialErrorKind kind)
{
    switch (kind) {
    case SerialErrorKind::None: return QStringLiteral("none");
    case SerialErrorKind::Absent: return QStringLiteral("absent");
    case SerialErrorKind::PermissionDenied: return QStringLiteral("permission");
    case SerialErrorKind::Busy: return QStringLiteral("busy");
    case SerialErrorKind::SettingsRefused: return QStringLiteral("settings");
    case SerialErrorKind::LineVanished: return QStringLiteral("vanished");
    case SerialErrorKind::NoLineCode: return QStringLiteral("no-line-code");
    case SerialErrorKind::Other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}
