/*
 * Carries frames over a serial device set to 8 data bits without flow control, with waits and a
 * clock counted in microseconds. Open has to succeed before Send or Wait, which use the port
 * unchecked; Configure and DropInput cope without one. Qt opens, sets up and writes, while on Unix
 * Wait polls and reads the descriptor itself once Qt's own buffer is empty. The low-latency grant
 * taken in Open is held until the destructor gives it back.
 */
#include "SerialRtuWire.h"

#include "DeviceLock.h"

#include <QThread>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

SerialRtuWire::SerialRtuWire() { clock.start(); }

SerialRtuWire::~SerialRtuWire()
{
    if (port) {
        // Restored before close(), while the descriptor is still valid.
        LowLatency::Restore(static_cast<int>(port->handle()), grant);
        port->close();
    }
}

SerialError SerialRtuWire::Open(const QString& name)
{
    device = name;
    port = std::make_unique<QSerialPort>();
    port->setPortName(DeviceToOpen(name)); // Qt's lock file names the device, not a link to it
    if (!port->open(QIODevice::ReadWrite)) {
        // The diagnosis is made before reset() destroys the port that holds the error and its
        // text.
        SerialError e = DiagnoseOpenFailure(name, port->error(), port->errorString());
        port.reset();
        return e;
    }
    // Another program's flock on the device (whatever name it opened) means busy.
    if (const int busy = LockOpenDevice(static_cast<int>(port->handle())); busy != 0) {
        port.reset();
        return DiagnoseOpenErrno(name, busy);
    }
    grant = LowLatency::Ask(static_cast<int>(port->handle()), name);
    return {};
}

SerialError SerialRtuWire::Configure(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    if (!port)
        return SerialError::Other(device, QStringLiteral("the port is not open"));
    const auto refused = [&](const QString& what) {
        return SerialError::SettingsRefused(device, QStringLiteral("%1: %2").arg(what, port->errorString()));
    };
    // A setting the port already has is skipped, so repeating the same Configure calls no setter.
    // The first refusal ends the call, and the settings made before it stay in force.
    if (port->baudRate() != baud && !port->setBaudRate(baud))
        return refused(QStringLiteral("%1 bit/s").arg(baud));
    if (port->dataBits() != QSerialPort::Data8 && !port->setDataBits(QSerialPort::Data8))
        return refused(QStringLiteral("8 data bits"));
    if (port->parity() != parity && !port->setParity(parity))
        return refused(QStringLiteral("parity"));
#ifdef Q_OS_UNIX
    // Qt leaves the odd-parity flag set when parity is switched off; a real UART
    // ignores it, but a pseudo-terminal shows it to the other side as odd parity.
    if (parity == QSerialPort::NoParity) {
        termios tio{};
        if (::tcgetattr(static_cast<int>(port->handle()), &tio) == 0 && (tio.c_cflag & PARODD)) {
            tio.c_cflag &= ~tcflag_t(PARODD);
            ::tcsetattr(static_cast<int>(port->handle()), TCSANOW, &tio);
        }
    }
#endif
    if (port->stopBits() != stopBits && !port->setStopBits(stopBits))
        return refused(QStringLiteral("stop bits"));
    if (port->flowControl() != QSerialPort::NoFlowControl && !port->setFlowControl(QSerialPort::NoFlowControl))
        return refused(QStringLiteral("no flow control"));
    return {};
}

void SerialRtuWire::DropInput()
{
    if (port)
        port->clear(QSerialPort::Input);
}

bool SerialRtuWire::Send(const QByteArray& frame, int timeoutMs, QString& detail)
{
    // write() puts the frame in Qt's buffer and the wait lets it go out without an event loop. A
    // short write or a failed wait gives false, with Qt's text in detail.
    if (port->write(frame) != frame.size() || !port->waitForBytesWritten(timeoutMs)) {
        detail = port->errorString();
        return false;
    }
    return true;
}

WireArrival SerialRtuWire::Wait(int64_t waitUs)
{
    WireArrival a;
    // Bytes Qt has read already (an event loop may have run since the last wait).
    a.bytes = port->readAll();
    if (!a.bytes.isEmpty())
        return a;
#ifdef Q_OS_UNIX
    const int fd = static_cast<int>(port->handle());
    pollfd p{fd, POLLIN, 0};
    const int64_t us = std::max<int64_t>(waitUs, 0);
    // ppoll takes nanoseconds, so waits below a millisecond keep their length: 1750000 us becomes
    // 1 s and 750000000 ns. A negative wait counts as 0, which looks once and returns.
    const timespec limit{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    const int ready = ::ppoll(&p, 1, &limit, nullptr);
    if (ready < 0) {
        // A signal that cuts the wait short is no hang-up: the arrival is empty, and the caller
        // may be back before waitUs has passed.
        if (errno != EINTR) {
            a.hungUp = true;
            a.detail = QString::fromLocal8Bit(std::strerror(errno));
        }
        return a;
    }
    if (ready == 0)
        return a;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        a.bytes = QByteArray(buffer, static_cast<qsizetype>(n));
        return a;
    }
    // A read of 0 bytes sets no errno, so 0 stands for end of file here and a stale value is not
    // reported.
    const int error = n < 0 ? errno : 0;
    // Woken with nothing to read after all: an empty arrival, unless poll also flagged a hang-up
    // or an error.
    if (n < 0 && (error == EAGAIN || error == EINTR) && !(p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return a;
    // Readable but nothing to read, or an error: the device has hung up.
    a.hungUp = true;
    a.detail = error != 0 && error != EAGAIN ? QString::fromLocal8Bit(std::strerror(error)) : QString();
    return a;
#else
    // Rounded up to whole milliseconds, so 1 us waits 1 ms and 1500 us waits 2 ms; rounding down
    // would turn short waits into none.
    const bool more = port->waitForReadyRead(static_cast<int>((waitUs + 999) / 1000));
    if (port->error() == QSerialPort::ResourceError) {
        a.hungUp = true;
        a.detail = port->errorString();
        // Cleared so that the next Wait does not report this same error again.
        port->clearError();
        return a;
    }
    if (more)
        a.bytes = port->readAll();
    return a;
#endif
}

// Counts from the constructor, so times compare only within one object.
int64_t SerialRtuWire::NowUs() { return clock.nsecsElapsed() / 1000; }

void SerialRtuWire::Pause(int64_t us)
{
    // A negative pause would become a huge one in the unsigned cast.
    if (us > 0)
        QThread::usleep(static_cast<unsigned long>(us));
}
