// calibrate --channel N --at T: one-point (the offset) or two-point (the B value,
// then the offset) calibration of one channel against reference baths.
//
//   calibrate --channel 1 --at 25.00                 the offset, by one reference
//   calibrate --channel 1 --at 0.00 --first-point    reads the resistance in the
//             first bath into a state file; writes nothing
//   calibrate --channel 1 --at 60.00 --two-point     in the second bath: works out
//             B from both points, writes it, reads it back, then sets the offset
//   calibrate --channel 1 --point1 0 --point2 60     both in one run: waits for
//             Enter (a line on stdin) between the baths
//
// Each calibration that reaches a module leaves a record (see JobRecords.h):
// the offset (and the B value) before and after, the baths and PASS or FAIL
// with why. The first bath alone (--first-point) writes nothing and leaves none.
#include "ApplyWrites.h"
#include "CalibrationRecord.h"
#include "ChannelMeasure.h"
#include "ExitCode.h"
#include "FirstPointFile.h"
#include "JobRecords.h"
#include "Messages.h"
#include "ModuleCommands.h"
#include "OffsetCalibration.h"
#include "TwoPointCalibration.h"

#include <QFile>
#include <cstdio>

namespace {

enum class Mode { OnePoint, FirstPoint, SecondPoint, BothPoints };

struct CalibratePlan
{
    Mode mode = Mode::OnePoint;
    int channel = 1;
    int readings = kDefaultCalibrationReadings;
    int64_t at = 0;    // the (last) reference, 0.01 degree
    int64_t first = 0; // the first reference of BothPoints
    QString atText;    // as typed, for the one-point arithmetic
    QString statePath;
};

QString DefaultStatePath(int channel) { return QStringLiteral("zrv7716-first-point-ch%1.json").arg(channel); }

// The points' own temperatures, before anything is sent.
std::optional<QString> SeparationRefusal(int64_t first, int64_t second)
{
    if (first == second)
        return QStringLiteral("Both reference temperatures are %1 degrees: two-point calibration needs two baths "
                              "at least %2 degrees apart.")
            .arg(HundredthsText(first))
            .arg(kMinimumSeparationKelvin);
    if (std::abs(first - second) < static_cast<int64_t>(kMinimumSeparationKelvin * 100))
        return QStringLiteral("The reference temperatures %1 and %2 are less than %3 degrees apart; the B value "
                              "would be mostly reading noise.")
            .arg(HundredthsText(first), HundredthsText(second))
            .arg(kMinimumSeparationKelvin);
    return std::nullopt;
}

std::optional<CalibratePlan> PlanOf(const CommandLine& c, QString& error)
{
    CalibratePlan plan;
    if (!c.words.isEmpty()) {
        error = QStringLiteral("calibrate takes no words; \"%1\" is one.").arg(c.words.front());
        return std::nullopt;
    }
    const std::optional<int> channel = OptionInteger(c.values.value(QStringLiteral("--channel")), 1, 2);
    if (!channel) {
        error = QStringLiteral("calibrate needs --channel 1 or --channel 2.");
        return std::nullopt;
    }
    plan.channel = *channel;
    const std::optional<int> readings = ReadingsOption(c.values, kDefaultCalibrationReadings, error);
    if (!readings)
        return std::nullopt;
    plan.readings = *readings;
    plan.statePath = c.values.value(QStringLiteral("--state"), DefaultStatePath(plan.channel));
    const bool at = c.values.contains(QStringLiteral("--at"));
    const bool points = c.values.contains(QStringLiteral("--point1")) || c.values.contains(QStringLiteral("--point2"));
    const bool firstPoint = c.flags.contains(QStringLiteral("--first-point"));
    const bool twoPoint = c.flags.contains(QStringLiteral("--two-point"));
    if (points) {
        if (at || firstPoint || twoPoint || !c.values.contains(QStringLiteral("--point1")) ||
            !c.values.contains(QStringLiteral("--point2"))) {
            error = QStringLiteral("--point1 and --point2 go together, without --at, --first-point or --two-point.");
            return std::nullopt;
        }
        const auto first = CelsiusOption(QStringLiteral("--point1"), c.values.value(QStringLiteral("--point1")), error);
        if (!first)
            return std::nullopt;
        const auto second =
            CelsiusOption(QStringLiteral("--point2"), c.values.value(QStringLiteral("--point2")), error);
        if (!second)
            return std::nullopt;
        if (const auto refused = SeparationRefusal(*first, *second)) {
            error = *refused;
            return std::nullopt;
        }
        plan.mode = Mode::BothPoints;
        plan.first = *first;
        plan.at = *second;
        plan.atText = c.values.value(QStringLiteral("--point2"));
        return plan;
    }
    if (!at) {
        error = QStringLiteral("calibrate needs --at T (the reference temperature), or --point1 T1 --point2 T2.");
        return std::nullopt;
    }
    if (firstPoint && twoPoint) {
        error = QStringLiteral("--first-point and --two-point exclude each other: the first bath, then the second.");
        return std::nullopt;
    }
    plan.atText = c.values.value(QStringLiteral("--at"));
    const auto reference = CelsiusOption(QStringLiteral("--at"), plan.atText, error);
    if (!reference)
        return std::nullopt;
    plan.at = *reference;
    plan.mode = firstPoint ? Mode::FirstPoint : twoPoint ? Mode::SecondPoint : Mode::OnePoint;
    return plan;
}

QString TwoPointRefusal(TwoPointError e)
{
    switch (e) {
    case TwoPointError::None: break;
    case TwoPointError::NoReadings: return QStringLiteral("a point has no resistance readings");
    case TwoPointError::TemperatureNotPhysical: return QStringLiteral("a reference is at or below absolute zero");
    case TwoPointError::SameTemperature: return QStringLiteral("both references are the same temperature");
    case TwoPointError::PointsTooClose:
        return QStringLiteral("the references are less than %1 degrees apart").arg(kMinimumSeparationKelvin);
    case TwoPointError::SensorFault: return QStringLiteral("the sensor failed (open, or beyond 65534 ohm) at a point");
    case TwoPointError::ResistanceNotPositive: return QStringLiteral("the sensor reads 0 ohm (shorted) at a point");
    case TwoPointError::ResistanceUnchanged:
        return QStringLiteral("the resistance did not change between the baths: is the sensor in them?");
    case TwoPointError::OutOfRange:
        return QStringLiteral("the B value is outside %1 to %2 (a resistance that rose with the temperature gives "
                              "a negative one)")
            .arg(kBValueRegisterMin)
            .arg(kBValueRegisterMax);
    }
    return {};
}

QString OffsetRefusal(CalibrationError e)
{
    switch (e) {
    case CalibrationError::None: break;
    case CalibrationError::ReferenceNotNumber: return QStringLiteral("the reference is not a number");
    case CalibrationError::NoReadings: return QStringLiteral("no readings");
    case CalibrationError::SensorError: return QStringLiteral("the channel shows a failed sensor");
    case CalibrationError::OutOfRange: return QStringLiteral("the new offset does not fit -327.68 to 327.67");
    }
    return {};
}

// Says why on stderr; the first reason is the record's.
void Say(CalibrationFacts& facts, const QString& text)
{
    PrintError(text);
    if (facts.reason.isEmpty())
        facts.reason = text;
}

OutputField Field(const QString& name, const QString& text)
{
    return OutputField{name, OutputValue::Number(text), false};
}

// The one-point method: the new offset from the mean of the readings, written and read back.
int SetOffset(ModuleSession& session, const CalibratePlan& plan, bool hundredths, OutputRecord& record,
              CalibrationFacts& facts)
{
    const uint16_t offsetRegister = Reg::Offset1 + static_cast<uint16_t>(plan.channel - 1);
    RtuReply failure;
    const auto current = session.Read({offsetRegister}, failure);
    if (!current) {
        Say(facts,
            QStringLiteral("Reading the offset at %1 failed: %2.").arg(session.Where(), ReplyFailureText(failure)));
        return kExitNoReply;
    }
    facts.offsetBefore = static_cast<int16_t>(current->value(offsetRegister));
    facts.offsetAfter = facts.offsetBefore; // until a write is confirmed otherwise
    QString error;
    const auto readings = MeasureChannel(session, plan.channel, plan.readings, hundredths, error);
    if (!readings) {
        Say(facts, error);
        return kExitNoReply;
    }
    CalibrationInput input;
    input.currentOffset = static_cast<int16_t>(current->value(offsetRegister));
    input.reference = plan.atText;
    input.readings = readings->temperatures;
    input.hundredths = hundredths;
    const CalibrationResult result = ComputeCalibration(input);
    if (result.error != CalibrationError::None) {
        Say(facts,
            QStringLiteral("Channel %1: no offset written: %2.").arg(plan.channel).arg(OffsetRefusal(result.error)));
        return kExitRefused;
    }
    const QString name = QStringLiteral("offset%1").arg(plan.channel);
    const ApplyOutcome outcome =
        ApplyWrites(session, {ValueWrite{name, offsetRegister, static_cast<int>(result.newOffset), false}});
    facts.offsetAfter = outcome.readBack.contains(offsetRegister)
                            ? std::optional<int>(static_cast<int16_t>(outcome.readBack.value(offsetRegister)))
                            : std::nullopt;
    if (!outcome.failure.isEmpty())
        Say(facts, outcome.failure);
    if (outcome.exitCode != kExitOk)
        return outcome.exitCode;
    record << Field(QStringLiteral("mean"), HundredthsText(result.mean))
           << Field(QStringLiteral("offset-before"), OffsetText(input.currentOffset))
           << Field(QStringLiteral("offset"), OffsetText(result.newOffset));
    const auto after = MeasureChannel(session, plan.channel, 1, hundredths, error);
    if (!after) {
        Say(facts, error);
        return kExitNoReply;
    }
    const std::optional<int64_t> afterMean = MeanHundredths(after->temperatures, hundredths);
    record << Field(QStringLiteral("reading-after"), afterMean ? HundredthsText(*afterMean) : QStringLiteral("error"));
    return kExitOk;
}

std::optional<FirstPoint> TakePoint(ModuleSession& session, const CalibratePlan& plan, int64_t celsius, bool hundredths,
                                    uint16_t id, CalibrationFacts& facts)
{
    QString error;
    const auto readings = MeasureChannel(session, plan.channel, plan.readings, hundredths, error);
    if (!readings) {
        Say(facts, error);
        return std::nullopt;
    }
    FirstPoint p;
    p.id = id;
    p.channel = plan.channel;
    p.celsiusHundredths = celsius;
    p.resistances = readings->resistances;
    p.sensorFault = !MeanHundredths(readings->temperatures, hundredths).has_value();
    return p;
}

// The second bath: B from both points, written and read back, then the offset here.
int FinishTwoPoint(ModuleSession& session, const CalibratePlan& plan, const FirstPoint& first, bool hundredths,
                   OutputWriter& out, CalibrationFacts& facts)
{
    facts.reference1 = first.celsiusHundredths;
    facts.ohms1 = MeanResistance(first.resistances);
    const auto second = TakePoint(session, plan, plan.at, hundredths, first.id, facts);
    if (!second)
        return kExitNoReply;
    facts.ohms2 = MeanResistance(second->resistances);
    // The B value before, so that the record holds it whether or not a new one is written.
    const uint16_t bRegister = Reg::BValue1 + static_cast<uint16_t>(plan.channel - 1);
    RtuReply failure;
    const auto before = session.Read({bRegister}, failure);
    if (!before) {
        Say(facts,
            QStringLiteral("Reading the B value at %1 failed: %2.").arg(session.Where(), ReplyFailureText(failure)));
        return kExitNoReply;
    }
    facts.bBefore = static_cast<int16_t>(before->value(bRegister));
    facts.bAfter = facts.bBefore;
    const TwoPointResult b =
        ComputeBValue({first.celsiusHundredths / 100.0, first.resistances, first.sensorFault},
                      {second->celsiusHundredths / 100.0, second->resistances, second->sensorFault});
    if (b.error != TwoPointError::None) {
        Say(facts, QStringLiteral("Channel %1: nothing written: %2.").arg(plan.channel).arg(TwoPointRefusal(b.error)));
        return kExitRefused;
    }
    const ApplyOutcome outcome =
        ApplyWrites(session, {ValueWrite{QStringLiteral("b%1").arg(plan.channel), bRegister, b.bRegister, false}});
    facts.bAfter = outcome.readBack.contains(bRegister)
                       ? std::optional<int>(static_cast<int16_t>(outcome.readBack.value(bRegister)))
                       : std::nullopt;
    if (!outcome.failure.isEmpty())
        Say(facts, outcome.failure);
    if (outcome.exitCode != kExitOk)
        return outcome.exitCode;
    OutputRecord record{Field(QStringLiteral("channel"), QString::number(plan.channel)),
                        Field(QStringLiteral("point1"), HundredthsText(first.celsiusHundredths)),
                        Field(QStringLiteral("ohms1"), QString::number(b.meanOhms1, 'f', 1)),
                        Field(QStringLiteral("point2"), HundredthsText(second->celsiusHundredths)),
                        Field(QStringLiteral("ohms2"), QString::number(b.meanOhms2, 'f', 1)),
                        Field(QStringLiteral("b-before"), UserValueText(bRegister, before->value(bRegister))),
                        Field(QStringLiteral("b"), QString::number(b.bRegister))};
    const int code = SetOffset(session, plan, hundredths, record, facts);
    if (code == kExitOk)
        out.Write(record);
    return code;
}

// The calibration on an open session; the facts gather what the record keeps.
int Calibrate(ModuleSession& session, const CalibratePlan& plan, const std::optional<FirstPoint>& stored,
              bool hundredths, OutputWriter& out, CalibrationFacts& facts)
{
    QString error;
    const std::optional<uint16_t> id = session.ReadHardwareId(error);
    if (!id) {
        Say(facts, error);
        return kExitNoReply;
    }
    facts.moduleId = *id;
    if (plan.mode == Mode::OnePoint) {
        OutputRecord record{Field(QStringLiteral("channel"), QString::number(plan.channel))};
        const int code = SetOffset(session, plan, hundredths, record, facts);
        if (code == kExitOk)
            out.Write(record);
        return code;
    }
    if (plan.mode == Mode::SecondPoint) {
        if (stored->id != *id) {
            facts.reference1 = stored->celsiusHundredths;
            Say(facts, QStringLiteral("%1 holds the first point of module %2; the module here is %3. Nothing was "
                                      "written.")
                           .arg(plan.statePath)
                           .arg(stored->id)
                           .arg(*id));
            return kExitRefused;
        }
        const int code = FinishTwoPoint(session, plan, *stored, hundredths, out, facts);
        if (code == kExitOk)
            QFile::remove(plan.statePath); // used: a later run must not reuse an old bath
        return code;
    }
    const int64_t firstBath = plan.mode == Mode::BothPoints ? plan.first : plan.at;
    facts.reference1 = firstBath;
    const auto first = TakePoint(session, plan, firstBath, hundredths, *id, facts);
    if (!first)
        return kExitNoReply;
    if (first->sensorFault || first->resistances.contains(kResistanceSaturated) || first->resistances.contains(0)) {
        Say(facts,
            QStringLiteral("Channel %1: the sensor failed in the first bath; nothing stored.").arg(plan.channel));
        return kExitRefused;
    }
    if (plan.mode == Mode::FirstPoint) {
        if (!WriteFirstPoint(plan.statePath, *first, error)) {
            Say(facts, error);
            return kExitNoReply;
        }
        out.Write({Field(QStringLiteral("channel"), QString::number(plan.channel)),
                   Field(QStringLiteral("point1"), HundredthsText(first->celsiusHundredths)),
                   Field(QStringLiteral("ohms1"), QString::number(MeanResistance(first->resistances), 'f', 1)),
                   OutputField{QStringLiteral("state"), OutputValue::Text(plan.statePath), false}});
        return kExitOk;
    }
    // Both points in one run: the operator moves the sensor and presses Enter.
    PrintError(QStringLiteral("calibrate: first point taken; put channel %1's sensor in the bath at %2 degrees and "
                              "press Enter.")
                   .arg(plan.channel)
                   .arg(HundredthsText(plan.at)));
    char line[256];
    if (!std::fgets(line, sizeof line, stdin)) {
        Say(facts, QStringLiteral("calibrate: no Enter came (end of input); nothing was written."));
        return kExitUsage;
    }
    return FinishTwoPoint(session, plan, *first, hundredths, out, facts);
}

int RunCalibrate(const CommandLine& c, OutputWriter& out)
{
    QString error;
    const std::optional<CalibratePlan> plan = PlanOf(c, error);
    if (!plan) {
        PrintError(error);
        return kExitUsage;
    }
    std::optional<FirstPoint> stored;
    if (plan->mode == Mode::SecondPoint) {
        stored = ReadFirstPoint(plan->statePath, plan->channel, error);
        if (!stored) {
            PrintError(error);
            return kExitUsage;
        }
        if (const auto refused = SeparationRefusal(stored->celsiusHundredths, plan->at)) {
            PrintError(*refused);
            return kExitUsage;
        }
    }
    std::optional<JobRecords> records = OpenJobRecords(c, error);
    if (!records) {
        PrintError(error);
        return kExitUsage;
    }
    ModuleSession session(c.line);
    if (!session.Open())
        return kExitNoReply;
    const ProductionRecord job = JobRecord(QStringLiteral("calibrate"), c, records->batch);
    CalibrationFacts facts;
    facts.tool = job.tool;
    facts.station = job.station;
    facts.line = job.line;
    facts.batch = job.batch;
    facts.channel = plan->channel;
    facts.twoPoint = plan->mode != Mode::OnePoint;
    facts.reference2 = plan->at;
    const int code = Calibrate(session, *plan, stored, c.line.hundredths, out, facts);
    // The first bath alone changes nothing on the module: no record.
    if (plan->mode == Mode::FirstPoint)
        return code;
    facts.passed = code == kExitOk;
    if (!facts.passed && facts.reason.isEmpty())
        facts.reason = QStringLiteral("exit code %1").arg(code);
    KeepRecord(*records, CalibrationRecord(facts));
    return code;
}

} // namespace

const CommandEntry& CalibrateEntry()
{
    static const CommandEntry e{
        QStringLiteral("calibrate"),
        QStringLiteral("calibrate --channel N (--at T [--first-point|--two-point] | --point1 T1 --point2 T2) "
                       "[--readings K] [--state FILE] [--batch NAME] [--records URL | --no-records]"),
        QStringLiteral("one point: set the channel's offset so it reads T; two points: work out its B value from "
                       "two baths, write it, then set the offset at the second"),
        WithRecordOptions({{QStringLiteral("--channel"), QStringLiteral("--at"), QStringLiteral("--point1"),
                            QStringLiteral("--point2"), QStringLiteral("--readings"), QStringLiteral("--state")},
                           {QStringLiteral("--first-point"), QStringLiteral("--two-point")}}),
        RunCalibrate,
        true,
        true};
    return e;
}
