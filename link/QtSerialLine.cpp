#include "QtSerialLine.h"

#include "DeviceLock.h"
#include "SerialLineCodes.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <time.h>

int64_t LineClockUs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

QtSerialLine::QtSerialLine(QObject* parent) : ILine(parent)
{
    // Noise on a fast line must not grow memory without bound; a reply is at most 256 bytes.
    port.setReadBufferSize(kLargestArrival);
    connect(&port, &QSerialPort::readyRead, this, &QtSerialLine::Deliver);
    connect(&port, &QSerialPort::errorOccurred, this, &QtSerialLine::OnError);
}

QtSerialLine::~QtSerialLine() { Close(); }

// A hung-up terminal reads as "readable" for ever and each read gives nothing:
// Qt reports a resource error, or (when the read returned 0) a read error while
// poll keeps saying POLLHUP. Either way the line is gone and is closed at once,
// so that nothing polls it again.
void QtSerialLine::OnError(QSerialPort::SerialPortError e)
{
    if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError || !port.isOpen() || waitingForWrite)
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
    this->device = device;
    refusal = {};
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
    return {};
}

bool QtSerialLine::Configure(const LineSettings& settings) { return Configure(settings, QSerialPort::Data8); }

bool QtSerialLine::Configure(const LineSettings& settings, QSerialPort::DataBits dataBits)
{
    // Only what differs is set: Qt refuses to set a pseudo-terminal's parity to
    // the one it has (the terminal does not keep the parity-enable flag it reads back).
    const QSerialPort::Parity parity = SerialParity(settings.parity);
    const QSerialPort::StopBits stopBits = SerialStopBits(settings.stopBits);
    // Low latency is asked for once the port is set up for use, not at the open:
    // a port list that only opens and closes each port leaves its adapter alone.
    if (!grant && port.isOpen())
        grant = LowLatency::Ask(static_cast<int>(port.handle()), device);
    port.clearError();
    const bool ok = (port.baudRate() == settings.baud || port.setBaudRate(settings.baud)) &&
                    (port.dataBits() == dataBits || port.setDataBits(dataBits)) &&
                    (port.parity() == parity || port.setParity(parity)) &&
                    (port.stopBits() == stopBits || port.setStopBits(stopBits)) &&
                    (port.flowControl() == flow || port.setFlowControl(flow));
    if (!ok)
        return KeepRefusal();
    // Qt leaves the odd flag set when parity goes from odd to none. A UART ignores
    // it without parity, but a pseudo-terminal shows it to the other side as odd
    // parity, so a module at none would be missed after an odd try.
    termios tio{};
    const int fd = static_cast<int>(port.handle());
    if (settings.parity == LineCode::Parity::None && ::tcgetattr(fd, &tio) == 0 && (tio.c_cflag & PARODD) != 0) {
        tio.c_cflag &= ~static_cast<tcflag_t>(PARODD);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    refusal = {};
    return true;
}

bool QtSerialLine::SetFlowControl(QSerialPort::FlowControl wanted)
{
    port.clearError();
    if (!port.setFlowControl(wanted))
        return KeepRefusal();
    flow = wanted;
    refusal = {};
    return true;
}

// A refusal with the device gone from under it (unplugged, the other end closed) is the line vanishing.
bool QtSerialLine::KeepRefusal()
{
    const QSerialPort::SerialPortError error = port.error();
    const bool gone =
        error != QSerialPort::NoError && (error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                                          error == QSerialPort::WriteError || !QFileInfo::exists(device));
    refusal = SerialError::Of(gone ? SerialErrorKind::LineVanished : SerialErrorKind::SettingsRefused, device,
                              port.errorString());
    port.clearError();
    return false;
}

bool QtSerialLine::SetDataTerminalReady(bool on) { return SetModemLine(&QSerialPort::setDataTerminalReady, on); }

bool QtSerialLine::SetRequestToSend(bool on) { return SetModemLine(&QSerialPort::setRequestToSend, on); }

// A line without modem-control lines refuses them with ENOTTY (a pseudo-terminal) or EINVAL.
bool QtSerialLine::SetModemLine(bool (QSerialPort::*set)(bool), bool on)
{
    errno = 0;
    if ((port.*set)(on))
        return true;
    const bool noModemLines = errno == ENOTTY || errno == EINVAL;
    port.clearError();
    return noModemLines;
}

void QtSerialLine::Deliver()
{
    if (!paused && port.bytesAvailable() > 0)
        emit BytesArrived(port.readAll(), LineClockUs());
}

// Paused, the port's buffer fills and Qt stops reading the device; reading the
// buffer on resume starts it again. What the buffer holds arrives from the event
// loop, not under the reader that resumed.
void QtSerialLine::PauseArrivals(bool pause)
{
    if (paused == pause)
        return;
    paused = pause;
    if (!paused)
        QMetaObject::invokeMethod(this, &QtSerialLine::Deliver, Qt::QueuedConnection);
}

void QtSerialLine::Discard()
{
    port.readAll();
    port.clear(QSerialPort::Input);
}

void QtSerialLine::Write(const QByteArray& bytes) { port.write(bytes); }

QtSerialLine::WriteEnd QtSerialLine::WriteAndWait(const QByteArray& bytes, qint64 timeoutMs, SerialError& why)
{
    why = {};
    if (!port.isOpen()) {
        why = SerialError::LineVanished(device, QStringLiteral("the port is closed"));
        return WriteEnd::Failed;
    }
    waitingForWrite = true;
    port.clearError();
    WriteEnd end = WriteEnd::Written;
    if (port.write(bytes) != bytes.size()) {
        end = WriteEnd::Failed;
    } else {
        // waitForBytesWritten returns false at once on a dead line: one failure ends the
        // write, or a vanished adapter would hold the caller at full CPU until the time-out.
        const QDeadlineTimer deadline(timeoutMs);
        while (port.bytesToWrite() > 0) {
            if (!deadline.hasExpired() && port.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
                continue;
            end = deadline.hasExpired() || port.error() == QSerialPort::TimeoutError ? WriteEnd::TimedOut
                                                                                     : WriteEnd::Failed;
            break;
        }
    }
    waitingForWrite = false;
    if (end == WriteEnd::TimedOut) {
        why = SerialError::Other(device, QStringLiteral("write time-out"));
        port.clearError();
        return end;
    }
    if (end == WriteEnd::Failed)
        why = SerialError::LineVanished(device, port.errorString());
    // What went wrong while waiting is handled now: a device gone closes the line,
    // or what is still queued would be retried on every wake of the event loop.
    const QSerialPort::SerialPortError error = port.error();
    OnError(error == QSerialPort::NoError && end == WriteEnd::Failed ? QSerialPort::WriteError : error);
    return end;
}

void QtSerialLine::Close()
{
    if (!port.isOpen())
        return;
    if (grant)
        LowLatency::Restore(static_cast<int>(port.handle()), *grant);
    grant.reset();
    port.close();
}

AdapterFacts QtSerialLine::Adapter() const
{
    // Until the port is set up, the worst hand-over is assumed.
    const LowLatency::Grant known = grant.value_or(LowLatency::Grant{});
    AdapterFacts facts;
    facts.handOverMs = known.handOverMs + LowLatency::kSchedulingMarginMs;
    facts.handOverTold = known.handOverTold;
    facts.lowLatency = known.flagOn;
    return facts;
}
