/*
 * Drives the one-point and two-point runs on the session's line and turns what they signal into
 * record facts, output fields and an exit code. Slots store what arrives while a JobLoop waits for
 * an ending signal; the values are then taken from the run's last outcome. The facts are shared by
 * reference and filled before a failure is returned, so a failed calibration is recorded too.
 * TwoBaths keeps one run across both baths, and Finish needs a first point from TakeFirst or
 * Restore.
 */
#include "CalibrationDrive.h"

#include "ChannelMeasure.h"
#include "ExitCode.h"
#include "Messages.h"
#include "OffsetCalibration.h"
#include "TwoPointCalibration.h"

void SayForRecord(CalibrationFacts& facts, const QString& text)
{
    PrintError(text);
    if (facts.reason.isEmpty())
        facts.reason = text;
}

OutputField NumberField(const QString& name, const QString& text)
{
    return OutputField{name, OutputValue::Number(text), false};
}

namespace {

// A reading as the channel's register gave it, in degrees with two decimals; "error" for a failed sensor.
QString ReadingText(const Reading& r)
{
    // The factor brings either resolution to hundredths: raw 253 with divisor 10 gives 253 * 10 =
    // 2530, shown as 25.30, while divisor 100 leaves raw unchanged. The division is integral, so
    // the divisor must divide 100 evenly.
    return r.sensorFault ? QStringLiteral("error") : HundredthsText(int64_t{r.raw} * (100 / r.divisor));
}

// The offset after a one-point run (or stage) as the record keeps it: the one
// before until a write was sent, none while a write is not confirmed, then the
// one read back.
std::optional<int> OffsetAfter(const CalibrationRun& run, bool done)
{
    const CalibrationRun::Outcome& o = run.LastOutcome();
    if (done)
        return static_cast<int>(o.result.newOffset);
    // The step tells how far the write got. At ReadBack the value is whatever was read, empty if
    // nothing was; at ReadAfter the new offset had already been confirmed and just the closing
    // reading failed.
    switch (run.FailedStep()) {
    case CalibrationRun::Step::WriteOffset: return std::nullopt;
    case CalibrationRun::Step::ReadBack: return o.offsetAfter;
    case CalibrationRun::Step::ReadAfter: return static_cast<int>(o.result.newOffset);
    default: return o.offsetBefore;
    }
}

} // namespace

CalibrationLine::CalibrationLine(ModuleSession& s, bool readsHundredths)
    : session(s), line(s.Master()), hundredths(readsHundredths)
{}

// The sources hold a pointer to the line member, so this object must outlive every run built from
// them. Station and resolution are copied into the lambdas and stay as they were at this call.
ToolSources CalibrationLine::Sources()
{
    const int station = session.Station();
    const bool h = hundredths;
    // The runs need no prompt: they ask the operator nothing.
    return {&line, Seams::Real(nullptr), [station] { return QString::number(station); }, [h] { return h; }};
}

// Take this after the run has stopped and before another request replaces the last reply. The
// written list starts empty; TwoPointRunEnd adds the B value for the offset stage.
CalibrationContext CalibrationLine::Context(int channel) const
{
    return {channel, session.Where(), line.LastReply(), line.DeviceGone(), {}};
}

// The offset, the readings, the new offset written and read back, the reading after it.
int OnePointCalibration(CalibrationLine& line, const CalibrationChoice& choice, int64_t reference, OutputWriter& out,
                        CalibrationFacts& facts)
{
    CalibrationRun run(line.Sources());
    run.SetReadsIdFirst(true);
    // Doubles as the success flag: Done alone fills it, so an empty value after the loop means the
    // run failed.
    std::optional<Reading> after;
    CalibrationRun::Failure failure = CalibrationRun::Failure::None;
    QObject::connect(&run, &CalibrationRun::IdRead, &run, [&](int id) { facts.moduleId = id; });
    QObject::connect(&run, &CalibrationRun::Done, &run, [&](const QString&, const Reading& r) { after = r; });
    QObject::connect(&run, &CalibrationRun::Failed, &run,
                     [&](CalibrationRun::Failure f, const CalibrationResult&) { failure = f; });
    // The loop's end signals are connected after the storing slots, which Qt calls in connection
    // order, and before Start, so a signal emitted during Start finds its receivers.
    JobLoop loop;
    loop.EndOn(&run, &CalibrationRun::Done);
    loop.EndOn(&run, &CalibrationRun::Failed);
    run.Start(choice.channel, HundredthsText(reference), choice.readings);
    loop.Run();

    const CalibrationRun::Outcome& o = run.LastOutcome();
    facts.offsetBefore = o.offsetBefore;
    facts.offsetAfter = OffsetAfter(run, after.has_value());
    if (!after) {
        const CalibrationEnd end = OffsetRunEnd(run, failure, line.Context(choice.channel));
        SayForRecord(facts, end.sentence);
        return end.exitCode;
    }
    out.Write({NumberField(QStringLiteral("channel"), QString::number(choice.channel)),
               NumberField(QStringLiteral("mean"), HundredthsText(o.result.mean)),
               NumberField(QStringLiteral("offset-before"), OffsetText(o.offsetBefore.value_or(0))),
               NumberField(QStringLiteral("offset"), OffsetText(o.result.newOffset)),
               NumberField(QStringLiteral("reading-after"), ReadingText(*after))});
    return kExitOk;
}

TwoBaths::TwoBaths(CalibrationLine& l, const CalibrationChoice& c, CalibrationFacts& f)
    : line(l), choice(c), facts(f), run(l.Sources())
{
    // Connected once for both baths; the slots capture this object, so it must stay in place while
    // the run exists.
    QObject::connect(&run, &TwoPointRun::IdRead, &run, [this](int id) { facts.moduleId = id; });
    QObject::connect(&run, &TwoPointRun::ResistanceTaken, &run, [this](int, int ohms) { bathOhms << ohms; });
    // Until a write is sent the module still holds the old B, so both facts start equal; Finish
    // changes bAfter by how far the run got.
    QObject::connect(&run, &TwoPointRun::BValueRead, &run, [this](int b) { facts.bBefore = facts.bAfter = b; });
    QObject::connect(&run, &TwoPointRun::Done, &run, [this](int, const QString&, const Reading& r) { after = r; });
    QObject::connect(&run, &TwoPointRun::Failed, &run,
                     [this](TwoPointRun::Failure f, const TwoPointResult&) { failure = f; });
}

bool TwoBaths::TakeFirst(int64_t celsius)
{
    // Set before the bath so that a failed one still records its reference. On false,
    // FirstBathFailure gives the sentence and exit code.
    facts.reference1 = celsius;
    if (!Bath([&] { run.TakeFirstPoint(choice.channel, HundredthsText(celsius), choice.readings); }))
        return false;
    facts.ohms1 = MeanResistance(run.First()->resistances);
    return true;
}

void TwoBaths::Restore(const FirstPoint& p)
{
    // The temperature goes in twice, as degrees and as hundredths: 2500 is passed as 25.0 and
    // 2500.
    run.RestoreFirstPoint(
        {p.channel, p.id, static_cast<double>(p.celsiusHundredths) / 100.0, p.celsiusHundredths, p.resistances});
    facts.reference1 = p.celsiusHundredths;
    facts.ohms1 = MeanResistance(p.resistances);
}

int TwoBaths::FirstBathFailure() { return Said(true); }

int TwoBaths::Finish(int64_t celsius, const std::function<QString(int here)>& otherModule, OutputWriter& out)
{
    // Dereferenced unchecked: a first point must already be held.
    const TwoPointRun::FirstPoint first = *run.First();
    const bool ended = Bath([&] { run.TakeSecondPoint(HundredthsText(celsius), choice.readings); });
    const TwoPointRun::Outcome& o = run.LastOutcome();
    if (!bathOhms.isEmpty())
        facts.ohms2 = MeanResistance(bathOhms);
    // B as the module holds it after: before until written, none while not confirmed.
    const bool offsetStage = ended || failure == TwoPointRun::Failure::Offset;
    // Reaching the offset stage means B was read back as written. A failed read-back keeps what
    // was read, if anything, and a failed write leaves B unknown: with 3950 before and no usable
    // reply to the write, bAfter is empty, not 3950.
    if (offsetStage)
        facts.bAfter = o.result.bRegister;
    else if (run.FailedStep() == TwoPointRun::Step::ReadBackB)
        facts.bAfter = o.bAfter;
    else if (run.FailedStep() == TwoPointRun::Step::WriteB)
        facts.bAfter.reset();
    if (offsetStage) {
        const CalibrationRun& offset = run.OffsetRun();
        facts.offsetBefore = offset.LastOutcome().offsetBefore;
        facts.offsetAfter = OffsetAfter(offset, ended);
    }
    if (!ended) {
        if (failure == TwoPointRun::Failure::OtherModule) {
            SayForRecord(facts, otherModule(o.id.value_or(0)));
            return kExitRefused;
        }
        return Said(false);
    }
    const CalibrationRun::Outcome& offset = run.OffsetRun().LastOutcome();
    out.Write({NumberField(QStringLiteral("channel"), QString::number(choice.channel)),
               NumberField(QStringLiteral("point1"), HundredthsText(first.hundredths)),
               NumberField(QStringLiteral("ohms1"), QString::number(o.result.meanOhms1, 'f', 1)),
               NumberField(QStringLiteral("point2"), HundredthsText(celsius)),
               NumberField(QStringLiteral("ohms2"), QString::number(o.result.meanOhms2, 'f', 1)),
               NumberField(QStringLiteral("b-before"), QString::number(o.bBefore.value_or(0))),
               NumberField(QStringLiteral("b"), QString::number(o.result.bRegister)),
               NumberField(QStringLiteral("mean"), HundredthsText(offset.result.mean)),
               NumberField(QStringLiteral("offset-before"), OffsetText(offset.offsetBefore.value_or(0))),
               NumberField(QStringLiteral("offset"), OffsetText(offset.result.newOffset)),
               NumberField(QStringLiteral("reading-after"), ReadingText(*after))});
    return kExitOk;
}

int TwoBaths::Said(bool firstBath)
{
    const CalibrationEnd end = TwoPointRunEnd(run, failure, firstBath, line.Context(choice.channel));
    SayForRecord(facts, end.sentence);
    return end.exitCode;
}

// Runs one bath to its end; true when it ended well.
bool TwoBaths::Bath(const std::function<void()>& start)
{
    // Without this reset the second bath's mean would include the first bath's resistances, and an
    // old failure would make a good bath return false.
    bathOhms.clear();
    after.reset();
    failure = TwoPointRun::Failure::None;
    JobLoop loop;
    loop.EndOn(&run, &TwoPointRun::FirstPointTaken);
    loop.EndOn(&run, &TwoPointRun::Done);
    loop.EndOn(&run, &TwoPointRun::Failed);
    start();
    loop.Run();
    return failure == TwoPointRun::Failure::None;
}
