#include "RtuMaster.h"

#include "DeviceLine.h"
#include "LineRtuWire.h"
#include "LineUrl.h"
#include "Module1.h"
#include "QtSerialLine.h"

#include <QEventLoop>

#include <algorithm>
#include <utility>

namespace {

// A USB serial adapter hands bytes over in packets, FTDI's every 16 ms by default:
// a frame that has begun is taken as ended only after the Modbus silence and
// this much more, so a reply split across two packets is not cut in two.
constexpr int64_t kAdapterLatencyUs = 20000;
int CeilMs(int64_t us) { return static_cast<int>((us + 999) / 1000); }
int RoundMs(int64_t us) { return static_cast<int>((us + 500) / 1000); }
// The longest wait a late reply may teach, as -t allows it.
constexpr int kLongestLearnedWaitMs = 60000;
// How long after a request its reply may still come, at least: older requests are forgotten.
constexpr int64_t kUnansweredHorizonUs = 3000 * 1000;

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
    case RequestOutcome::Accepted: return QStringLiteral("reply received");
    case RequestOutcome::NoReply:
        if (reply.lateMs > 0)
            return QStringLiteral("no reply in time%1 (a reply came %2 ms after its request, past the %3 ms wait)")
                .arg(tries)
                .arg(reply.lateMs)
                .arg(reply.waitMs);
        return QStringLiteral("no reply") + tries;
    case RequestOutcome::Dropped: {
        const bool foreign = reply.verdict != ReplyVerdict::BadCrc && reply.verdict != ReplyVerdict::CutShort;
        const QString what = foreign ? QStringLiteral("a reply to another request") : QStringLiteral("a damaged reply");
        return (reply.frame.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, GetHEXString(reply.frame))) + tries;
    }
    case RequestOutcome::Exception: {
        static const char* names[] = {"", "illegal function", "illegal data address", "illegal data value",
                                      "server device failure"};
        const QString name = reply.exceptionCode >= 1 && reply.exceptionCode <= 4
                                 ? QString::fromLatin1(names[reply.exceptionCode])
                                 : QStringLiteral("code %1").arg(reply.exceptionCode);
        return QStringLiteral("Modbus exception %1 (%2)").arg(reply.exceptionCode).arg(name);
    }
    case RequestOutcome::LineGone:
        if (reply.hungUp)
            return reply.detail.isEmpty() ? QStringLiteral("the device went away")
                                          : QStringLiteral("the device went away (%1)").arg(reply.detail);
        return QStringLiteral("the line failed: %1").arg(reply.detail);
    case RequestOutcome::Interrupted: return QStringLiteral("another request took the line");
    case RequestOutcome::PortClosed: return QStringLiteral("the port is closed");
    case RequestOutcome::SearchRunning: return QStringLiteral("a search holds the line");
    }
    return QString();
}

RtuMaster::RtuMaster() = default;

RtuMaster::~RtuMaster()
{
    // A transaction still waiting on the line ends here, unheard.
    Cancel();
    done = nullptr;
}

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
    auto serial = std::make_unique<LineRtuWire>(std::make_unique<QtSerialLine>());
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
    // A transaction waiting on the line ends with it: its caller hears the port closed.
    const bool abandoned = Cancel();
    std::function<void(const RtuReply&)> tell = abandoned ? std::exchange(done, nullptr) : nullptr;
    // What late replies taught of the module's delay stays for the run.
    wire.reset();
    lastByteUs.reset();
    lastOnWireUs.reset();
    unanswered.clear();
    lateUntilUs.reset();
    surplus.clear();
    // Another adapter may be behind the port when it opens again.
    echoes.reset();
    measured.Reset();
    echoTold = false;
    if (tell) {
        RtuReply closed;
        closed.outcome = RequestOutcome::PortClosed;
        tell(closed);
    }
}

bool RtuMaster::Cancel()
{
    if (!task.Valid())
        return false;
    if (wire)
        wire->Disarm();
    task = {};
    return true;
}

bool RtuMaster::IsOpen() const { return wire != nullptr; }

int64_t RtuMaster::SweepListenOutUs() const
{
    const int64_t flatUs = int64_t(kSweepListenOutMs) * 1000;
    // The station was given up by what this opening's replies showed: a reply
    // begun up to twice as late as the latest of them is heard by then.
    return measured.Measured() ? std::min(flatUs, measured.LongestUs()) : flatUs;
}

LineShape RtuMaster::Shape() const { return ShapeOf(line.baud, line.parity, line.stopBits); }

int RtuMaster::ReplyWaitMs() const
{
    int given = line.timeoutMs;
    if (given <= 0)
        given = wire && wire->AnswersForSilentStations()
                    ? kGatewayReplyWaitMs
                    : DefaultReplyWaitMs(Shape(), wire ? wire->HandOverMs()
                                                       : LowLatency::kWorstHandOverMs + kSchedulingMarginMs);
    return std::max(given, learnedWaitMs);
}

void RtuMaster::Notice(const RtuFrameEvent& event)
{
    if (frameObserver && !event.bytes.isEmpty())
        frameObserver(event);
}

void RtuMaster::Start(const QByteArray& requestWithoutCrc, RtuPatience patience,
                      std::function<void(const RtuReply&)> whenDone)
{
    Q_ASSERT_X(!task.Valid(), "RtuMaster::Start", "a transaction is running already");
    if (task.Valid()) {
        RtuReply refused;
        refused.outcome = RequestOutcome::Interrupted;
        whenDone(refused);
        return;
    }
    done = std::move(whenDone);
    task = Transaction(WithCRC(requestWithoutCrc), patience);
    task.Resume();
    Resumed();
}

RtuReply RtuMaster::Transact(const QByteArray& requestWithoutCrc, RtuPatience patience)
{
    std::optional<RtuReply> result;
    QEventLoop* waiting = nullptr;
    Start(requestWithoutCrc, patience, [&](const RtuReply& reply) {
        result = reply;
        if (waiting)
            waiting->quit();
    });
    if (!result) {
        QEventLoop loop;
        waiting = &loop;
        loop.exec();
    }
    return *result;
}

void RtuMaster::Resumed()
{
    if (!task.Done())
        return;
    const RtuReply reply = task.Take();
    task = {};
    // Taken out first: the caller may start the next transaction, or close, from here.
    if (const std::function<void(const RtuReply&)> tell = std::exchange(done, nullptr))
        tell(reply);
}

RtuWire::Wait RtuMaster::WaitOnLine(int64_t waitUs)
{
    return wire->Waiting(waitUs, [this] { Resumed(); });
}

EngineTask<RtuReply> RtuMaster::Transaction(QByteArray request, RtuPatience patience)
{
    // A gateway answers for a silent station itself, after its own wait: its answer is awaited.
    if (wire && wire->AnswersForSilentStations())
        patience = RtuPatience::Full;
    RtuReply reply;
    int lateMs = 0, lateWaitMs = 0;
    for (int attempt = 0; attempt <= line.retries; ++attempt) {
        longestWaitMs = std::max(longestWaitMs, ReplyWaitMs());
        reply = co_await Once(request, patience);
        reply.attempts = attempt + 1;
        if (reply.lateMs > lateMs) {
            lateMs = reply.lateMs;
            lateWaitMs = reply.waitMs;
        }
        // The module did the write: sending it again would do it twice (or reach a module that moved).
        if (reply.lateWriteDone)
            break;
        if (reply.outcome != RequestOutcome::NoReply && reply.outcome != RequestOutcome::Dropped)
            break;
        // A station of a sweep that stays silent is taken as absent; a damaged reply says someone is there.
        if (reply.outcome == RequestOutcome::NoReply && patience == RtuPatience::Sweep)
            break;
    }
    reply.lateMs = lateMs;
    reply.waitMs = lateWaitMs;
    co_return reply;
}

EngineTask<bool> RtuMaster::PrepareLine(RtuReply& reply)
{
    QByteArray dropped = std::exchange(surplus, QByteArray());
    int64_t droppedFirstUs = dropped.isEmpty() ? -1 : lastByteUs.value_or(-1);
    const int64_t silenceUs = FrameSilenceUs(Shape());
    const int64_t turnaroundUs = int64_t(std::max(line.turnaroundMs, 0)) * 1000;
    const int64_t startUs = wire->NowUs();
    // A line that never falls silent still gets the request, after at most a wait more.
    const int64_t giveUpUs = std::max(startUs, lateUntilUs.value_or(startUs)) + int64_t(ReplyWaitMs()) * 1000;
    bool hungUp = false;
    while (true) {
        const int64_t nowUs = wire->NowUs();
        int64_t quietUntilUs = nowUs;
        if (!dropped.isEmpty()) {
            // Bytes seen here may be the first packet of a late reply: its next packet may follow the adapter's
            // latency.
            quietUntilUs = *lastByteUs + std::max(silenceUs, turnaroundUs) + kAdapterLatencyUs;
        } else if (lastByteUs) {
            // The silence counts from the reply's last byte on the wire; a slow converter's turnaround from its
            // arrival.
            quietUntilUs = std::max(lastOnWireUs.value_or(*lastByteUs) + silenceUs, *lastByteUs + turnaroundUs);
        }
        if (lateUntilUs)
            quietUntilUs = std::max(quietUntilUs, *lateUntilUs);
        // What is waiting already is read even when the silence has passed.
        const int64_t waitUs = std::min(quietUntilUs, giveUpUs) - nowUs;
        const WireArrival a = co_await WaitOnLine(std::max<int64_t>(waitUs, 0));
        if (!a.bytes.isEmpty()) {
            lastByteUs = wire->NowUs();
            lastOnWireUs.reset();
            if (dropped.isEmpty())
                droppedFirstUs = *lastByteUs;
            dropped += a.bytes;
        }
        if (a.hungUp) {
            hungUp = true;
            reply.detail = a.detail;
            break;
        }
        if (waitUs <= 0 && (a.bytes.isEmpty() || nowUs >= giveUpUs))
            break;
    }
    if (!dropped.isEmpty()) {
        RtuFrameEvent e{false, dropped, -1, true};
        if (sentUs >= 0 && droppedFirstUs >= sentUs)
            e.afterRequestUs = droppedFirstUs - sentUs;
        Notice(e);
        // The reply an unanswered request was waiting for, most likely: it is no longer to come.
        if (const Unanswered* answered = EarliestFor(dropped))
            unanswered.erase(unanswered.begin() + (answered - unanswered.data()));
    }
    lateUntilUs.reset();
    if (hungUp) {
        reply.outcome = RequestOutcome::LineGone;
        reply.hungUp = true;
        co_return false;
    }
    wire->DropInput();
    co_return true;
}

EngineTask<QByteArray> RtuMaster::Receive(const QByteArray& request, RtuPatience patience, RtuReply& reply)
{
    const LineShape shape = Shape();
    const qsizetype normal = NormalReplyLength(request);
    // Once a frame has begun, a silence (3.5 characters and the adapter's latency) ends it.
    const int64_t endOfFrameUs = FrameSilenceUs(shape) + kAdapterLatencyUs;
    // By then a reply has begun, if the module answers at all.
    const int firstGuessMs = ReplyAllowanceMs(kModuleReplyDelayMs, wire->HandOverMs());
    AdapterFacts adapter;
    adapter.handOverMs = wire->HandOverMs();
    adapter.handOverTold = wire->HandOverTold();
    // In a sweep, once this opening's replies have shown how late they come, by
    // that (and that byte's own wire time), as the scan does; never later than the
    // first guess, which a module slower than it already missed.
    const bool byMeasure = patience == RtuPatience::Sweep && measured.Measured();
    const int64_t beginByUs =
        writeUs + int64_t(byMeasure ? std::min(FirstByteHandedOverMs(request.size(), shape,
                                                                     measured.AllowanceMs(adapter, firstGuessMs)),
                                               FirstByteDeadlineMs(request.size(), shape, firstGuessMs))
                                    : FirstByteDeadlineMs(request.size(), shape, firstGuessMs)) *
                      1000;
    const bool singleWrite = IsSingleWrite(request);
    const int64_t replyWaitUs = int64_t(ReplyWaitMs()) * 1000;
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
            co_return got;
        if (!echoComing && !copyAlone) {
            const QByteArray replyPart = got.right(beyond);
            const std::optional<qsizetype> expected = ExpectedReplyLength(request, replyPart);
            if (expected && replyPart.size() >= *expected) {
                const qsizetype end = got.size() - beyond + *expected;
                surplus = got.mid(end);
                // Behind an adapter the reply's last byte was on the wire a hand-over before it
                // arrived, yet never before the request, the module's silence and the reply
                // itself can have passed: the next request's silence counts from then.
                if (wire->FramesBySilence()) {
                    const int64_t handOverUs = int64_t(std::max(wire->HandOverMs() - kSchedulingMarginMs, 0)) * 1000;
                    const int64_t wireEndUs =
                        writeUs + CharactersUs(request.size() + *expected, shape) + FrameSilenceUs(shape);
                    lastOnWireUs = std::min(*lastByteUs, std::max(*lastByteUs - handOverUs, wireEndUs));
                }
                co_return got.left(end);
            }
        }
        const int64_t nowUs = wire->NowUs();
        // The request, an echo when one comes, and the reply on the wire, and the wait.
        int64_t untilUs = sentUs +
                          CharactersUs((echoed || echoComing ? request.size() : 0) + request.size() + normal, shape) +
                          replyWaitUs;
        // Nothing yet, or an echo alone: a sweep gives the station up once its reply
        // should have begun. (Bytes that may be an echo still coming, or the start of
        // a reply, end at a silence instead.)
        if ((got.isEmpty() || copyAlone) && patience == RtuPatience::Sweep)
            untilUs = std::min(untilUs, beginByUs);
        // A single write's copy on a line not known to echo: the module's own copy,
        // its reply after the echo, would have begun by then.
        if (copyAlone && singleWrite && !echoes)
            untilUs = std::min(untilUs, beginByUs);
        // A frame being received ends at a silence, even past the wait: a reply that
        // began in time is heard whole, not cut in two (its rest would meet the next
        // request). A line that never falls silent still ends it, after a wait more.
        // A whole echo waits for its reply. Through a network, silence tells
        // nothing: there the frame goes by its length.
        if (!got.isEmpty() && !copyAlone && lastByteUs && wire->FramesBySilence())
            untilUs = std::min(*lastByteUs + endOfFrameUs, untilUs + replyWaitUs);
        const int64_t waitUs = untilUs - nowUs;
        if (waitUs <= 0)
            co_return got;
        const WireArrival a = co_await WaitOnLine(waitUs);
        if (!a.bytes.isEmpty()) {
            lastByteUs = wire->NowUs();
            lastOnWireUs.reset();
            if (got.isEmpty())
                firstByteUs = *lastByteUs;
            got += a.bytes;
            if (replyFirstUs < 0 && ReplyBegun(request, got))
                replyFirstUs = *lastByteUs;
        }
        if (a.hungUp) {
            reply.hungUp = true;
            reply.detail = a.detail;
            co_return got;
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

void RtuMaster::NoticeReceived(const QByteArray& request, const QByteArray& got, const EchoedFrame& split,
                               int64_t earlierSentUs)
{
    const auto after = [this](int64_t us) { return us < 0 ? int64_t(-1) : us - sentUs; };
    const bool late = earlierSentUs >= 0;
    const auto replyEvent = [&](const QByteArray& bytes, int64_t firstUs) {
        RtuFrameEvent e{false, bytes, after(firstUs), late};
        e.late = late;
        if (late && earlierSentUs < sentUs && firstUs >= 0)
            e.afterEarlierUs = firstUs - earlierSentUs;
        return e;
    };
    if (!split.echoed) {
        Notice(replyEvent(got, firstByteUs));
        return;
    }
    Notice({false, got.left(request.size()), after(firstByteUs), false});
    Notice(replyEvent(got.mid(request.size()), replyFirstUs));
}

void RtuMaster::Late(int64_t firstUs, int64_t fromUs, RtuReply& reply)
{
    const int afterMs = RoundMs(firstUs - fromUs);
    const int waitMs = ReplyWaitMs();
    if (afterMs > reply.lateMs) {
        reply.lateMs = afterMs;
        reply.waitMs = waitMs;
    }
    const int wantedMs = std::min(kLongestLearnedWaitMs, (afterMs * 3 + 1) / 2);
    if (wantedMs <= waitMs)
        return;
    learnedWaitMs = wantedMs;
    longestWaitMs = std::max(longestWaitMs, learnedWaitMs);
    if (lateObserver)
        lateObserver({afterMs, waitMs, ReplyWaitMs()});
}

bool RtuMaster::CouldAnswer(const Unanswered& earlier, const QByteArray& frame) const
{
    const QByteArray& asked = earlier.request;
    if (frame.isEmpty() || asked.size() < 2 || frame[0] != asked[0])
        return false;
    if (frame.size() < 2)
        return true;
    if ((static_cast<uint8_t>(frame[1]) & 0x7F) != static_cast<uint8_t>(asked[1]))
        return false;
    const std::optional<qsizetype> length = ExpectedReplyLength(asked, frame);
    if (!length || frame.size() < *length)
        return true; // not whole yet: it may be
    const QByteArray whole = frame.left(*length);
    const ReplyCheck check = CheckReply(asked, whole);
    return check.verdict == ReplyVerdict::Ok || check.verdict == ReplyVerdict::Exception ||
           (IsSingleWrite(asked) && whole.left(4) == asked.left(4));
}

const RtuMaster::Unanswered* RtuMaster::EarliestFor(const QByteArray& frame) const
{
    for (const Unanswered& u : unanswered)
        if (CouldAnswer(u, frame))
            return &u;
    return nullptr;
}

void RtuMaster::ForgetOldUnanswered()
{
    const int64_t horizonUs = std::max(kUnansweredHorizonUs, int64_t(3) * LongestWaitMs() * 1000);
    const int64_t nowUs = wire->NowUs();
    unanswered.erase(std::remove_if(unanswered.begin(), unanswered.end(),
                                    [&](const Unanswered& u) { return nowUs - u.sentUs > horizonUs; }),
                     unanswered.end());
}

EngineTask<bool> RtuMaster::ListenOut(const QByteArray& request, bool knownLate, RtuReply& reply)
{
    QByteArray heard;
    int64_t firstUs = -1;
    int64_t quietFromUs = wire->NowUs();
    int64_t earlierSentUs = -1;
    bool hungUp = false;
    while (true) {
        const int64_t waitUs = quietFromUs + int64_t(LongestWaitMs()) * 1000 - wire->NowUs();
        if (waitUs <= 0)
            break;
        const WireArrival a = co_await WaitOnLine(waitUs);
        if (!a.bytes.isEmpty()) {
            quietFromUs = wire->NowUs();
            lastByteUs = quietFromUs;
            lastOnWireUs.reset();
            if (heard.isEmpty()) {
                firstUs = quietFromUs;
                // It answers this request, or the earliest one still unanswered that it fits.
                const Unanswered* earlier = EarliestFor(a.bytes);
                earlierSentUs = earlier ? earlier->sentUs : sentUs;
                if (!knownLate)
                    Late(firstUs, earlierSentUs, reply);
            }
            heard += a.bytes;
        }
        if (a.hungUp) {
            hungUp = true;
            reply.detail = a.detail;
            break;
        }
    }
    if (!heard.isEmpty()) {
        RtuFrameEvent e{false, heard, firstUs - sentUs, true};
        e.late = !knownLate;
        if (e.late && earlierSentUs < sentUs)
            e.afterEarlierUs = firstUs - earlierSentUs;
        Notice(e);
        // A single write's own reply, to the letter (after an echo on a line that gives one): the write was done.
        const QByteArray own = heard.startsWith(request) && echoes == true ? heard.mid(request.size()) : heard;
        if (!knownLate && IsSingleWrite(request) && own.left(request.size()) == request)
            reply.lateWriteDone = true;
    }
    if (hungUp) {
        reply.outcome = RequestOutcome::LineGone;
        reply.hungUp = true;
        co_return false;
    }
    // Every request before has had the longest wait and more to be answered.
    if (heard.isEmpty() && !knownLate)
        unanswered.push_back({request, sentUs});
    else
        unanswered.clear();
    co_return true;
}

EngineTask<std::optional<int64_t>> RtuMaster::AnswersAnEarlierRequest(const QByteArray& request,
                                                                      const QByteArray& frame, int64_t firstUs,
                                                                      QByteArray& after)
{
    ForgetOldUnanswered();
    const Unanswered* earlier = EarliestFor(frame);
    if (!earlier || firstUs < 0)
        co_return std::nullopt;
    const int64_t earlierSentUs = earlier->sentUs;
    // Were the frame the earlier request's reply, this one's would follow it by as
    // much as this request followed that one: listen that long, and a little more.
    const LineShape shape = Shape();
    const int64_t lagUs = sentUs - earlierSentUs;
    const int64_t slackUs = CharactersUs(NormalReplyLength(request), shape) + FrameSilenceUs(shape) +
                            int64_t(wire->HandOverMs()) * 1000 +
                            std::max<int64_t>(10000, (firstUs - earlierSentUs) / 10);
    const int64_t untilUs = firstUs + lagUs + slackUs;
    after = std::exchange(surplus, QByteArray());
    while (after.isEmpty()) {
        const int64_t waitUs = untilUs - wire->NowUs();
        if (waitUs <= 0)
            break;
        const WireArrival a = co_await WaitOnLine(waitUs);
        if (!a.bytes.isEmpty()) {
            lastByteUs = wire->NowUs();
            lastOnWireUs.reset();
            after += a.bytes;
        }
        if (a.hungUp)
            break;
    }
    if (after.isEmpty())
        co_return std::nullopt;
    co_return earlierSentUs;
}

EngineTask<RtuReply> RtuMaster::Once(const QByteArray& request, RtuPatience patience)
{
    RtuReply reply;
    if (!wire) {
        reply.outcome = RequestOutcome::LineGone;
        reply.detail = QStringLiteral("the port is not open");
        co_return reply;
    }
    const bool prepared = co_await PrepareLine(reply);
    if (!prepared)
        co_return reply;
    const int writeMs = CeilMs(CharactersUs(request.size(), Shape())) + 500;
    writeUs = wire->NowUs();
    if (!wire->Send(request, writeMs, reply.detail)) {
        reply.outcome = RequestOutcome::LineGone;
        // A write refused because the device has just hung up is the device gone too.
        const WireArrival gone = co_await WaitOnLine(0);
        reply.hungUp = gone.hungUp;
        co_return reply;
    }
    sentUs = wire->NowUs();
    Notice({true, request, -1, false});
    const QByteArray got = co_await Receive(request, patience, reply);
    const EchoedFrame split = SplitEcho(request, got, echoes);
    if (reply.hungUp) {
        NoticeReceived(request, got, split);
        reply.outcome = RequestOutcome::LineGone;
        co_return reply;
    }
    if (!split.reply || split.reply->isEmpty()) {
        NoticeReceived(request, got, split);
        reply.echoMissing = got.isEmpty() && EchoOnlyAssumed();
        reply.copyTakenForEcho = split.echoed && IsSingleWrite(request) && EchoOnlyAssumed();
        reply.outcome = RequestOutcome::NoReply;
        // Nothing came, or the echo alone: a reply may still be on its way. One
        // station of several: the next request waits a short while. The one module:
        // the line is listened out now, and a reply heard then is late.
        if (patience == RtuPatience::Sweep) {
            lateUntilUs = wire->NowUs() + SweepListenOutUs();
            unanswered.push_back({request, sentUs});
            co_return reply;
        }
        co_await ListenOut(request, false, reply);
        co_return reply;
    }
    reply.frame = *split.reply;
    const ReplyCheck check = CheckReply(request, reply.frame);
    reply.verdict = check.verdict;
    switch (check.verdict) {
    case ReplyVerdict::Ok: reply.outcome = RequestOutcome::Accepted; break;
    case ReplyVerdict::Exception:
        reply.outcome = RequestOutcome::Exception;
        reply.exceptionCode = check.exceptionCode;
        break;
    case ReplyVerdict::WrongEcho:
        // A single write's intact reply naming its register with another value says
        // the module holds another value than was sent: an answer (the caller tells it
        // as a read-back difference, verdict WrongEcho), not a damaged reply to send again.
        reply.outcome = IsSingleWrite(request) && reply.frame.left(4) == request.left(4) ? RequestOutcome::Accepted
                                                                                         : RequestOutcome::Dropped;
        break;
    default: reply.outcome = RequestOutcome::Dropped; break;
    }
    if (reply.outcome == RequestOutcome::Dropped) {
        reply.echoMissing = !split.echoed && EchoOnlyAssumed();
        // Another request's answer, to one still unanswered: its late reply. The
        // wait grows, and this request's own reply may still come: the line is
        // listened out before anything more is sent.
        const int64_t firstUs = split.echoed ? replyFirstUs : firstByteUs;
        const Unanswered* earlier = reply.verdict != ReplyVerdict::BadCrc && reply.verdict != ReplyVerdict::CutShort
                                        ? EarliestFor(reply.frame)
                                        : nullptr;
        if (!earlier || firstUs < 0) {
            NoticeReceived(request, got, split);
            co_return reply;
        }
        const int64_t earlierSentUs = earlier->sentUs;
        NoticeReceived(request, got, split, earlierSentUs);
        Late(firstUs, earlierSentUs, reply);
        co_await ListenOut(request, true, reply);
        co_return reply;
    }
    // An answer that an earlier, unanswered request may have asked for is taken
    // only when nothing follows it as that request's late reply would be followed.
    const int64_t firstUs = split.echoed ? replyFirstUs : firstByteUs;
    QByteArray after;
    const std::optional<int64_t> earlierSentUs = co_await AnswersAnEarlierRequest(request, reply.frame, firstUs, after);
    if (earlierSentUs) {
        NoticeReceived(request, got, split, *earlierSentUs);
        Notice({false, after, lastByteUs ? *lastByteUs - sentUs : -1, true});
        Late(firstUs, *earlierSentUs, reply);
        reply.lateWriteDone = IsSingleWrite(request) && reply.frame == request;
        reply.outcome = RequestOutcome::NoReply;
        reply.frame.clear();
        const bool listened = co_await ListenOut(request, true, reply);
        if (!listened)
            co_return reply;
        reply.outcome = RequestOutcome::NoReply;
        co_return reply;
    }
    NoticeReceived(request, got, split);
    unanswered.clear();
    LearnEcho(request, split);
    // A reply that answers this request and no other: how late it came teaches the sweep's wait.
    if (firstUs >= 0)
        measured.Observe(HandOverEstimate::LateUs(writeUs, firstUs, request.size(), Shape()));
    co_return reply;
}
