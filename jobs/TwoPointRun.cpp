/*
 * Runs a two-bath calibration as a chain of single requests, where each answer checks its value
 * and issues the next request. The first bath ends by storing its readings in first; the second
 * checks the module against it, computes B, writes it and reads it back, then hands over to
 * offsetRun. The member step says which answer is awaited and also gates late or foreign signals,
 * so it must be set before a request goes out. Every failure passes through Fail, which returns
 * the run to Idle.
 */
#include "TwoPointRun.h"

#include "DecimalText.h"

#include <algorithm>

TwoPointRun::TwoPointRun(const ToolSources& sources)
    : requests(sources), offsetRun(std::make_unique<CalibrationRun>(sources))
{
    connect(&requests, &ToolRequests::Answered, this, &TwoPointRun::OnAnswered);
    connect(&requests, &ToolRequests::Failed, this, &TwoPointRun::OnProblem);
    connect(offsetRun.get(), &CalibrationRun::Done, this, [this](const QString& offset, const Reading& after) {
        // offsetRun is also reachable through OffsetRun(), so its signals count here only while
        // this run is in its own offset stage.
        if (step != Step::Offset)
            return;
        step = Step::Idle;
        first.reset(); // used: a next calibration starts in the first bath again
        emit Done(outcome.result.bRegister, offset, after);
    });
    connect(offsetRun.get(), &CalibrationRun::Failed, this,
            [this](CalibrationRun::Failure failure, const CalibrationResult& result) {
                if (step != Step::Offset)
                    return;
                outcome.offsetFailure = failure;
                outcome.offsetResult = result;
                Fail(Failure::Offset);
            });
}

TwoPointRun::~TwoPointRun() = default;

void TwoPointRun::TakeFirstPoint(int ch, const QString& celsius, int readings)
{
    if (Running())
        return;
    // Any channel number other than 2 is taken as 1.
    channel = ch == 2 ? 2 : 1;
    first.reset();
    Begin(Bath::First, celsius, readings);
}

void TwoPointRun::RestoreFirstPoint(const FirstPoint& point)
{
    if (Running())
        return;
    first = point;
    first->channel = point.channel == 2 ? 2 : 1;
    channel = first->channel;
}

void TwoPointRun::TakeSecondPoint(const QString& celsius, int readings)
{
    if (Running())
        return;
    // The channel is not asked again: it is still the one set when the first point was taken or
    // restored.
    Begin(Bath::Second, celsius, readings);
}

void TwoPointRun::Begin(Bath b, const QString& celsius, int readings)
{
    bath = b;
    // At least one reading is needed for a mean; the upper limit bounds the length of a bath.
    wanted = std::clamp(readings, 1, 100);
    celsiusText = celsius;
    resistances.clear();
    outcome = {};
    problem = ToolRequests::Problem::None;
    failedStep = Step::Idle;
    // Refusals that need no reading come before anything goes out.
    const std::optional<int64_t> hundredths = ScaledDecimal(celsius, 2);
    if (!hundredths) {
        Fail(Failure::Reference);
        return;
    }
    // The typed text is kept as whole hundredths, so "36.65" is held as 3665 and used in the
    // calculation as 36.65.
    celsiusHundredths = *hundredths;
    const double here = static_cast<double>(*hundredths) / 100.0;
    if (bath == Bath::Second && !first) {
        Fail(Failure::NoFirstPoint);
        return;
    }
    // The second bath is checked together with the first, so an unusable pair of temperatures is
    // refused before any request.
    outcome.result.error =
        bath == Bath::First ? ReferenceError(here) : ReferenceError(first->celsius, std::optional<double>(here));
    if (outcome.result.error != TwoPointError::None) {
        Fail(Failure::Calculation);
        return;
    }
    // The step is set before the request, since a problem reported while step is Idle would be
    // ignored.
    Enter(Step::ReadId);
    requests.Issue(ModuleRequest::kReadId);
}

void TwoPointRun::Cancel()
{
    // The first point survives a cancel, so the second bath can be started again. A B value
    // already written stays in the module.
    requests.Abandon();
    offsetRun->Cancel();
    step = Step::Idle;
}

void TwoPointRun::Enter(Step next)
{
    step = next;
    emit StepStarted(step);
}

void TwoPointRun::ReadResistance() { requests.Issue(ChannelRequestsOf(channel).readResistance); }

void TwoPointRun::OnProblem(ToolRequests::Problem p)
{
    // In the offset stage offsetRun sends its own requests and reports its own failures.
    if (step == Step::Idle || step == Step::Offset)
        return;
    problem = p;
    Fail(Failure::Line);
}

void TwoPointRun::OnAnswered(int32_t code, const QByteArray& reply)
{
    const ChannelRequests r = ChannelRequestsOf(channel);
    const auto read = [&](Field field) { return requests.Read(code, reply, field); };
    switch (step) {
    case Step::ReadId: {
        const std::optional<Reading> id = read(ShownField::kModuleId);
        if (!id) {
            OnProblem(ToolRequests::Problem::BadReply);
            return;
        }
        outcome.id = id->raw;
        emit IdRead(id->raw);
        // The readings of both baths belong to one sensor on one module; mixing two modules would
        // give a meaningless B.
        if (bath == Bath::Second && first->id != id->raw) {
            Fail(Failure::OtherModule);
            return;
        }
        Enter(Step::ReadResistance);
        ReadResistance();
        return;
    }
    case Step::ReadResistance: {
        const std::optional<Reading> ohms = read(r.resistanceField);
        if (!ohms) {
            OnProblem(ToolRequests::Problem::BadReply);
            return;
        }
        resistances << ohms->raw;
        // The index counts from 1, because the reading has already been appended.
        emit ResistanceTaken(resistances.size(), ohms->raw);
        const double here = static_cast<double>(celsiusHundredths) / 100.0;
        // An open or shorted sensor ends the bath at once: more readings would not mend it.
        outcome.result.error = PointError({here, resistances, false});
        if (outcome.result.error != TwoPointError::None) {
            Fail(Failure::Calculation);
            return;
        }
        // Each answer asks for the next reading until enough are held: with wanted at 3, this
        // branch sends the second and third requests.
        if (resistances.size() < wanted) {
            ReadResistance();
            return;
        }
        if (bath == Bath::First) {
            first = FirstPoint{channel, *outcome.id, here, celsiusHundredths, resistances};
            // Idle comes before the signal, so that a listener may start the second bath from
            // within it.
            step = Step::Idle;
            emit FirstPointTaken(MeanResistance(resistances));
            return;
        }
        // Uses the stored readings of the first bath and those just taken; the result replaces the
        // one that carried only the point check.
        outcome.result = ComputeBValue({first->celsius, first->resistances, false}, {here, resistances, false});
        emit Calculated(outcome.result);
        if (outcome.result.error != TwoPointError::None) {
            Fail(Failure::Calculation);
            return;
        }
        // The old B is read before the write, as afterwards it could no longer be recorded.
        Enter(Step::ReadB);
        requests.Issue(r.readBValue);
        return;
    }
    case Step::ReadB: {
        const std::optional<Reading> b = read(r.bValueField);
        if (!b) {
            OnProblem(ToolRequests::Problem::BadReply);
            return;
        }
        outcome.bBefore = b->raw;
        emit BValueRead(b->raw);
        Enter(Step::WriteB);
        // Only the text of the channel being calibrated is filled in; the write request takes its
        // value from there.
        FieldTexts texts;
        (channel == 2 ? texts.Array_type_CH2 : texts.Array_type_CH1) = QString::number(outcome.result.bRegister);
        requests.Issue(r.writeBValue, texts);
        return;
    }
    case Step::WriteB:
        // The echo was compared with the request: the module took the value.
        Enter(Step::ReadBackB);
        requests.Issue(r.readBValue);
        return;
    case Step::ReadBackB: {
        const std::optional<Reading> b = read(r.bValueField);
        if (!b) {
            OnProblem(ToolRequests::Problem::BadReply);
            return;
        }
        outcome.bAfter = b->raw;
        // A mismatch ends the run before the offset stage, so no offset is determined on top of an
        // unconfirmed B.
        if (b->raw != outcome.result.bRegister) {
            Fail(Failure::ReadBackMismatch);
            return;
        }
        // The offset comes last because it corrects the temperature calculated with the new B. It
        // reuses this bath's typed temperature and number of readings.
        Enter(Step::Offset);
        offsetRun->Start(channel, celsiusText, wanted);
        return;
    }
    case Step::Offset:
    case Step::Idle: return;
    }
}

void TwoPointRun::Fail(Failure failure)
{
    // Saved before step is reset. A refusal in Begin leaves Idle here, which tells that no request
    // was sent. The first point is kept, so a failed second bath can be repeated.
    failedStep = step;
    requests.Abandon();
    step = Step::Idle;
    emit Failed(failure, outcome.result);
}
