#include "QtSerialBackend.h"

#include "DeviceLock.h"
#include "Global.h"
#include "PortMap.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <algorithm>
#include <cerrno>
#include <poll.h>

using namespace PComm;

namespace {
constexpr qint64 kReadBufferBytes = 64 * 1024;
} // namespace

struct QtSerialBackend::Line
{
    QSerialPort port;
    std::function<void()> wake; // told of bytes and errors on the port, when watched
    uint32_t writeTimeoutMs = 500;
    bool hungUp = false; // the device went away; port is closed, its settings kept
};

QtSerialBackend::QtSerialBackend() = default;
QtSerialBackend::QtSerialBackend(QMap<int, QString> portMap) : mapReady(true), map(std::move(portMap)) {}
QtSerialBackend::~QtSerialBackend() = default;

const QMap<int, QString>& QtSerialBackend::portMap()
{
    if (!mapReady) {
        map = PortMap::Current();
        mapReady = true;
    }
    return map;
}

QString QtSerialBackend::DeviceName(int port) { return portMap().value(port); }

QList<int> QtSerialBackend::PortNumbers() { return portMap().keys(); }

void QtSerialBackend::RefreshPorts()
{
    if (!lines.empty())
        return; // numbers must not change under an open line
    map = mapReady ? PortMap::Renumbered(map) : PortMap::Current();
    mapReady = true;
}

void QtSerialBackend::record(int port, SerialError error) { errors[port] = std::move(error); }

// Runs on every poll tick: touches nothing when the port was already fine.
void QtSerialBackend::recordSuccess(int port)
{
    const auto it = errors.find(port);
    if (it != errors.end() && it->second.ok())
        return;
    record(port, SerialError::Ok(DeviceName(port)));
}

bool QtSerialBackend::recordLineFailure(int port, Line& line, SerialErrorKind kindIfAlive)
{
    const QSerialPort::SerialPortError error = line.port.error();
    if (error == QSerialPort::NoError)
        return false;
    // EIO and friends: the device went away under the open port (unplugged, pty closed).
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                      error == QSerialPort::WriteError || !QFileInfo::exists(DeviceName(port));
    const SerialErrorKind kind = gone ? SerialErrorKind::LineVanished : kindIfAlive;
    record(port, {kind, DeviceName(port), line.port.errorString(), {}, {}});
    return true;
}

QtSerialBackend::Line* QtSerialBackend::find(int port)
{
    const auto it = lines.find(port);
    return it == lines.end() ? nullptr : it->second.get();
}

int QtSerialBackend::Open(int port)
{
    const QString path = DeviceName(port);
    if (path.isEmpty()) {
        record(port, SerialError::Absent(QString(), QStringLiteral("COM%1 stands for no device").arg(port)));
        return SIO_BADPORT;
    }
    if (find(port)) {
        record(port, SerialError::Busy(path, QStringLiteral("already open in this program")));
        return SIO_OPENFAIL;
    }
    auto line = std::make_unique<Line>();
    // The poll takes at most 1 KiB every 50 ms; a line that delivers faster (noise
    // on a fast line) waits in the device instead of growing our memory.
    line->port.setReadBufferSize(kReadBufferBytes);
    if (!OpenDevice(port, *line, path))
        return SIO_OPENFAIL;
    Line* watched = line.get();
    const auto tell = [watched] {
        if (watched->wake)
            watched->wake();
    };
    QObject::connect(&line->port, &QSerialPort::readyRead, tell);
    QObject::connect(&line->port, &QSerialPort::errorOccurred, [tell](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::NoError)
            tell();
    });
    lines.emplace(port, std::move(line));
    recordSuccess(port);
    return SIO_OK;
}

int QtSerialBackend::Close(int port)
{
    const auto it = lines.find(port);
    if (it == lines.end())
        return SIO_BADPORT;
    it->second->port.close();
    lines.erase(it);
    return SIO_OK;
}

int QtSerialBackend::Ioctl(int port, int baudCode, int mode)
{
    Line* line = find(port);
    if (!line)
        return SIO_BADPORT;
    const int32_t rate = Global::BaudRateOfCode(baudCode);
    if (rate <= 0) {
        record(port, SerialError::NoLineCode(DeviceName(port),
                                             QStringLiteral("no line code %1 in the serial library").arg(baudCode)));
        return SIO_BADPARM;
    }

    static constexpr QSerialPort::DataBits dataBits[] = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                                         QSerialPort::Data8};
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (mode & P_EVEN) {
    case P_NONE: parity = QSerialPort::NoParity; break;
    case P_ODD: parity = QSerialPort::OddParity; break;
    case P_EVEN: parity = QSerialPort::EvenParity; break;
    default:
        record(port, SerialError::SettingsRefused(DeviceName(port), QStringLiteral("no such parity")));
        return SIO_BADPARM;
    }
    const auto stop = (mode & STOP_2) ? QSerialPort::TwoStop : QSerialPort::OneStop;
    QSerialPort& p = line->port;
    p.clearError();
    const bool ok =
        p.setBaudRate(rate) && p.setDataBits(dataBits[mode & BIT_8]) && p.setParity(parity) && p.setStopBits(stop);
    if (!ok) {
        if (!recordLineFailure(port, *line, SerialErrorKind::SettingsRefused))
            record(port, SerialError::SettingsRefused(DeviceName(port), p.errorString()));
        return SIO_BADPARM;
    }
    recordSuccess(port);
    return SIO_OK;
}

int QtSerialBackend::FlowCtrl(int port, int mode)
{
    Line* line = find(port);
    if (!line)
        return SIO_BADPORT;
    const auto flow = (mode & F_HW)   ? QSerialPort::HardwareControl
                      : (mode & F_SW) ? QSerialPort::SoftwareControl
                                      : QSerialPort::NoFlowControl;
    line->port.clearError();
    if (!line->port.setFlowControl(flow)) {
        if (!recordLineFailure(port, *line, SerialErrorKind::SettingsRefused))
            record(port, SerialError::SettingsRefused(DeviceName(port), line->port.errorString()));
        return SIO_BADPARM;
    }
    return SIO_OK;
}

namespace {

// A line without modem-control lines (a pseudo-terminal) refuses DTR and RTS with
// ENOTTY; such a line opens like a real port, so the request counts as done.
int setModemLine(QSerialPort& port, bool (QSerialPort::*set)(bool), bool on)
{
    errno = 0;
    if ((port.*set)(on))
        return SIO_OK;
    const bool noModemLines = errno == ENOTTY || errno == EINVAL;
    port.clearError();
    return noModemLines ? SIO_OK : SIO_BADPARM;
}

} // namespace

int QtSerialBackend::DTR(int port, int mode)
{
    Line* line = find(port);
    return line ? setModemLine(line->port, &QSerialPort::setDataTerminalReady, mode == 1) : SIO_BADPORT;
}

int QtSerialBackend::RTS(int port, int mode)
{
    Line* line = find(port);
    return line ? setModemLine(line->port, &QSerialPort::setRequestToSend, mode == 1) : SIO_BADPORT;
}

long QtSerialBackend::GetBaud(int port)
{
    Line* line = find(port);
    return line ? line->port.baudRate() : SIO_BADPORT;
}

int QtSerialBackend::GetWriteTimeouts(int port, uint32_t& totalMs)
{
    Line* line = find(port);
    if (!line)
        return SIO_BADPORT;
    totalMs = line->writeTimeoutMs;
    return SIO_OK;
}

int QtSerialBackend::SetWriteTimeouts(int port, uint32_t totalMs)
{
    Line* line = find(port);
    if (!line)
        return SIO_BADPORT;
    line->writeTimeoutMs = totalMs;
    return SIO_OK;
}

int QtSerialBackend::Read(int port, char* buf, int len)
{
    Line* line = find(port);
    if (!line)
        return SIO_BADPORT;
    if (line->hungUp)
        return 0; // nothing to poll: the error stays as it was recorded
    const qint64 n = line->port.read(buf, len);
    // Bytes that arrived before the line went away are still delivered.
    if (n > 0) {
        recordSuccess(port);
        return static_cast<int>(n);
    }
    const bool failed = recordLineFailure(port, *line, SerialErrorKind::LineVanished);
    if (DeviceHungUp(line->port) || (failed && !QFileInfo::exists(DeviceName(port))))
        HangUp(port, *line);
    else if (!failed)
        recordSuccess(port);
    return 0;
}

bool QtSerialBackend::DeviceHungUp(const QSerialPort& port)
{
    // One poll that does not wait: POLLHUP, POLLERR or POLLNVAL say the device is gone
    // (an unplugged adapter, a pseudo-terminal whose other side closed).
    if (!port.isOpen() || port.handle() < 0)
        return true;
    pollfd fd{static_cast<int>(port.handle()), POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void QtSerialBackend::HangUp(int port, Line& line)
{
    line.hungUp = true;
    line.port.close();
    const SerialError last = LastError(port);
    if (last.kind != SerialErrorKind::LineVanished)
        record(port, SerialError::LineVanished(DeviceName(port), QStringLiteral("the device hung up")));
}

bool QtSerialBackend::HungUp(int port)
{
    const Line* line = find(port);
    return line && line->hungUp;
}

bool QtSerialBackend::OpenDevice(int port, Line& line, const QString& path)
{
    line.port.setPortName(DeviceToOpen(path)); // Qt's lock file names the device, not a link to it
    if (!line.port.open(QIODevice::ReadWrite)) {
        record(port, DiagnoseOpenFailure(path, line.port.error(), line.port.errorString()));
        return false;
    }
    // The device's advisory lock, as the command line and pyserial take it: a port
    // held through another name (a symbolic link) is busy too.
    if (const int busy = LockOpenDevice(static_cast<int>(line.port.handle())); busy != 0) {
        line.port.close();
        record(port, DiagnoseOpenErrno(path, busy));
        return false;
    }
    // Bytes the device held before the open would never have reached a closed
    // port on a real line; drop them so they are not taken for a reply.
    line.port.clear(QSerialPort::Input);
    return true;
}

int QtSerialBackend::Reopen(int port)
{
    Line* line = find(port);
    if (!line)
        return SIO_BADPORT;
    if (!line->hungUp)
        return SIO_OK;
    const QString path = DeviceName(port);
    if (!QFileInfo::exists(path))
        return SIO_OPENFAIL;
    // The closed port kept its rate, data bits, parity, stop bits and flow control:
    // open applies them, on the device the path leads to now (a link may point elsewhere).
    if (!OpenDevice(port, *line, path))
        return SIO_OPENFAIL;
    line->hungUp = false;
    recordSuccess(port);
    // Bytes may have come with the device; a watcher looks at once.
    if (line->wake)
        line->wake();
    return SIO_OK;
}

bool QtSerialBackend::WatchActivity(int port, std::function<void()> wake)
{
    Line* line = find(port);
    if (!line)
        return false;
    line->wake = std::move(wake);
    return true;
}

int QtSerialBackend::Write(int port, const char* buf, int len)
{
    Line* line = find(port);
    if (!line)
        return SIO_BADPORT;
    if (line->hungUp)
        return SIO_BADPORT; // nothing is written to a device that has gone
    QSerialPort& p = line->port;
    p.clearError();
    if (p.write(buf, len) != len) {
        if (!recordLineFailure(port, *line, SerialErrorKind::LineVanished))
            record(port, SerialError::LineVanished(DeviceName(port), p.errorString()));
        return SIO_BADPORT;
    }
    // waitForBytesWritten returns false at once on a dead line: one failure ends the
    // write, or a vanished adapter would hold the caller at full CPU until the time-out.
    const QDeadlineTimer deadline(line->writeTimeoutMs);
    while (p.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !p.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            if (deadline.hasExpired() || p.error() == QSerialPort::TimeoutError) {
                record(port, SerialError::Other(DeviceName(port), QStringLiteral("write time-out")));
                p.clearError();
                return SIO_WRITETIMEOUT;
            }
            if (!recordLineFailure(port, *line, SerialErrorKind::LineVanished))
                record(port, SerialError::LineVanished(DeviceName(port), p.errorString()));
            // What is still queued would be retried on every wake of the event loop.
            if (DeviceHungUp(p))
                HangUp(port, *line);
            return SIO_BADPORT;
        }
    }
    recordSuccess(port);
    return len;
}

SerialError QtSerialBackend::LastError(int port)
{
    const auto it = errors.find(port);
    return it == errors.end() ? SerialError{} : it->second;
}
