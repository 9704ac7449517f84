#include "BusSweep.h"

#include "LowLatency.h"
#include "Module1.h"
#include "RegisterMap.h"
#include "RequestEcho.h"

#include <algorithm>
#include <cmath>

BusStep StepFor(int station, BusItem item)
{
    uint16_t first = Reg::HardwareId, count = 1;
    switch (item) {
    case BusItem::Id: break;
    case BusItem::Temperatures:
        first = Reg::TemperatureTenths1;
        count = 2;
        break;
    case BusItem::FineTemperatures:
        first = Reg::TemperatureHundredths1;
        count = 2;
        break;
    case BusItem::Baud: first = Reg::BaudCode; break;
    case BusItem::Stop: first = Reg::StopCode; break;
    case BusItem::Parity: first = Reg::ParityCode; break;
    }
    return {station, item, ReadRequest(static_cast<uint8_t>(station), first, count)};
}

BusItem TemperatureItem(bool hundredths) { return hundredths ? BusItem::FineTemperatures : BusItem::Temperatures; }

QList<BusStep> DetailSteps(int station, bool hundredths)
{
    return {StepFor(station, TemperatureItem(hundredths)), StepFor(station, BusItem::Baud),
            StepFor(station, BusItem::Stop), StepFor(station, BusItem::Parity)};
}

int ProbeSilentAfterMs(qsizetype requestBytes, const LineShape& line)
{
    const int64_t wireUs = CharactersUs(requestBytes, line) + FrameSilenceUs(line);
    return static_cast<int>((wireUs + 999) / 1000) + BusSweep::kModuleAnswerMs + LowLatency::kWorstHandOverMs +
           BusSweep::kSchedulingMarginMs;
}

int ProbeSilentAfterMs(qsizetype requestBytes, const LineShape& line, const HandOverEstimate& measured)
{
    if (!measured.Measured())
        return ProbeSilentAfterMs(requestBytes, line);
    const int64_t wireUs = CharactersUs(requestBytes, line) + FrameSilenceUs(line) + CharactersUs(1, line);
    // The window's cycle takes bytes up on its own poll, so a measure above the
    // first guess is the poll's, not the line's: the early end never grows by it.
    return std::min(static_cast<int>((wireUs + 999) / 1000) + measured.AllowanceMs(AdapterFacts{}, 0),
                    ProbeSilentAfterMs(requestBytes, line));
}

BusSweep::BusSweep(RequestLine& l, const Seams& s, BusModules& m)
    : line(l), seams(s), modules(m), turn(l, s), refreshTimer(s.NewTimer())
{
    refreshTimer->setInterval(kDefaultRefreshMs);
    connect(&turn, &RequestTurn::Finished, this, &BusSweep::OnFinished);
    connect(&turn, &RequestTurn::LineFree, this, &BusSweep::OnLineFree);
    connect(&line, &RequestLine::BytesArrived, this,
            [this](const QByteArray& bytes, uint32_t tick) { NoteBytes(bytes, tick); });
    connect(refreshTimer.get(), &ITimer::Timer, this, &BusSweep::OnRefreshTick);
    // The request may wait for the cycle's turn: its time on the wire starts when it is written.
    connect(&line, &RequestLine::FrameSent, this, [this](const QByteArray& frame) {
        if (ours && !firstByteTick && frame == sentFrame)
            writtenTick = seams.GetTickCount();
    });
}

BusSweep::~BusSweep() = default;

bool BusSweep::ValidRange(int first, int last)
{
    return first >= kFirstStation && last <= kLastStation && first <= last;
}

bool BusSweep::Start(int first, int last)
{
    if (!ValidRange(first, last) || state == State::Sweeping)
        return false;
    if (state == State::Refreshing) {
        turn.Abandon();
        ours = false;
    }
    modules.Clear();
    handOver.Reset();
    emit ModulesChanged();
    steps.clear();
    for (int station = first; station <= last; ++station)
        steps.append(StepFor(station, BusItem::Id));
    total = last - first + 1;
    done = 0;
    damagedTries = 0;
    wholeWait = false;
    SetState(State::Sweeping);
    emit Progress(done, total);
    Next();
    return true;
}

void BusSweep::Cancel()
{
    if (state == State::Idle)
        return;
    turn.Abandon();
    ours = false;
    Finish(End::Cancelled);
}

void BusSweep::SetRefreshInterval(int ms)
{
    refreshTimer->stop();
    if (ms <= 0)
        return;
    refreshTimer->setInterval(ms);
    refreshTimer->start();
}

void BusSweep::NoteBytes(uint32_t tick)
{
    if (ours && !firstByteTick)
        firstByteTick = tick;
}

void BusSweep::NoteBytes(const QByteArray& bytes, uint32_t tick)
{
    if (!ours || firstByteTick)
        return;
    // An echo of the request comes back as it goes out: the reply begins after it.
    received += bytes.left(std::max<qsizetype>(0, sentFrame.size() + 1 - received.size()));
    if (ReplyBegun(sentFrame, received))
        firstByteTick = tick;
}

void BusSweep::OnRefreshTick()
{
    // A refresh never overtakes a sweep or the previous round.
    if (state != State::Idle || modules.Modules().isEmpty())
        return;
    steps.clear();
    for (const BusModule& m : modules.Modules())
        if (m.cleanReplies > 0)
            steps.append(StepFor(m.station, TemperatureItem(Hundredths())));
    if (steps.isEmpty())
        return;
    damagedTries = 0;
    SetState(State::Refreshing);
    Next();
}

void BusSweep::Next()
{
    if (steps.isEmpty()) {
        Finish(End::Done);
        return;
    }
    // Another sender's request awaits its reply: the step waits for the line.
    if (turn.Busy()) {
        waiting = true;
        return;
    }
    waiting = false;
    RequestPlan plan;
    plan.pendingCmd = kCode;
    plan.request = steps.first().request;
    ours = true;
    firstByteTick.reset();
    received.clear();
    sentTick = seams.GetTickCount();
    writtenTick.reset();
    sentFrame = WithCRC(plan.request);
    std::optional<EarlyEnd> early;
    if (state == State::Sweeping && steps.first().item == BusItem::Id && !wholeWait) {
        const int ms = ProbeSilentAfterMs(sentFrame.size(), lineShape ? lineShape() : LineShape{}, handOver);
        early = EarlyEnd{ms, ms};
    }
    turn.Take(plan, early);
}

void BusSweep::OnLineFree()
{
    if (waiting && state != State::Idle)
        Next();
}

void BusSweep::OnFinished(const TurnResult& result)
{
    if (!ours || state == State::Idle)
        return;
    ours = false;
    const BusStep step = steps.first();
    const bool probe = step.item == BusItem::Id && state == State::Sweeping;
    bool again = false;
    switch (result.outcome) {
    case RequestOutcome::PortClosed: Finish(End::PortClosed); return;
    case RequestOutcome::SearchRunning: Finish(End::SearchRunning); return;
    case RequestOutcome::LineGone: Finish(End::DeviceGone); return;
    case RequestOutcome::Interrupted: again = true; break; // a button's request went out over ours
    case RequestOutcome::NoReply:
        // A reply that came after the probe was given up was dropped: the station is asked again, waiting whole.
        again = probe && result.late && !wholeWait;
        wholeWait = again;
        break;
    case RequestOutcome::Dropped:
        modules.TakeDamaged(step.station);
        again = ++damagedTries < kTriesOfDamaged;
        emit ModulesChanged();
        break;
    // A turn through the window's cycle hands an exception reply on as accepted;

    // the reply's own check tells it apart.

    case RequestOutcome::Exception:

    case RequestOutcome::Accepted: {
        std::optional<int> replyMs;
        if (firstByteTick) {
            const LineShape shape = lineShape ? lineShape() : LineShape{};
            const int64_t wireMs = (CharactersUs(sentFrame.size(), shape) + 999) / 1000;
            replyMs = std::max<int>(0, static_cast<int>(*firstByteTick - sentTick - wireMs));
            // A probe's reply in its early window tells how late replies are handed
            // over (one asked again with the whole wait was late: no measure). The
            // tick is whole milliseconds: the reply may have come up to one later.
            if (probe && !wholeWait && writtenTick)
                handOver.Observe(HandOverEstimate::LateUs(
                    int64_t(*writtenTick) * 1000, (int64_t(*firstByteTick) + 1) * 1000, sentFrame.size(), shape));
        }
        const ReplyCheck check = modules.TakeReply(step.station, step.item, sentFrame, result.reply, replyMs);
        emit ModulesChanged();
        if (check.ok() || check.verdict == ReplyVerdict::Exception) {
            if (probe) {
                steps.removeFirst();
                steps = DetailSteps(step.station, Hundredths()) + steps;
                damagedTries = 0;
                wholeWait = false;
                ++done;
                emit Progress(done, total);
                Next();
                return;
            }
        } else {
            again = ++damagedTries < kTriesOfDamaged;
        }
        break;
    }
    }
    if (!again) {
        steps.removeFirst();
        damagedTries = 0;
        wholeWait = false;
        if (probe) {
            ++done;
            emit Progress(done, total);
        }
    }
    Next();
}

void BusSweep::Finish(End end)
{
    steps.clear();
    waiting = false;
    // A refresh round that ends as planned is no news; a sweep's end, or a refresh cut off, is.
    const bool news = state == State::Sweeping || end != End::Done;
    SetState(State::Idle);
    if (news)
        emit Ended(end);
}

void BusSweep::SetState(State s)
{
    if (state == s)
        return;
    state = s;
    emit StateChanged(s);
}
