#include "RtuMaster.h"

#include "Module1.h"
#include "DeviceLine.h"
#include "LineRtuWire.h"
#include "LineUrl.h"
#include "SerialRtuWire.h"

#include <algorithm>
#include <utility>

namespace {

// A USB serial adapter hands bytes over in packets, FTDI's every 16 ms by default:
// a frame that has begun is taken as ended only after the Modbus silence and
// this much more, so a reply split across two packets is not cut in two.
constexpr int64_t kAdapterLatencyUs = 20000;
int CeilMs(int64_t us) { return static_cast<int>((us + 999) / 1000); }

bool IsSingleWrite(const QByteArray& request)
{
    return request.size() > 1 && static_cast<uint8_t>(request[1]) == ModbusFunction::WriteSingle;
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
    // A device server or gateway: its network line, as the one line interface gives it.
    if (LooksLikeLineUrl(wanted.device)) {
        auto network = std::make_unique<LineRtuWire>(NewLineFor(wanted.device));
        const SerialError e = network->Open(wanted.device);
        if (!e.ok()) {
            line = wanted;
            return e;
        }
        return Attach(std::move(network), wanted);
    }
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
    if (line.echo)
        echoes = true;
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
    // Another adapter may be behind the port when it opens again.
    echoes.reset();
    echoTold = false;
}

bool RtuMaster::IsOpen() const { return wire != nullptr; }

LineShape RtuMaster::Shape() const { return ShapeOf(line.baud, line.parity, line.stopBits); }

void RtuMaster::Notice(const RtuFrameEvent& event)
{
    if (frameObserver && !event.bytes.isEmpty())
        frameObserver(event);
}

RtuReply RtuMaster::Transact(const QByteArray& requestWithoutCrc, RtuPatience patience)
{
    const QByteArray request = WithCRC(requestWithoutCrc);
    // A gateway answers for a silent station itself, after its own wait: its answer is awaited.
    if (wire && wire->AnswersForSilentStations())
        patience = RtuPatience::Full;
    RtuReply reply;
    for (int attempt = 0; attempt <= line.retries; ++attempt) {
        reply = Once(request, patience);
        reply.attempts = attempt + 1;
        if (reply.outcome != RtuOutcome::NoReply && reply.outcome != RtuOutcome::BadFrame)
            break;
        // A station of a sweep that stays silent is taken as absent; a damaged reply says someone is there.
        if (reply.outcome == RtuOutcome::NoReply && patience == RtuPatience::Sweep)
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

QByteArray RtuMaster::Receive(const QByteArray& request, RtuPatience patience, RtuReply& reply)
{
    const LineShape shape = Shape();
    const qsizetype normal = NormalReplyLength(request);
    // Once a frame has begun, a silence (3.5 characters and the adapter's latency) ends it.
    const int64_t endOfFrameUs = FrameSilenceUs(shape) + kAdapterLatencyUs;
    // By then a reply has begun, if the module answers at all.
    const int64_t beginByUs =
        writeUs +
        int64_t(FirstByteDeadlineMs(request.size(), shape, ReplyAllowanceMs(kModuleReplyDelayMs, wire->HandOverMs()))) *
            1000;
    const bool singleWrite = IsSingleWrite(request);
    QByteArray got;
    firstByteUs = replyFirstUs = -1;
    while (true) {
        const qsizetype beyond = BytesBeyondEcho(request, got);
        const bool echoed = beyond < got.size();
        const bool echoComing = MayBeEcho(request, got);
        // One copy of the request and nothing after it: the echo awaiting its
        // reply, or a single write's reply (on a line known not to echo, at once).
        const bool copyAlone = echoed && beyond == 0;
        if (copyAlone && singleWrite && echoes == false)
            return got;
        if (!echoComing && !copyAlone) {
            const QByteArray replyPart = got.right(beyond);
            const std::optional<qsizetype> expected = ExpectedReplyLength(request, replyPart);
            if (expected && replyPart.size() >= *expected) {
                const qsizetype end = got.size() - beyond + *expected;
                surplus = got.mid(end);
                return got.left(end);
            }
        }
        const int64_t nowUs = wire->NowUs();
        // The request, an echo when one comes, and the reply on the wire, and the time-out.
        int64_t untilUs = sentUs +
                          CharactersUs((echoed || echoComing ? request.size() : 0) + request.size() + normal, shape) +
                          int64_t(line.timeoutMs) * 1000;
        // Nothing yet, or an echo alone: a sweep gives the station up once its reply
        // should have begun. (Bytes that may be an echo still coming, or the start of
        // a reply, end at a silence instead.)
        if ((got.isEmpty() || copyAlone) && patience == RtuPatience::Sweep)
            untilUs = std::min(untilUs, beginByUs);
        // A single write's copy on a line not known to echo: the module's own copy,
        // its reply after the echo, would have begun by then.
        if (copyAlone && singleWrite && !echoes)
            untilUs = std::min(untilUs, beginByUs);
        // A frame being received ends at a silence; a whole echo waits for its reply.
        // Through a network, silence tells nothing: there the frame goes by its length.
        if (!got.isEmpty() && !copyAlone && lastByteUs && wire->FramesBySilence())
            untilUs = std::min(untilUs, *lastByteUs + endOfFrameUs);
        const int64_t waitUs = untilUs - nowUs;
        if (waitUs <= 0)
            return got;
        const WireArrival a = wire->Wait(waitUs);
        if (!a.bytes.isEmpty()) {
            lastByteUs = wire->NowUs();
            if (got.isEmpty())
                firstByteUs = *lastByteUs;
            got += a.bytes;
            if (replyFirstUs < 0 && ReplyBegun(request, got))
                replyFirstUs = *lastByteUs;
        }
        if (a.hungUp) {
            reply.hungUp = true;
            reply.detail = a.detail;
            return got;
        }
    }
}

void RtuMaster::LearnEcho(const QByteArray& request, const EchoedFrame& split)
{
    // A single write's copy taken for its reply says nothing: it may have been the echo.
    if (!split.echoed && IsSingleWrite(request) && split.reply == request)
        return;
    echoes = split.echoed;
    echoTold = true;
}

void RtuMaster::NoticeReceived(const QByteArray& request, const QByteArray& got, const EchoedFrame& split)
{
    const auto after = [this](int64_t us) { return us < 0 ? int64_t(-1) : us - sentUs; };
    if (!split.echoed) {
        Notice({false, got, after(firstByteUs), false});
        return;
    }
    Notice({false, got.left(request.size()), after(firstByteUs), false});
    Notice({false, got.mid(request.size()), after(replyFirstUs), false});
}

RtuReply RtuMaster::Once(const QByteArray& request, RtuPatience patience)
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
    writeUs = wire->NowUs();
    if (!wire->Send(request, writeMs, reply.detail)) {
        reply.outcome = RtuOutcome::LineFailure;
        // A write refused because the device has just hung up is the device gone too.
        reply.hungUp = wire->Wait(0).hungUp;
        return reply;
    }
    sentUs = wire->NowUs();
    Notice({true, request, -1, false});
    const QByteArray got = Receive(request, patience, reply);
    const EchoedFrame split = SplitEcho(request, got, echoes);
    NoticeReceived(request, got, split);
    if (reply.hungUp) {
        reply.outcome = RtuOutcome::LineFailure;
        return reply;
    }
    if (!split.reply || split.reply->isEmpty()) {
        // Nothing came, or the echo alone: a reply may still be on its way, and the
        // next request waits it out (a sweep's station, a short while).
        const int listenOutMs = patience == RtuPatience::Sweep ? kSweepListenOutMs : line.timeoutMs;
        lateUntilUs = wire->NowUs() + int64_t(listenOutMs) * 1000;
        reply.echoMissing = got.isEmpty() && EchoOnlyAssumed();
        reply.copyTakenForEcho = split.echoed && IsSingleWrite(request) && EchoOnlyAssumed();
        reply.outcome = RtuOutcome::NoReply;
        return reply;
    }
    reply.frame = *split.reply;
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
            IsSingleWrite(request) && reply.frame.left(4) == request.left(4) ? RtuOutcome::Ok : RtuOutcome::BadFrame;
        break;
    default: reply.outcome = RtuOutcome::BadFrame; break;
    }
    if (reply.outcome == RtuOutcome::BadFrame)
        reply.echoMissing = !split.echoed && EchoOnlyAssumed();
    else
        LearnEcho(request, split);
    return reply;
}
