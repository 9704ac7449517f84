#include "QtSerialBackend.h"

#include "Global.h"
#include "LinePort.h"
#include "PortMap.h"
#include "QtSerialLine.h"

#include <QFileInfo>

using namespace PComm;

static_assert(QtSerialLine::kLargestArrival <= LinePort::kRoomForAnArrival, "a paused line's bytes fit");

struct QtSerialBackend::Port
{
    LinePort io; // before the line: the line goes first and signals it no more
    QtSerialLine line;
    uint32_t writeTimeoutMs = 500;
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
    if (!ports.empty())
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

void QtSerialBackend::recordForPort(int port, SerialError error)
{
    error.device = DeviceName(port);
    record(port, std::move(error));
}

QtSerialBackend::Port* QtSerialBackend::find(int port)
{
    const auto it = ports.find(port);
    return it == ports.end() ? nullptr : it->second.get();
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
    auto p = std::make_unique<Port>();
    // The line takes the device's advisory lock, as the command line and pyserial
    // do, so a port held through another name (a symbolic link) is busy too.
    if (const SerialError opened = p->line.Open(path); !opened.ok()) {
        record(port, opened);
        return SIO_OPENFAIL;
    }
    // A hung-up line is closed by then, so that the event loop stops waking on it;
    // the port is kept, with its settings, for Reopen.
    p->io.Listen(p->line, [this, port](const SerialError& e) { recordForPort(port, e); });
    ports.emplace(port, std::move(p));
    recordSuccess(port);
    return SIO_OK;
}

int QtSerialBackend::Close(int port)
{
    const auto it = ports.find(port);
    if (it == ports.end())
        return SIO_BADPORT;
    ports.erase(it);
    return SIO_OK;
}

int QtSerialBackend::Ioctl(int port, int baudCode, int mode)
{
    Port* p = find(port);
    if (!p)
        return SIO_BADPORT;
    const int32_t rate = Global::BaudRateOfCode(baudCode);
    if (rate <= 0) {
        record(port, SerialError::NoLineCode(DeviceName(port),
                                             QStringLiteral("no line code %1 in the serial library").arg(baudCode)));
        return SIO_BADPARM;
    }

    static constexpr QSerialPort::DataBits dataBits[] = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                                         QSerialPort::Data8};
    LineSettings settings;
    settings.baud = rate;
    switch (mode & P_EVEN) {
    case P_NONE: settings.parity = ::LineCode::Parity::None; break;
    case P_ODD: settings.parity = ::LineCode::Parity::Odd; break;
    case P_EVEN: settings.parity = ::LineCode::Parity::Even; break;
    default:
        record(port, SerialError::SettingsRefused(DeviceName(port), QStringLiteral("no such parity")));
        return SIO_BADPARM;
    }
    settings.stopBits = (mode & STOP_2) ? ::LineCode::StopBits::Two : ::LineCode::StopBits::One;
    if (!p->line.Configure(settings, dataBits[mode & BIT_8])) {
        recordForPort(port, p->line.Refusal());
        return SIO_BADPARM;
    }
    recordSuccess(port);
    return SIO_OK;
}

int QtSerialBackend::FlowCtrl(int port, int mode)
{
    Port* p = find(port);
    if (!p)
        return SIO_BADPORT;
    const auto flow = (mode & F_HW)   ? QSerialPort::HardwareControl
                      : (mode & F_SW) ? QSerialPort::SoftwareControl
                                      : QSerialPort::NoFlowControl;
    if (!p->line.SetFlowControl(flow)) {
        recordForPort(port, p->line.Refusal());
        return SIO_BADPARM;
    }
    return SIO_OK;
}

int QtSerialBackend::DTR(int port, int mode)
{
    Port* p = find(port);
    if (!p)
        return SIO_BADPORT;
    return p->line.SetDataTerminalReady(mode == 1) ? SIO_OK : SIO_BADPARM;
}

int QtSerialBackend::RTS(int port, int mode)
{
    Port* p = find(port);
    if (!p)
        return SIO_BADPORT;
    return p->line.SetRequestToSend(mode == 1) ? SIO_OK : SIO_BADPARM;
}

long QtSerialBackend::GetBaud(int port)
{
    const Port* p = find(port);
    return p ? p->line.Baud() : SIO_BADPORT;
}

int QtSerialBackend::GetWriteTimeouts(int port, uint32_t& totalMs)
{
    const Port* p = find(port);
    if (!p)
        return SIO_BADPORT;
    totalMs = p->writeTimeoutMs;
    return SIO_OK;
}

int QtSerialBackend::SetWriteTimeouts(int port, uint32_t totalMs)
{
    Port* p = find(port);
    if (!p)
        return SIO_BADPORT;
    p->writeTimeoutMs = totalMs;
    return SIO_OK;
}

int QtSerialBackend::Read(int port, char* buf, int len)
{
    Port* p = find(port);
    if (!p)
        return SIO_BADPORT;
    // Bytes that arrived before the line went away are still delivered.
    const int n = p->io.Take(buf, len);
    if (!p->io.HungUp())
        recordSuccess(port); // after a hang-up the error stays as it was recorded
    return n;
}

bool QtSerialBackend::HungUp(int port)
{
    const Port* p = find(port);
    return p && p->io.HungUp();
}

int QtSerialBackend::Reopen(int port)
{
    Port* p = find(port);
    if (!p)
        return SIO_BADPORT;
    if (!p->io.HungUp())
        return SIO_OK;
    const QString path = DeviceName(port);
    if (!QFileInfo::exists(path))
        return SIO_OPENFAIL;
    // The closed line kept its rate, data bits, parity, stop bits and flow control:
    // its open applies them, on the device the path leads to now (a link may point elsewhere).
    if (const SerialError opened = p->line.Open(path); !opened.ok()) {
        record(port, opened);
        return SIO_OPENFAIL;
    }
    p->io.DropHeld();
    p->io.Resumed();
    recordSuccess(port);
    // Bytes may have come with the device; a watcher looks at once.
    p->io.Wake();
    return SIO_OK;
}

bool QtSerialBackend::WatchActivity(int port, std::function<void()> wake)
{
    Port* p = find(port);
    if (!p)
        return false;
    p->io.Watch(std::move(wake));
    return true;
}

int QtSerialBackend::Write(int port, const char* buf, int len)
{
    Port* p = find(port);
    if (!p)
        return SIO_BADPORT;
    if (p->io.HungUp())
        return SIO_BADPORT; // nothing is written to a device that has gone
    SerialError why;
    switch (p->line.WriteAndWait(QByteArray::fromRawData(buf, len), p->writeTimeoutMs, why)) {
    case QtSerialLine::WriteEnd::Written: recordSuccess(port); return len;
    case QtSerialLine::WriteEnd::TimedOut: recordForPort(port, why); return SIO_WRITETIMEOUT;
    case QtSerialLine::WriteEnd::Failed: break;
    }
    recordForPort(port, why);
    return SIO_BADPORT;
}

SerialError QtSerialBackend::LastError(int port)
{
    const auto it = errors.find(port);
    return it == errors.end() ? SerialError{} : it->second;
}
