/*
 * Works as a chain of request and reply with step as its state: Start sets the first step, Issue
 * plans its request and sends or parks it, and OnFinished checks the reply, keeps its value, moves
 * step on and issues the next request. Step::Idle doubles as the off switch, since a reply or a
 * free line that turns up then is ignored. Failures end in Fail, which stops the turn and clears
 * the state before it reports.
 */
#include "CalibrationRun.h"

#include "DecimalText.h"
#include "FieldEncoding.h"
#include "ReplyDecoder.h"
#include "RtuFrame.h"

#include <algorithm>

// The line pointer is dereferenced here, so it must be set before the run is built; the sources
// are kept as a copy.
CalibrationRun::CalibrationRun(const ToolSources& s) : sources(s), turn(*s.line, s.seams)
{
    connect(&turn, &RequestTurn::Finished, this, &CalibrationRun::OnFinished);
    connect(&turn, &RequestTurn::LineFree, this, &CalibrationRun::OnLineFree);
}

CalibrationRun::~CalibrationRun() = default;

void CalibrationRun::Start(int ch, const QString& ref, int count)
{
    if (Running())
        return;
    channel = ch == 2 ? 2 : 1;
    reference = ref;
    // The calculation needs at least one reading: 0 becomes 1, and 500 becomes 100.
    wanted = std::clamp(count, 1, 100);
    readings.clear();
    calculated = {};
    outcome = {};
    failedStep = Step::Idle;
    // Check the reference before anything goes out.
    CalibrationInput probe{0, reference, {0}, true};
    // The trial calculation uses a made-up offset and reading of 0, so an error other than the
    // reference's says nothing yet and is passed over. step is still Idle here, which is what
    // FailedStep then reports.
    if (ComputeCalibration(probe).error == CalibrationError::ReferenceNotNumber) {
        CalibrationResult r;
        r.error = CalibrationError::ReferenceNotNumber;
        Fail(Failure::Calculation, r);
        return;
    }
    // step must be set before Issue: a refused plan copies it into failedStep, and a parked one is
    // sent only while step is not Idle.
    step = readsIdFirst ? Step::ReadId : Step::ReadOffset;
    emit StepStarted(step);
    Issue(readsIdFirst ? ModuleRequest::kReadId : ChannelRequestsOf(channel).readOffset);
}

void CalibrationRun::Cancel()
{
    turn.Abandon();
    waiting.reset();
    step = Step::Idle;
}

void CalibrationRun::Issue(RequestButton button, const QString& offsetText)
{
    FieldTexts texts;
    texts.Slaveaddr = sources.stationText();
    texts.temp_High = sources.hundredths();
    texts.just1 = texts.just2 = offsetText;
    const RequestPlan plan = PlanRequest(button, texts);
    // A message in place of a request means the texts were refused. A refusal for a field other
    // than the station's carries an empty result, which leaves outcome.result as it was.
    if (plan.message) {
        Fail(plan.message->field == Field::Slaveaddr ? Failure::BadStation : Failure::Calculation);
        return;
    }
    // The plan already holds its request, so a station text changed while it waits does not alter
    // what is sent.
    if (turn.Busy()) {
        waiting = plan;
        return;
    }
    Send(plan);
}

void CalibrationRun::Send(const RequestPlan& plan)
{
    sentRequest = plan.request;
    turn.Take(plan);
}

void CalibrationRun::OnLineFree()
{
    if (!waiting || !Running())
        return;
    const RequestPlan plan = *waiting;
    waiting.reset();
    Send(plan);
}

// Returns the first update for the field that carries a Reading; updates of other kinds are passed
// over, and no match gives nullopt.
std::optional<Reading> CalibrationRun::Read(const TurnResult& result, Field field) const
{
    for (const FieldUpdate& u : DecodeReplyFields(result.code, result.reply, sources.hundredths()))
        if (u.field == field && std::holds_alternative<Reading>(u.value))
            return std::get<Reading>(u.value);
    return std::nullopt;
}

void CalibrationRun::OnFinished(const TurnResult& result)
{
    if (!Running())
        return;
    switch (result.outcome) {
    // A turn through the window's cycle hands an exception reply on as accepted;

    // the reply's own check tells it apart.

    case RequestOutcome::Exception:

    case RequestOutcome::Accepted: break;
    case RequestOutcome::Dropped: Fail(Failure::BadReply); return;
    case RequestOutcome::NoReply: Fail(Failure::NoReply); return;
    case RequestOutcome::Interrupted: Fail(Failure::Interrupted); return;
    case RequestOutcome::PortClosed: Fail(Failure::PortClosed); return;
    case RequestOutcome::LineGone: Fail(Failure::DeviceGone); return;
    case RequestOutcome::SearchRunning: Fail(Failure::SearchRunning); return;
    }
    // The cycle took the reply on its length and CRC; the run takes only the answer to its own request.
    if (!CheckReply(sentRequest, result.reply).ok()) {
        Fail(Failure::BadReply, calculated); // empty until the readings are taken
        return;
    }
    const ChannelRequests b = ChannelRequestsOf(channel);

    switch (step) {
    case Step::ReadId: {
        const std::optional<Reading> id = Read(result, ShownField::kModuleId);
        if (!id) {
            Fail(Failure::BadReply);
            return;
        }
        emit IdRead(id->raw);
        step = Step::ReadOffset;
        emit StepStarted(step);
        Issue(b.readOffset);
        return;
    }
    case Step::ReadOffset: {
        const std::optional<Reading> offset = Read(result, b.offsetField);
        // A fault value is refused as well, since it would enter the calculation as if it were an
        // offset.
        if (!offset || offset->sensorFault) {
            Fail(Failure::BadReply);
            return;
        }
        currentOffset = offset->raw; // the register itself, in 0.01 degree
        outcome.offsetBefore = currentOffset;
        emit OffsetRead(ReadingDigits(*offset));
        step = Step::ReadChannel;
        emit StepStarted(step);
        Issue(b.readChannel);
        return;
    }
    case Step::ReadChannel: {
        const std::optional<Reading> reading = Read(result, b.channelField);
        if (!reading) {
            Fail(Failure::BadReply);
            return;
        }
        // Announced before the fault check, so listeners also see the reading that ends the run.
        // It is not in the list yet, hence size plus one: the first is number 1.
        emit ReadingTaken(readings.size() + 1, *reading);
        if (reading->sensorFault) {
            CalibrationResult r;
            r.error = CalibrationError::SensorError;
            Fail(Failure::Calculation, r);
            return;
        }
        // Kept in 0.01 degree whichever mode it was read in.
        readings << reading->raw * (100 / reading->divisor);
        // The step stays ReadChannel and is not announced again; with wanted at 5, four replies
        // lead back here and the fifth goes on to the calculation.
        if (readings.size() < wanted) {
            Issue(b.readChannel);
            return;
        }
        calculated = ComputeCalibration({currentOffset, reference, readings, true});
        outcome.result = calculated;
        emit Calculated(calculated);
        if (calculated.error != CalibrationError::None) {
            Fail(Failure::Calculation, calculated);
            return;
        }
        step = Step::WriteOffset;
        emit StepStarted(step);
        Issue(b.writeOffset, OffsetText(calculated.newOffset));
        return;
    }
    case Step::WriteOffset:
        // A write is answered by its echo, which the check above compared with the request.
        step = Step::ReadBack;
        emit StepStarted(step);
        Issue(b.readOffset);
        return;
    case Step::ReadBack: {
        const std::optional<Reading> offset = Read(result, b.offsetField);
        if (!offset || offset->sensorFault) {
            Fail(Failure::BadReply, calculated);
            return;
        }
        // Kept before the comparison so that a mismatch is on record: with -125 written and -120
        // read back, offsetAfter is -120.
        outcome.offsetAfter = offset->raw;
        if (offset->raw != calculated.newOffset) {
            Fail(Failure::ReadBackMismatch, calculated);
            return;
        }
        step = Step::ReadAfter;
        emit StepStarted(step);
        Issue(b.readChannel);
        return;
    }
    case Step::ReadAfter: {
        const std::optional<Reading> after = Read(result, b.channelField);
        // The new offset is already written and confirmed by now, so a failure here does not mean
        // that the module kept the old one. A sensor fault is passed on to Done.
        if (!after) {
            Fail(Failure::BadReply, calculated);
            return;
        }
        step = Step::Idle;
        emit Done(OffsetText(calculated.newOffset), *after);
        return;
    }
    case Step::Idle: return;
    }
}

// failedStep has to be copied before step is cleared, and the signal goes last, so a slot that
// asks Running() gets false.
void CalibrationRun::Fail(Failure failure, const CalibrationResult& result)
{
    failedStep = step;
    if (result.error != CalibrationError::None)
        outcome.result = result; // the refusal, also one before the calculation (a failed sensor)
    turn.Abandon();
    waiting.reset();
    step = Step::Idle;
    emit Failed(failure, result);
}
