#include "RtuMaster.h"

#include "Module1.h"
#include "SerialRtuWire.h"

#include <algorithm>
#include <utility>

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
    case RtuOutcome::BadFrame: {
        const bool foreign = reply.verdict != ReplyVerdict::BadCrc && reply.verdict != ReplyVerdict::CutShort;
        const QString what = foreign ? QStringLiteral("a reply to another request") : QStringLiteral("a damaged reply");
        return (reply.frame.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, GetHEXString(reply.frame))) + tries;
    }
    case RtuOutcome::Exception: {
        static const char* names[] = {"", "illegal function", "illegal data address", "illegal data value",
                                      "server device failure"};
        const QString name = reply.exceptionCode >= 1 && reply.exceptionCode <= 4
                                 ? QString::fromLatin1(names[reply.exceptionCode])
                                 : QStringLiteral("code %1").arg(reply.exceptionCode);
        return QStringLiteral("Modbus exception %1 (%2)").arg(reply.exceptionCode).arg(name);
    }
    case RtuOutcome::LineFailure:
        if (reply.hungUp)
            return reply.detail.isEmpty() ? QStringLiteral("the device went away")
                                          : QStringLiteral("the device went away (%1)").arg(reply.detail);
        return QStringLiteral("the line failed: %1").arg(reply.detail);
    }
    return QString();
}

RtuMaster::RtuMaster() = default;
RtuMaster::~RtuMaster() = default;

SerialError RtuMaster::Open(const RtuLine& wanted)
{
    Close();
    auto serial = std::make_unique<SerialRtuWire>();
    const SerialError e = serial->Open(wanted.device);
    if (!e.ok()) {
        line = wanted;
        return e;
    }
    return Attach(std::move(serial), wanted);
}

SerialError RtuMaster::Attach(std::unique_ptr<RtuWire> given, const RtuLine& wanted)
{
    Close();
    wire = std::move(given);
    line = wanted;
    const SerialError e = Change(line.baud, line.parity, line.stopBits);
    if (!e.ok())
        Close();
    else
        wire->DropInput(); // bytes from before the open are nobody's reply
    return e;
}

SerialError RtuMaster::Change(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    if (!wire)
        return SerialError::Other(line.device, QStringLiteral("the port is not open"));
    const SerialError e = wire->Configure(baud, parity, stopBits);
    if (!e.ok())
        return e;
    line.baud = baud;
    line.parity = parity;
    line.stopBits = stopBits;
    return {};
}

void RtuMaster::Close()
{
    wire.reset();
    lastByteUs.reset();
    lateUntilUs.reset();
    surplus.clear();
}

bool RtuMaster::IsOpen() const { return wire != nullptr; }

LineShape RtuMaster::Shape() const { return ShapeOf(line.baud, line.parity, line.stopBits); }

void RtuMaster::Notice(const RtuFrameEvent& event)
{
    if (frameObserver && !event.bytes.isEmpty())
        frameObserver(event);
}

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

bool RtuMaster::PrepareLine(RtuReply& reply)
{
    QByteArray dropped = std::exchange(surplus, QByteArray());
    const int64_t silenceUs =
        std::max<int64_t>(FrameSilenceUs(Shape()), int64_t(std::max(line.turnaroundMs, 0)) * 1000);
    const int64_t startUs = wire->NowUs();
    // A line that never falls silent still gets the request, after at most a time-out more.
    const int64_t giveUpUs = std::max(startUs, lateUntilUs.value_or(startUs)) + int64_t(line.timeoutMs) * 1000;
    bool hungUp = false;
    while (true) {
        const int64_t nowUs = wire->NowUs();
        // Bytes seen here may be the first packet of a late reply: its next packet may follow the adapter's latency.
        const int64_t quietUs = dropped.isEmpty() ? silenceUs : silenceUs + kAdapterLatencyUs;
        int64_t quietUntilUs = lastByteUs ? *lastByteUs + quietUs : nowUs;
        if (lateUntilUs)
            quietUntilUs = std::max(quietUntilUs, *lateUntilUs);
        // What is waiting already is read even when the silence has passed.
        const int64_t waitUs = std::min(quietUntilUs, giveUpUs) - nowUs;
        const WireArrival a = wire->Wait(std::max<int64_t>(waitUs, 0));
        if (!a.bytes.isEmpty()) {
            dropped += a.bytes;
            lastByteUs = wire->NowUs();
        }
        if (a.hungUp) {
            hungUp = true;
            reply.detail = a.detail;
            break;
        }
        if (waitUs <= 0 && (a.bytes.isEmpty() || nowUs >= giveUpUs))
            break;
    }
    Notice({false, dropped, -1, true});
    lateUntilUs.reset();
    if (hungUp) {
        reply.outcome = RtuOutcome::LineFailure;
        reply.hungUp = true;
        return false;
    }
    wire->DropInput();
    return true;
}

QByteArray RtuMaster::Receive(const QByteArray& request, qsizetype fixedLength, RtuReply& reply)
{
    const LineShape shape = Shape();
    const qsizetype normal = fixedLength > 0 ? fixedLength : NormalReplyLength(request);
    const int64_t budgetUs = CharactersUs(request.size() + normal, shape) + int64_t(line.timeoutMs) * 1000;
    // Once a frame has begun, a silence (3.5 characters and the adapter's latency) ends it.
    const int64_t endOfFrameUs = FrameSilenceUs(shape) + kAdapterLatencyUs;
    const int64_t startUs = wire->NowUs();
    // Bytes read past the echo belong to the reply.
    QByteArray got = std::exchange(surplus, QByteArray());
    firstByteUs = got.isEmpty() ? -1 : wire->NowUs();
    while (true) {
        const std::optional<qsizetype> expected =
            fixedLength > 0 ? std::optional<qsizetype>(fixedLength) : ExpectedReplyLength(request, got);
        if (expected && got.size() >= *expected) {
            surplus = got.mid(*expected);
            return got.left(*expected);
        }
        const int64_t nowUs = wire->NowUs();
        int64_t waitUs = startUs + budgetUs - nowUs;
        if (!got.isEmpty() && lastByteUs)
            waitUs = std::min(waitUs, *lastByteUs + endOfFrameUs - nowUs);
        if (waitUs <= 0)
            return got;
        const WireArrival a = wire->Wait(waitUs);
        if (!a.bytes.isEmpty()) {
            lastByteUs = wire->NowUs();
            if (got.isEmpty())
                firstByteUs = *lastByteUs;
            got += a.bytes;
        }
        if (a.hungUp) {
            reply.hungUp = true;
            reply.detail = a.detail;
            return got;
        }
    }
}

RtuReply RtuMaster::Once(const QByteArray& request)
{
    RtuReply reply;
    if (!wire) {
        reply.outcome = RtuOutcome::LineFailure;
        reply.detail = QStringLiteral("the port is not open");
        return reply;
    }
    if (!PrepareLine(reply))
        return reply;
    const int writeMs = CeilMs(CharactersUs(request.size(), Shape())) + 500;
    if (!wire->Send(request, writeMs, reply.detail)) {
        reply.outcome = RtuOutcome::LineFailure;
        // A write refused because the device has just hung up is the device gone too.
        reply.hungUp = wire->Wait(0).hungUp;
        return reply;
    }
    sentUs = wire->NowUs();
    Notice({true, request, -1, false});
    const auto received = [this](const QByteArray& frame) {
        Notice({false, frame, firstByteUs < 0 ? -1 : firstByteUs - sentUs, false});
    };
    const auto lineGone = [&] {
        reply.outcome = RtuOutcome::LineFailure;
        return reply;
    };
    const auto nothingCame = [&] {
        // A reply may still be on its way: the next request waits it out.
        lateUntilUs = wire->NowUs() + int64_t(line.timeoutMs) * 1000;
        reply.outcome = RtuOutcome::NoReply;
        return reply;
    };
    if (line.echo) {
        const QByteArray echo = Receive(request, request.size(), reply);
        received(echo);
        if (reply.hungUp)
            return lineGone();
        if (echo != request) {
            reply.echoMissing = true;
            if (echo.isEmpty())
                return nothingCame();
            reply.outcome = RtuOutcome::BadFrame;
            reply.frame = echo;
            return reply;
        }
    }
    reply.frame = Receive(request, 0, reply);
    received(reply.frame);
    if (reply.hungUp)
        return lineGone();
    if (reply.frame.isEmpty())
        return nothingCame();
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
