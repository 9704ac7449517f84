#include "QtSerialLine.h"

#include "DeviceLock.h"
#include "SerialLineCodes.h"

#include <poll.h>
#include <termios.h>
#include <time.h>

namespace {
// Noise on a fast line must not grow memory without bound; a reply is at most 256 bytes.
constexpr qint64 kReadBufferBytes = 4096;
} // namespace

int64_t LineClockUs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

QtSerialLine::QtSerialLine(QObject* parent) : ILine(parent)
{
    port.setReadBufferSize(kReadBufferBytes);
    connect(&port, &QSerialPort::readyRead, this, [this] { emit BytesArrived(port.readAll(), LineClockUs()); });
    connect(&port, &QSerialPort::errorOccurred, this, &QtSerialLine::OnError);
}

QtSerialLine::~QtSerialLine() { Close(); }

// A hung-up terminal reads as "readable" for ever and each read gives nothing:
// Qt reports a resource error, or (when the read returned 0) a read error while
// poll keeps saying POLLHUP. Either way the line is gone and is closed at once,
// so that nothing polls it again.
void QtSerialLine::OnError(QSerialPort::SerialPortError e)
{
    if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError || !port.isOpen())
        return;
    if (e != QSerialPort::ResourceError && !HungUp()) {
        port.clearError();
        return;
    }
    const SerialError vanished = SerialError::LineVanished(
        port.portName(), e == QSerialPort::ResourceError ? port.errorString() : QStringLiteral("hung up"));
    Close();
    emit Vanished(vanished);
}

bool QtSerialLine::HungUp() const
{
    pollfd p{static_cast<int>(port.handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

SerialError QtSerialLine::Open(const QString& device)
{
    port.setPortName(DeviceToOpen(device)); // Qt's lock file names the device, not a link to it
    if (!port.open(QIODevice::ReadWrite))
        return DiagnoseOpenFailure(device, port.error(), port.errorString());
    // A port another program holds (flock, TIOCEXCL, through any name) is busy:
    // nothing of ours may reach its line.
    if (const int busy = LockOpenDevice(static_cast<int>(port.handle())); busy != 0) {
        port.close();
        return DiagnoseOpenErrno(device, busy);
    }
    // Bytes held from before the open never reached a closed port on a real line.
    port.clear(QSerialPort::Input);
    grant = LowLatency::Ask(static_cast<int>(port.handle()), device);
    return {};
}

bool QtSerialLine::Configure(const LineSettings& settings)
{
    // Only what differs is set: Qt refuses to set a pseudo-terminal's parity to
    // the one it has (the terminal does not keep the parity-enable flag it reads back).
    const QSerialPort::Parity parity = SerialParity(settings.parity);
    const QSerialPort::StopBits stopBits = SerialStopBits(settings.stopBits);
    const bool ok =
        (port.baudRate() == settings.baud || port.setBaudRate(settings.baud)) &&
        (port.dataBits() == QSerialPort::Data8 || port.setDataBits(QSerialPort::Data8)) &&
        (port.parity() == parity || port.setParity(parity)) &&
        (port.stopBits() == stopBits || port.setStopBits(stopBits)) &&
        (port.flowControl() == QSerialPort::NoFlowControl || port.setFlowControl(QSerialPort::NoFlowControl));
    if (!ok) {
        port.clearError();
        return false;
    }
    // Qt leaves the odd flag set when parity goes from odd to none. A UART ignores
    // it without parity, but a pseudo-terminal shows it to the other side as odd
    // parity, so a module at none would be missed after an odd try.
    termios tio{};
    const int fd = static_cast<int>(port.handle());
    if (settings.parity == LineCode::Parity::None && ::tcgetattr(fd, &tio) == 0 && (tio.c_cflag & PARODD) != 0) {
        tio.c_cflag &= ~static_cast<tcflag_t>(PARODD);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    return true;
}

void QtSerialLine::Discard()
{
    port.readAll();
    port.clear(QSerialPort::Input);
}

void QtSerialLine::Write(const QByteArray& bytes) { port.write(bytes); }

void QtSerialLine::Close()
{
    if (!port.isOpen())
        return;
    LowLatency::Restore(static_cast<int>(port.handle()), grant);
    grant = {};
    port.close();
}

AdapterFacts QtSerialLine::Adapter() const
{
    AdapterFacts facts;
    facts.handOverMs = grant.handOverMs + LowLatency::kSchedulingMarginMs;
    facts.handOverTold = grant.handOverTold;
    facts.lowLatency = grant.flagOn;
    return facts;
}
