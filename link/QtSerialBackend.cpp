#include "QtSerialBackend.h"

#include "Global.h"
#include "PortMap.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <cerrno>

using namespace PComm;

namespace {
constexpr qint64 kReadBufferBytes = 64 * 1024;
} // namespace

struct QtSerialBackend::Line
{
    QSerialPort port;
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
    if (!lines.empty())
        return; // numbers must not change under an open line
    map = mapReady ? PortMap::Renumbered(map) : PortMap::Current();
    mapReady = true;
}

QtSerialBackend::Line* QtSerialBackend::find(int port)
{
    const auto it = lines.find(port);
    return it == lines.end() ? nullptr : it->second.get();
}

int QtSerialBackend::Open(int port)
{
    const QString path = DeviceName(port);
    if (path.isEmpty())
        return SIO_BADPORT;
    if (find(port))
        return SIO_OPENFAIL;
    auto line = std::make_unique<Line>();
    line->port.setPortName(path);
    // The poll takes at most 1 KiB every 50 ms; a line that delivers faster (noise
    // on a fast line) waits in the device instead of growing our memory.
    line->port.setReadBufferSize(kReadBufferBytes);
    if (!line->port.open(QIODevice::ReadWrite))
        return SIO_OPENFAIL;
    // Bytes the device held before the open would never have reached a closed
    // port on a real line; drop them so they are not taken for a reply.
    line->port.clear(QSerialPort::Input);
    lines.emplace(port, std::move(line));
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
    const int32_t rate = Global::BaudRateOfCode(baudCode);
    if (!line || rate <= 0)
        return line ? SIO_BADPARM : SIO_BADPORT;

    static constexpr QSerialPort::DataBits dataBits[] = {QSerialPort::Data5, QSerialPort::Data6,
                                                         QSerialPort::Data7, QSerialPort::Data8};
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (mode & P_EVEN) {
    case P_NONE: parity = QSerialPort::NoParity; break;
    case P_ODD: parity = QSerialPort::OddParity; break;
    case P_EVEN: parity = QSerialPort::EvenParity; break;
    default: return SIO_BADPARM;
    }
    const auto stop = (mode & STOP_2) ? QSerialPort::TwoStop : QSerialPort::OneStop;
    QSerialPort& p = line->port;
    const bool ok = p.setBaudRate(rate) && p.setDataBits(dataBits[mode & BIT_8]) &&
                    p.setParity(parity) && p.setStopBits(stop);
    return ok ? SIO_OK : SIO_BADPARM;
}

int QtSerialBackend::FlowCtrl(int port, int mode)
{
    Line* line = find(port);
    if (!line)
        return SIO_BADPORT;
    const auto flow = (mode & F_HW)   ? QSerialPort::HardwareControl
                      : (mode & F_SW) ? QSerialPort::SoftwareControl
                                      : QSerialPort::NoFlowControl;
    return line->port.setFlowControl(flow) ? SIO_OK : SIO_BADPARM;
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
    return static_cast<int>(line->port.read(buf, len));
}

int QtSerialBackend::Write(int port, const char* buf, int len)
{
    Line* line = find(port);
    if (!line)
        return SIO_BADPORT;
    QSerialPort& p = line->port;
    if (p.write(buf, len) != len)
        return SIO_BADPARM;
    const QDeadlineTimer deadline(line->writeTimeoutMs);
    while (p.bytesToWrite() > 0 && !deadline.hasExpired())
        p.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    return p.bytesToWrite() > 0 ? SIO_WRITETIMEOUT : len;
}

SerialError QtSerialBackend::LastError(int) { return {}; }
