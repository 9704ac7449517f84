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
#include "CalibrationDrive.h"
#include "CalibrationRecord.h"
#include "ChannelMeasure.h"
#include "ExitCode.h"
#include "FirstPointFile.h"
#include "JobStart.h"
#include "Messages.h"
#include "ModuleCommands.h"
#include "TwoPointCalibration.h"

#include <QFile>
#include <cstdio>

namespace {

enum class Mode { OnePoint, FirstPoint, SecondPoint, BothPoints };

struct CalibratePlan
{
    Mode mode = Mode::OnePoint;
    int channel = 1;
    int readings = CalibrationRun::kDefaultReadings;
    int64_t at = 0;    // the (last) reference, 0.01 degree
    int64_t first = 0; // the first reference of BothPoints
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
    const std::optional<int> readings = ReadingsOption(c.values, CalibrationRun::kDefaultReadings, error);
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
    const auto reference = CelsiusOption(QStringLiteral("--at"), c.values.value(QStringLiteral("--at")), error);
    if (!reference)
        return std::nullopt;
    plan.at = *reference;
    plan.mode = firstPoint ? Mode::FirstPoint : twoPoint ? Mode::SecondPoint : Mode::OnePoint;
    return plan;
}

// The calibration on an open session; the facts gather what the record keeps.
int Calibrate(ModuleSession& session, const CalibratePlan& plan, const std::optional<FirstPoint>& stored,
              bool hundredths, OutputWriter& out, CalibrationFacts& facts)
{
    CalibrationLine line(session, hundredths);
    const CalibrationChoice choice{plan.channel, plan.readings, hundredths};
    if (plan.mode == Mode::OnePoint)
        return OnePointCalibration(line, choice, plan.at, out, facts);
    TwoBaths two(line, choice, facts);
    if (plan.mode == Mode::SecondPoint) {
        two.Restore(*stored);
        const int code = two.Finish(
            plan.at,
            [&](int here) {
                return QStringLiteral("%1 holds the first point of module %2; the module here is %3. Nothing was "
                                      "written.")
                    .arg(plan.statePath)
                    .arg(stored->id)
                    .arg(here);
            },
            out);
        if (code == kExitOk)
            QFile::remove(plan.statePath); // used: a later run must not reuse an old bath
        return code;
    }
    const int64_t firstBath = plan.mode == Mode::BothPoints ? plan.first : plan.at;
    if (!two.TakeFirst(firstBath))
        return two.FirstBathFailure();
    const TwoPointRun::FirstPoint first = *two.First();
    if (plan.mode == Mode::FirstPoint) {
        QString error;
        const FirstPoint kept{static_cast<uint16_t>(first.id), plan.channel, firstBath, first.resistances, false};
        if (!WriteFirstPoint(plan.statePath, kept, error)) {
            SayForRecord(facts, error);
            return kExitNoReply;
        }
        out.Write({NumberField(QStringLiteral("channel"), QString::number(plan.channel)),
                   NumberField(QStringLiteral("point1"), HundredthsText(firstBath)),
                   NumberField(QStringLiteral("ohms1"), QString::number(MeanResistance(first.resistances), 'f', 1)),
                   OutputField{QStringLiteral("state"), OutputValue::Text(plan.statePath), false}});
        return kExitOk;
    }
    // Both points in one run: the operator moves the sensor and presses Enter.
    PrintError(QStringLiteral("calibrate: first point taken; put channel %1's sensor in the bath at %2 degrees and "
                              "press Enter.")
                   .arg(plan.channel)
                   .arg(HundredthsText(plan.at)));
    char text[256];
    if (!std::fgets(text, sizeof text, stdin)) {
        SayForRecord(facts, QStringLiteral("calibrate: no Enter came (end of input); nothing was written."));
        return kExitUsage;
    }
    return two.Finish(
        plan.at,
        [&first](int here) {
            return QStringLiteral("The module here is %1, not module %2 of the first bath. Nothing was written.")
                .arg(here)
                .arg(first.id);
        },
        out);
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
        // This program stores no such point; one edited in is refused before anything is sent.
        if (stored->sensorFault) {
            PrintError(QStringLiteral("%1 holds a first point whose sensor had failed; take it again with "
                                      "--first-point.")
                           .arg(plan->statePath));
            return kExitUsage;
        }
    }
    StartedJob<ModuleSession> started = StartJob<ModuleSession>(c, c.line, RecordsRefusal::Plain);
    if (!started)
        return started.exitCode;
    ModuleSession& session = *started.line;
    JobRecords& records = started.records;
    const ProductionRecord job = JobRecord(QStringLiteral("calibrate"), c, records.batch);
    CalibrationFacts facts;
    facts.tool = job.tool;
    facts.station = job.station;
    facts.line = job.line;
    facts.batch = job.batch;
    facts.channel = plan->channel;
    facts.twoPoint = plan->mode != Mode::OnePoint;
    facts.reference2 = plan->at;
    // --at takes hundredths of a degree: the channel is read in the 0.01 degree registers
    // (--hundredths is still taken, and says the same).
    const int code = Calibrate(session, *plan, stored, true, out, facts);
    // The first bath alone changes nothing on the module: no record.
    if (plan->mode == Mode::FirstPoint)
        return code;
    facts.passed = code == kExitOk;
    if (!facts.passed && facts.reason.isEmpty())
        facts.reason = QStringLiteral("exit code %1").arg(code);
    KeepRecord(records, CalibrationRecord(facts));
    return RecordsExit(records, code);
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
