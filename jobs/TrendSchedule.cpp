#include "TrendSchedule.h"

#include "ReplyDecoder.h"

#include <algorithm>

namespace {

TrendProblem ProblemOf(RequestOutcome outcome)
{
    switch (outcome) {
    // A turn through the window's cycle hands an exception reply on as accepted;

    // the reply's own check tells it apart.

    case RequestOutcome::Exception:

    case RequestOutcome::Accepted: return TrendProblem::None;
    case RequestOutcome::Dropped: return TrendProblem::BadReply;
    case RequestOutcome::NoReply: return TrendProblem::NoReply;
    case RequestOutcome::Interrupted: return TrendProblem::Interrupted;
    case RequestOutcome::PortClosed: return TrendProblem::PortClosed;
    case RequestOutcome::SearchRunning: return TrendProblem::SearchRunning;
    case RequestOutcome::LineGone: return TrendProblem::DeviceGone;
    }
    return TrendProblem::BadReply;
}

// The fields a round's step fills; a reply that fills none of them carried no value.
std::optional<Reading>* ValueFor(TrendSample& sample, Field field)
{
    switch (field) {
    case Field::CH1: return &sample.ch1;
    case Field::CH2: return &sample.ch2;
    case Field::NtcTemp: return &sample.moduleTemperature;
    case Field::RES0: return &sample.res0;
    case Field::RES1: return &sample.res1;
    default: return nullptr;
    }
}

// A problem of the line, not of one module: no other module can be read either.
bool LineWide(TrendProblem problem)
{
    return problem == TrendProblem::PortClosed || problem == TrendProblem::DeviceGone ||
           problem == TrendProblem::SearchRunning;
}

} // namespace

TrendSchedule::TrendSchedule(const ToolSources& src)
    : seams(src.seams), sources(src), turn(*src.line, src.seams), ticker(src.seams.NewTimer())
{
    ticker->setInterval(kDefaultIntervalMs);
    connect(ticker.get(), &ITimer::Timer, this, &TrendSchedule::OnTick);
    connect(&turn, &RequestTurn::Finished, this, &TrendSchedule::OnFinished);
    connect(&turn, &RequestTurn::LineFree, this, &TrendSchedule::OnLineFree);
    lastTick = seams.GetTickCount();
}

TrendSchedule::~TrendSchedule() = default;

void TrendSchedule::SetInterval(int ms)
{
    ticker->setInterval(std::clamp(ms, kMinIntervalMs, kMaxIntervalMs));
    if (ticker->isActive())
        ticker->start();
}

int TrendSchedule::Interval() const { return ticker->interval(); }

void TrendSchedule::SetExtras(bool withModuleTemperature, bool withResistances)
{
    moduleTemperature = withModuleTemperature;
    resistances = withResistances;
}

bool TrendSchedule::ValidStations(const QList<int>& list)
{
    if (list.size() > kMaxStations)
        return false;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i] < 1 || list[i] > 247 || list.indexOf(list[i]) != i)
            return false;
    return true;
}

bool TrendSchedule::SetStations(const QList<int>& list)
{
    if (!ValidStations(list))
        return false;
    stations = list;
    return true;
}

void TrendSchedule::Start()
{
    if (state == State::Running)
        return;
    roundStarts.clear();
    reachedMs = 0;
    SetState(State::Running);
    ticker->start();
    due = true;
    TryDueRound();
}

void TrendSchedule::Pause()
{
    if (state != State::Running)
        return;
    // A round under way still finishes and reports its sample.
    ticker->stop();
    due = false;
    SetState(State::Paused);
}

void TrendSchedule::Stop()
{
    if (state == State::Stopped)
        return;
    ticker->stop();
    due = false;
    if (roundActive) {
        turn.Abandon();
        roundActive = false;
        stepWaiting = false;
        steps.clear();
        modules.clear();
    }
    SetState(State::Stopped);
}

void TrendSchedule::SetState(State s)
{
    state = s;
    emit StateChanged(s);
}

qint64 TrendSchedule::ElapsedMs()
{
    const uint32_t now = seams.GetTickCount();
    elapsedMs += static_cast<uint32_t>(now - lastTick); // the 32-bit count wraps after 49 days
    lastTick = now;
    return elapsedMs;
}

void TrendSchedule::OnTick()
{
    due = true;
    TryDueRound();
}

void TrendSchedule::OnLineFree()
{
    if (roundActive && stepWaiting) {
        stepWaiting = false;
        NextStep();
        return;
    }
    TryDueRound();
}

void TrendSchedule::TryDueRound()
{
    if (due && state == State::Running && !roundActive && !turn.Busy())
        BeginRound();
}

void TrendSchedule::BeginRound()
{
    due = false;
    roundActive = true;
    NoteRoundStart(ElapsedMs());
    modules.clear();
    if (stations.isEmpty())
        modules.append(std::nullopt);
    for (int station : stations)
        modules.append(station);
    BeginModule();
}

void TrendSchedule::BeginModule()
{
    stepWaiting = false;
    sample = TrendSample{};
    sample.atMs = ElapsedMs();
    sample.time = sources.wallClock();
    sample.hundredths = sources.hundredths();
    sample.station = modules.first();
    steps = {ModuleRequest::kReadBothChannels};
    if (moduleTemperature)
        steps << ModuleRequest::kReadModuleTemperature;
    if (resistances)
        steps << ModuleRequest::kReadBothResistances;
    NextStep();
}

void TrendSchedule::NoteRoundStart(qint64 atMs)
{
    constexpr qsizetype kRoundsMeasured = 5;
    roundStarts.append(atMs);
    while (roundStarts.size() > kRoundsMeasured)
        roundStarts.removeFirst();
    if (roundStarts.size() < 2)
        return;
    reachedMs = static_cast<int>((roundStarts.last() - roundStarts.first()) / (roundStarts.size() - 1));
    emit IntervalReached(reachedMs);
}

void TrendSchedule::NextStep()
{
    if (steps.isEmpty()) {
        EndModule(TrendProblem::None);
        return;
    }
    FieldTexts texts;
    texts.temp_High = sources.hundredths();
    RequestPlan plan;
    if (sample.station) {
        plan = PlanRequestAt(steps.first(), static_cast<uint8_t>(*sample.station), texts);
    } else {
        texts.Slaveaddr = sources.stationText();
        plan = PlanRequest(steps.first(), texts);
    }
    if (plan.message) {
        roundActive = false;
        steps.clear();
        modules.clear();
        Stop();
        emit Refused(*plan.message);
        return;
    }
    // A button pressed since the last reply: the rest of the round waits for its reply.
    if (turn.Busy()) {
        stepWaiting = true;
        return;
    }
    stepCode = plan.pendingCmd.value_or(0);
    if (sample.station)
        plan.pendingCmd = kListCode;
    turn.Take(plan);
}

void TrendSchedule::OnFinished(const TurnResult& result)
{
    if (!roundActive)
        return;
    if (result.outcome != RequestOutcome::Accepted) {
        EndModule(ProblemOf(result.outcome));
        return;
    }
    // Decoded as the main window decodes it, at the same moment and in the same mode.
    sample.hundredths = sources.hundredths();
    const int32_t code = result.code == kListCode ? stepCode : result.code;
    bool filled = false;
    for (const FieldUpdate& u : DecodeReplyFields(code, result.reply, sample.hundredths)) {
        std::optional<Reading>* value = ValueFor(sample, u.field);
        if (value && std::holds_alternative<Reading>(u.value)) {
            *value = std::get<Reading>(u.value);
            filled = true;
        }
    }
    if (!filled) {
        EndModule(TrendProblem::BadReply);
        return;
    }
    steps.removeFirst();
    NextStep();
}

void TrendSchedule::EndModule(TrendProblem problem)
{
    sample.problem = problem;
    steps.clear();
    modules.removeFirst();
    const bool last = modules.isEmpty();
    if (last)
        roundActive = false;
    emit SampleTaken(sample);
    if (state == State::Stopped && !roundActive)
        return; // stopped by a listener
    // Started with the port closed: nothing can be read until the operator opens
    // it, so the schedule stops and says so. A port that closes later (a device
    // gone away) leaves it running, marking gaps, to go on once the port is back.
    if (problem == TrendProblem::PortClosed && roundStarts.size() == 1) {
        roundActive = false;
        modules.clear();
        Stop();
        return;
    }
    if (!last && LineWide(problem)) {
        // Nothing more can be sent in this round: every module left has a gap.
        while (!modules.isEmpty()) {
            TrendSample gap;
            gap.atMs = sample.atMs;
            gap.time = sample.time;
            gap.hundredths = sample.hundredths;
            gap.station = modules.takeFirst();
            gap.problem = problem;
            if (modules.isEmpty())
                roundActive = false;
            emit SampleTaken(gap);
        }
        EndRound();
        return;
    }
    if (!last) {
        BeginModule();
        return;
    }
    EndRound();
}

void TrendSchedule::EndRound()
{
    roundActive = false;
    TryDueRound();
}
