#include "RtuMaster.h"

#include "DeviceLock.h"
#include "Module1.h"

#include <QThread>
#include <cmath>
#include <utility>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace {

// A USB serial adapter hands bytes over in packets, FTDI's every 16 ms by default:
// a frame that has begun is taken as ended only after the Modbus silence and
// this much more, so a reply split across two packets is not cut in two.
constexpr int64_t kAdapterLatencyUs = 20000;
// The longest reply of this protocol, for the time-out of a function the layer does not frame.
constexpr qsizetype kLongestReply = 256;

int CeilMs(int64_t us) { return static_cast<int>((us + 999) / 1000); }

// The length of a whole reply that is no exception.
qsizetype NormalReplyLength(const QByteArray& request)
{
    if (request.size() < 6)
        return kLongestReply;
    switch (static_cast<uint8_t>(request[1])) {
    case ModbusFunction::ReadHolding:
        return ReadReplyLength(
            static_cast<uint16_t>(static_cast<uint8_t>(request[4]) << 8 | static_cast<uint8_t>(request[5])));
    case ModbusFunction::WriteSingle:
    case ModbusFunction::WriteMultiple: return kFixedFrameLength;
    default: return kLongestReply;
    }
}

} // namespace

QList<uint16_t> RtuReply::Registers() const { return ReplyRegisters(frame); }

int64_t CharactersUs(qsizetype n, int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    return CharactersUs(n, ShapeOf(baud, parity, stopBits));
}

int64_t InterFrameSilenceUs(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    return FrameSilenceUs(ShapeOf(baud, parity, stopBits));
}

QString RtuOutcomeText(const RtuReply& reply)
{
    const QString tries = reply.attempts > 1 ? QStringLiteral(" after %1 tries").arg(reply.attempts) : QString();
    switch (reply.outcome) {
    case RtuOutcome::Ok: return QStringLiteral("reply received");
    case RtuOutcome::NoReply: return QStringLiteral("no reply") + tries;
    case RtuOutcome::BadFrame:
        return (reply.frame.isEmpty() ? QStringLiteral("a damaged reply")
                                      : QStringLiteral("a damaged reply (%1)").arg(GetHEXString(reply.frame))) +
               tries;
    case RtuOutcome::Exception: {
        static const char* names[] = {"", "illegal function", "illegal data address", "illegal data value",
                                      "server device failure"};
        const QString name = reply.exceptionCode >= 1 && reply.exceptionCode <= 4
                                 ? QString::fromLatin1(names[reply.exceptionCode])
                                 : QStringLiteral("code %1").arg(reply.exceptionCode);
        return QStringLiteral("Modbus exception %1 (%2)").arg(reply.exceptionCode).arg(name);
    }
    case RtuOutcome::LineFailure: return QStringLiteral("the line failed: %1").arg(reply.detail);
    }
    return QString();
}

RtuMaster::RtuMaster() = default;
RtuMaster::~RtuMaster() = default;

SerialError RtuMaster::Open(const RtuLine& wanted)
{
    Close();
    line = wanted;
    port = std::make_unique<QSerialPort>();
    port->setPortName(DeviceToOpen(line.device)); // Qt's lock file names the device, not a link to it
    if (!port->open(QIODevice::ReadWrite)) {
        SerialError e = DiagnoseOpenFailure(line.device, port->error(), port->errorString());
        port.reset();
        return e;
    }
    // Another program's flock on the device (whatever name it opened) means busy.
    if (const int busy = LockOpenDevice(static_cast<int>(port->handle())); busy != 0) {
        port.reset();
        return DiagnoseOpenErrno(line.device, busy);
    }
    const SerialError e = Change(line.baud, line.parity, line.stopBits);
    if (!e.ok())
        Close();
    else
        port->clear(QSerialPort::Input); // bytes from before the open are nobody's reply
    return e;
}

SerialError RtuMaster::Change(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    if (!port)
        return {SerialErrorKind::Other, line.device, QStringLiteral("the port is not open"), {}, {}};
    const auto refused = [&](const QString& what) {
        return SerialError{SerialErrorKind::SettingsRefused,
                           line.device,
                           QStringLiteral("%1: %2").arg(what, port->errorString()),
                           {},
                           {}};
    };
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
    line.baud = baud;
    line.parity = parity;
    line.stopBits = stopBits;
    return {};
}

void RtuMaster::Close()
{
    if (port)
        port->close();
    port.reset();
}

bool RtuMaster::IsOpen() const { return port && port->isOpen(); }

RtuReply RtuMaster::Transact(const QByteArray& requestWithoutCrc)
{
    const QByteArray request = WithCRC(requestWithoutCrc);
    RtuReply reply;
    for (int attempt = 0; attempt <= line.retries; ++attempt) {
        reply = Once(request);
        reply.attempts = attempt + 1;
        if (reply.outcome != RtuOutcome::NoReply && reply.outcome != RtuOutcome::BadFrame)
            break;
    }
    return reply;
}

void RtuMaster::KeepSilenceBeforeSending()
{
    if (!sinceLastByte.isValid())
        return;
    const int64_t silenceUs = std::max<int64_t>(InterFrameSilenceUs(line.baud, line.parity, line.stopBits),
                                                int64_t(line.turnaroundMs) * 1000);
    const int64_t leftUs = silenceUs - sinceLastByte.nsecsElapsed() / 1000;
    if (leftUs > 0)
        QThread::usleep(static_cast<unsigned long>(leftUs));
}

bool RtuMaster::Send(const QByteArray& request, QString& detail)
{
    KeepSilenceBeforeSending();
    port->clear(QSerialPort::Input); // a late reply to an earlier request is not this one's
    surplus.clear();
    const int writeMs = CeilMs(CharactersUs(request.size(), line.baud, line.parity, line.stopBits)) + 500;
    if (port->write(request) != request.size() || !port->waitForBytesWritten(writeMs)) {
        detail = port->errorString();
        return false;
    }
    sinceRequestSent.start();
    if (frameObserver)
        frameObserver({true, request, -1});
    return true;
}

QByteArray RtuMaster::Receive(const QByteArray& request, qsizetype fixedLength, bool& lineFailed)
{
    const qsizetype normal = NormalReplyLength(request);
    const int64_t budgetUs =
        CharactersUs(request.size() + normal, line.baud, line.parity, line.stopBits) + int64_t(line.timeoutMs) * 1000;
    const int silenceMs = CeilMs(InterFrameSilenceUs(line.baud, line.parity, line.stopBits) + kAdapterLatencyUs);
    QElapsedTimer clock;
    clock.start();
    // Bytes read past the echo belong to the reply.
    QByteArray got = std::exchange(surplus, QByteArray());
    while (true) {
        const std::optional<qsizetype> expected =
            fixedLength > 0 ? std::optional<qsizetype>(fixedLength) : ExpectedReplyLength(request, got);
        if (expected && got.size() >= *expected) {
            surplus = got.mid(*expected);
            return got.left(*expected);
        }
        const int leftMs = CeilMs(budgetUs - clock.nsecsElapsed() / 1000);
        if (leftMs <= 0)
            return got;
        // Once a frame has begun, a silence (3.5 characters and the adapter's latency) ends it.
        const bool more = port->waitForReadyRead(got.isEmpty() ? leftMs : std::min(leftMs, silenceMs));
        if (port->error() == QSerialPort::ResourceError) {
            lineFailed = true;
            return got;
        }
        if (!more && !got.isEmpty())
            return got;
        const QByteArray chunk = port->readAll();
        if (!chunk.isEmpty()) {
            if (got.isEmpty() && sinceRequestSent.isValid())
                firstByteUs = sinceRequestSent.nsecsElapsed() / 1000;
            got += chunk;
            sinceLastByte.start();
        }
    }
}

RtuReply RtuMaster::Once(const QByteArray& request)
{
    RtuReply reply;
    if (!port) {
        reply.outcome = RtuOutcome::LineFailure;
        reply.detail = QStringLiteral("the port is not open");
        return reply;
    }
    if (!Send(request, reply.detail)) {
        reply.outcome = RtuOutcome::LineFailure;
        return reply;
    }
    bool lineFailed = false;
    const auto observed = [this](const QByteArray& frame) {
        if (frameObserver && !frame.isEmpty())
            frameObserver({false, frame, firstByteUs});
        firstByteUs = -1;
    };
    if (line.echo) {
        firstByteUs = -1;
        const QByteArray echo = Receive(request, request.size(), lineFailed);
        observed(echo);
        if (!lineFailed && echo != request) {
            reply.outcome = echo.isEmpty() ? RtuOutcome::NoReply : RtuOutcome::BadFrame;
            reply.frame = echo;
            reply.echoMissing = true;
            return reply;
        }
    }
    if (!lineFailed) {
        firstByteUs = -1;
        reply.frame = Receive(request, 0, lineFailed);
        observed(reply.frame);
    }
    if (lineFailed) {
        reply.outcome = RtuOutcome::LineFailure;
        reply.detail = port->errorString();
        port->clearError();
        return reply;
    }
    if (reply.frame.isEmpty()) {
        reply.outcome = RtuOutcome::NoReply;
        return reply;
    }
    const ReplyCheck check = CheckReply(request, reply.frame);
    reply.verdict = check.verdict;
    switch (check.verdict) {
    case ReplyVerdict::Ok: reply.outcome = RtuOutcome::Ok; break;
    case ReplyVerdict::Exception:
        reply.outcome = RtuOutcome::Exception;
        reply.exceptionCode = check.exceptionCode;
        break;
    case ReplyVerdict::WrongEcho:
        // A single write's intact reply naming its register with another value says
        // the module holds another value than was sent: an answer (the caller tells it
        // as a read-back difference, verdict WrongEcho), not a damaged reply to send again.
        reply.outcome =
            static_cast<uint8_t>(request[1]) == ModbusFunction::WriteSingle && reply.frame.left(4) == request.left(4)
                ? RtuOutcome::Ok
                : RtuOutcome::BadFrame;
        break;
    default: reply.outcome = RtuOutcome::BadFrame; break;
    }
    return reply;
}
