#include "LineScanner.h"

#include "QtSerialLine.h"
#include "ReadReply.h"
#include "RegisterMap.h"

#include <utility>

namespace {
constexpr uint16_t kProbeFirst = 0x0000;
constexpr uint16_t kProbeCount = 5; // model, station, reserved, baud code, reserved
constexpr int kRequestBytes = 8;
// A line that keeps talking is noise; what is kept of it is bounded.
constexpr qsizetype kHeardLimit = 512;
} // namespace

QString StopBitsText(int stopCode)
{
    switch (stopCode) {
    case 0: return QStringLiteral("1");
    case 1: return QStringLiteral("1.5");
    case 2: return QStringLiteral("2");
    default: return QStringLiteral("?");
    }
}

ScanParity ModuleParity(const FoundModule& module)
{
    if (module.parityCode >= 0 && module.parityCode <= 2)
        return static_cast<ScanParity>(module.parityCode);
    return module.setting.parity;
}

QString ModuleParityText(const FoundModule& module)
{
    if (module.parityCode < 0)
        return QString();
    if (module.parityCode > 2)
        return QStringLiteral("unknown code %1").arg(module.parityCode);
    return ScanPlan::ParityName(ModuleParity(module));
}

int ModuleRate(const FoundModule& module) { return ScanPlan::ModuleRateOfCode(module.baudCode); }

bool RegistersDiffer(const FoundModule& module)
{
    const int rate = ModuleRate(module);
    const bool rateDiffers = rate > 0 && rate != module.setting.rate;
    const bool parityDiffers = module.parityCode >= 0 && ModuleParity(module) != module.setting.parity;
    const bool stopDiffers = module.stopCode >= 0 && (module.stopCode == 0 ? 1 : 2) != module.setting.stopBits;
    return rateDiffers || parityDiffers || stopDiffers;
}

LineScanner::LineScanner(ScanTarget t, std::unique_ptr<ILine> l, std::unique_ptr<ITimer> tm, LinePlan p,
                         std::function<uint32_t()> n, QObject* parent)
    : QObject(parent), target(std::move(t)), line(std::move(l)), timer(std::move(tm)), plan(std::move(p)),
      now(std::move(n))
{
    if (plan.handOver)
        handOver = plan.handOver;
    planned = static_cast<int>(plan.settings.size() * plan.stations.size());
    connect(line.get(), &ILine::BytesArrived, this, &LineScanner::OnBytes);
    connect(timer.get(), &ITimer::Timer, this, &LineScanner::OnDeadline);
    connect(line.get(), &ILine::Vanished, this, &LineScanner::OnVanished);
}

LineScanner::~LineScanner()
{
    timer->stop();
    line->Close();
}

void LineScanner::Start()
{
    pending = plan.settings;
    const SerialError error = line->Open(target.device);
    if (!error.ok()) {
        emit LineFailed(target, error);
        emit AttemptsDone(PlannedAttempts());
        Finish();
        return;
    }
    // A line whose settings are its server's (a device server in raw mode, a
    // Modbus TCP gateway) answers at whatever setting is tried: only the stations
    // are tried, at the first setting, and the module's own registers tell its line.
    if (!line->Adapter().setsLine && pending.size() > 1) {
        const int dropped = static_cast<int>((pending.size() - 1) * plan.stations.size());
        pending = {pending.first()};
        emit LineSettingsFixed(target);
        emit AttemptsDone(dropped);
    }
    NextSetting();
}

void LineScanner::Cancel()
{
    cancelled = true;
    phase = Phase::Idle;
    timer->stop();
    line->Close();
}

void LineScanner::NextSetting()
{
    if (cancelled)
        return;
    while (!pending.isEmpty()) {
        if (tried)
            previous = setting;
        setting = pending.takeFirst();
        tried = true;
        if (line->Configure(ScanPlan::SettingsOf(setting))) {
            stationIndex = 0;
            Probe();
            return;
        }
        emit AttemptsDone(static_cast<int>(plan.stations.size()));
    }
    Finish();
}

void LineScanner::Probe()
{
    station = static_cast<uint8_t>(plan.stations[stationIndex]);
    emit AttemptStarted(target, setting, station);
    if (cancelled)
        return;
    Send(Phase::Probe, station, kProbeFirst, kProbeCount, ProbeDeadlineMs());
}

// The module's delay and the adapter's hand-over: a reply handed over that late is
// still this try's, never noise at the next one.
// Once measured, the wire time, the measured lateness and the margin are summed
// in microseconds and rounded up once.
int LineScanner::ProbeDeadlineMs() const
{
    const AdapterFacts facts = line->Adapter();
    const bool measured = facts.framesBySilence && handOver->Measured() && !retried.contains(setting);
    const int told = facts.handOverTold ? facts.handOverMs : 0;
    if (!measured || handOver->LongestUs() + 1000 * kSchedulingMarginMs < 1000 * told)
        return ScanPlan::FirstByteHandedOverMs(kRequestBytes, setting, Allowance(Phase::Probe));
    const LineShape shape = ScanPlan::ShapeOf(setting);
    const int64_t us = CharactersUs(kRequestBytes, shape) + FrameSilenceUs(shape) + CharactersUs(1, shape) +
                       handOver->LongestUs() + 1000 * (kSchedulingMarginMs + plan.allowanceMs.value_or(0));
    return static_cast<int>((us + 999) / 1000);
}

// Once a reply of this line is measured, a probe allows what was measured (the
// module's delay is in it) on top of a delay given; until then, and for the
// reads that confirm a find, the given or first-guess delay and the adapter's
// told or worst hand-over.
int LineScanner::Allowance(Phase of) const
{
    const AdapterFacts facts = line->Adapter();
    const int factor = retried.contains(setting) ? 2 : 1;
    if (of == Phase::Probe && facts.framesBySilence && handOver->Measured())
        return plan.allowanceMs.value_or(0) + handOver->AllowanceMs(facts, facts.handOverMs) * factor;
    const int delay = of == Phase::Probe ? plan.allowanceMs.value_or(kFirstGuessDelayMs) : plan.followUpAllowanceMs;
    return ScanPlan::AllowanceMs(delay, facts.handOverMs * factor);
}

QByteArray LineScanner::Answer() const
{
    const qsizetype echoed = std::min(heard.size(), request.size());
    return heard.first(echoed) == request.first(echoed) ? heard.sliced(echoed) : heard;
}

bool LineScanner::DamagedReply() const
{
    const QByteArray answer = Answer();
    return answer.size() >= ReadReply::ReplyLength(expectedCount) &&
           static_cast<uint8_t>(answer[1]) == ReadReply::kReadHolding &&
           static_cast<uint8_t>(answer[2]) == 2 * expectedCount;
}

// A reply begins with the station, 03 and twice the count; the scan's requests
// give their first register's high byte third, so three bytes of the request
// can no longer be the reply's start.
bool LineScanner::CertainlyEcho() const
{
    if (heard.size() < 3 || heard.size() > request.size() || heard != request.first(heard.size()))
        return false;
    return static_cast<uint8_t>(heard[2]) != 2 * expectedCount;
}

// An adapter that hands the echo over a byte or two at a time (a slow rate
// behind a USB latency timer) makes its first pieces look like the reply's start,
// which put the deadline off. Once they are plainly the echo, the reply is given
// the deadline from the write; where the echo itself came later than that
// deadline's hand-over allowed, the reply may be as late: the rest of the
// request, the frame end, the reply's first character and the module's delay
// after this piece.
void LineScanner::KeepFirstByteDeadline(int64_t atUs)
{
    std::optional<int64_t> elapsedUs;
    if (atUs > 0 && sentAtUs > 0)
        elapsedUs = atUs - sentAtUs;
    else if (now)
        elapsedUs = int64_t(now() - sentAt) * 1000;
    if (!elapsedUs)
        return; // no clock: the longer deadline stays
    const LineShape shape = ScanPlan::ShapeOf(setting);
    const int delayMs =
        phase == Phase::Probe ? plan.allowanceMs.value_or(kFirstGuessDelayMs) : plan.followUpAllowanceMs;
    const int64_t asLateAsTheEchoUs = CharactersUs(request.size() - heard.size(), shape) + FrameSilenceUs(shape) +
                                      CharactersUs(1, shape) + 1000 * int64_t(delayMs);
    const int64_t leftUs = std::max<int64_t>(1000 * int64_t(firstByteDeadlineMs) - *elapsedUs, asLateAsTheEchoUs);
    timer->setInterval(static_cast<int>((leftUs + 999) / 1000));
    timer->start();
}

void LineScanner::Send(Phase next, uint8_t to, uint16_t first, uint16_t count, int deadlineMs)
{
    if (cancelled)
        return;
    phase = next;
    expectedCount = count;
    firstByteDeadlineMs = deadlineMs;
    heard.clear();
    lateUs.reset();
    firstPieceAtUs.reset();
    request = ReadReply::Request(to, first, count);
    line->Discard();
    // The deadline runs before the write, so that a reply however quick finds it set.
    timer->setInterval(deadlineMs);
    timer->start();
    if (now)
        sentAt = now();
    sentAtUs = LineClockUs();
    line->Write(request);
}

void LineScanner::OnBytes(const QByteArray& bytes, int64_t atUs)
{
    if (phase == Phase::Idle)
        return;
    const qsizetype before = heard.size();
    heard.append(bytes.first(std::min(bytes.size(), kHeardLimit - heard.size())));
    // The line's own stamp where it gives one (a serial port), else the tick.
    if (before == 0 && !heard.isEmpty() && (atUs > 0 || now))
        firstPieceAtUs = atUs > 0 && sentAtUs > 0 ? atUs - sentAtUs : (int64_t(now() - sentAt) + 1) * 1000;
    if (const auto registers = ReadReply::Find(heard, station, expectedCount)) {
        timer->stop();
        // The reply's first byte came with the first piece unless an echo of the
        // request came before it: then how late it was handed over is measured.
        if (firstPieceAtUs && Answer().size() == heard.size())
            lateUs = HandOverEstimate::LateUs(0, *firstPieceAtUs, request.size(), ScanPlan::ShapeOf(setting));
        NoteLateness();
        if (phase == Phase::Probe && now)
            candidate.replyMs = static_cast<int>(now() - sentAt);
        OnReply(*registers);
        return;
    }
    // The echo of the request says nothing yet: the first-byte deadline stands.
    if (CertainlyEcho()) {
        KeepFirstByteDeadline(atUs);
        return;
    }
    const QByteArray answer = Answer();
    if (answer.isEmpty() && heard.size() >= request.size())
        return;
    // Fewer bytes that begin as the request does may be its echo or the reply's
    // start (a reply to station 0 may begin 00 03, as the request does, and at a
    // slow rate an adapter hands over two bytes at a time): they count as reply.
    const qsizetype replyBytes = answer.isEmpty() ? heard.size() : answer.size();
    // More is on its way, or this was noise: give the rest of the reply its time on
    // the wire and in the adapter, then a frame gap. Once a whole reply's worth has
    // come without one, more bytes no longer put the deadline off, so a line that
    // never stops talking cannot hold the scan.
    const int length = ReadReply::ReplyLength(expectedCount);
    if (before - (heard.size() - replyBytes) >= length)
        return;
    const int missing = length - static_cast<int>(replyBytes);
    timer->setInterval(ScanPlan::RestDeadlineMs(missing, setting, Allowance(phase)));
    timer->start();
}

// A probe's reply may be a stale one of the try before: it is measured only once
// the module confirmed it by answering the ID read at this setting.
void LineScanner::NoteLateness()
{
    if (phase == Phase::Probe) {
        probeLateUs = lateUs;
        return;
    }
    if (phase == Phase::ReadId && probeLateUs)
        handOver->Observe(*std::exchange(probeLateUs, std::nullopt));
    if (lateUs)
        handOver->Observe(*lateUs);
}

void LineScanner::OnDeadline()
{
    timer->stop();
    switch (phase) {
    case Phase::Idle: return;
    case Phase::Probe:
        if (DamagedReply())
            emit RepliesCollided(target, setting);
        AttemptOver(!Answer().isEmpty(), false);
        return;
    // A probe reply that the module does not confirm at this setting was stale or
    // a stranger's: only a hint.
    case Phase::ReadId: AttemptOver(true, true); return;
    case Phase::ReadStop: Report({}); return;
    }
}

void LineScanner::OnVanished(const SerialError& error)
{
    if (cancelled || (phase == Phase::Idle && pending.isEmpty()))
        return;
    timer->stop();
    phase = Phase::Idle;
    const int left = static_cast<int>(pending.size() * plan.stations.size() + plan.stations.size() - stationIndex);
    pending.clear();
    emit LineFailed(target, error);
    emit AttemptsDone(left);
    Finish();
}

void LineScanner::OnReply(const QList<uint16_t>& registers)
{
    switch (phase) {
    case Phase::Idle: return;
    case Phase::Probe: {
        const int replyMs = candidate.replyMs;
        candidate = FoundModule{target, setting, -1, -1, registers[Reg::Station], station, 0};
        candidate.baudCode = registers[Reg::BaudCode];
        candidate.replyMs = now ? replyMs : -1;
        Send(Phase::ReadId, station, Reg::HardwareId, 1,
             ScanPlan::FirstByteDeadlineMs(kRequestBytes, setting, Allowance(Phase::ReadId)));
        return;
    }
    case Phase::ReadId:
        candidate.id = registers[0];
        Send(Phase::ReadStop, station, Reg::StopCode, 2,
             ScanPlan::FirstByteDeadlineMs(kRequestBytes, setting, Allowance(Phase::ReadStop)));
        return;
    case Phase::ReadStop: Report(registers); return;
    }
}

void LineScanner::AttemptOver(bool heardBytes, bool unconfirmedReply)
{
    phase = Phase::Idle;
    if (heardBytes && !locked)
        ScanPlan::PromoteNeighbours(pending, setting, plan.rates);
    // A probe reply that no module here confirms may be the previous try's,
    // handed over later than its deadline allowed (a busy computer, a slower
    // adapter): that setting is tried once more first, with twice the hand-over.
    if (unconfirmedReply && !locked && previous && *previous != setting && !retried.contains(*previous)) {
        retried.append(*previous);
        pending.prepend(*previous);
        planned += static_cast<int>(plan.stations.size());
        emit AttemptsAdded(static_cast<int>(plan.stations.size()));
    }
    if (heardBytes)
        emit BytesHeard(target, setting);
    emit AttemptsDone(1);
    NextStation();
}

// lineCodes: the stop bits and parity codes, or empty when the module did not tell them.
void LineScanner::Report(const QList<uint16_t>& lineCodes)
{
    phase = Phase::Idle;
    candidate.stopCode = lineCodes.size() == 2 ? lineCodes[0] : -1;
    candidate.parityCode = lineCodes.size() == 2 ? lineCodes[1] : -1;
    emit Found(candidate);
    if (!locked) {
        // The line's setting is known: the other settings need no try.
        locked = true;
        emit AttemptsDone(static_cast<int>(pending.size() * plan.stations.size()));
        pending.clear();
    }
    emit AttemptsDone(1);
    NextStation();
}

void LineScanner::NextStation()
{
    if (cancelled)
        return;
    if (++stationIndex < plan.stations.size()) {
        Probe();
        return;
    }
    NextSetting();
}

void LineScanner::Finish()
{
    phase = Phase::Idle;
    timer->stop();
    line->Close();
    if (!cancelled)
        emit Done();
}
