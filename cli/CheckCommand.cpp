// check --tolerance D (--reference T | --reference-station N) [--file SETUP.json]:
// PASS only when every part of the fit-to-ship check holds; FAIL names each part
// that does not. Each check that reaches a module leaves a record (see
// JobRecords.h): its ID, the reference, the tolerance and each channel's mean,
// PASS or FAIL with the checks that failed.
#include "CheckCommand.h"

#include "ChannelMeasure.h" // HundredthsText, CelsiusOption, ReadingsOption
#include "DecimalText.h"
#include "ExitCode.h"
#include "JobStart.h"
#include "Messages.h"
#include "ModuleCheckRun.h"
#include "ModuleCommands.h"
#include "ModuleSetupIo.h"
#include "RtuFrame.h"
#include "ValueNames.h"

namespace {

// 100.00 degrees; the limit itself is accepted.
constexpr int64_t kMaxToleranceHundredths = 10000;

// Puts a channel's verdict into words for the failure list. The reference matters only to the
// tolerance case, where the plus sign is added here because HundredthsText writes only a minus: a
// deviation of 15 from 2500 reads "+0.15 from 25.00".
QString VerdictText(const ChannelCheck& check, int64_t reference)
{
    switch (check.verdict) {
    case ChannelVerdict::Pass: return QStringLiteral("pass");
    case ChannelVerdict::NoReadings: return QStringLiteral("no readings");
    case ChannelVerdict::SensorFault: return QStringLiteral("sensor fault");
    case ChannelVerdict::ResistanceImplausible:
        return QStringLiteral("resistance outside %1 to %2 ohm (sensor missing or shorted)")
            .arg(kPlausibleOhmsMin)
            .arg(kPlausibleOhmsMax);
    case ChannelVerdict::OutsideTolerance:
        return QStringLiteral("outside the tolerance (%1%2 from %3)")
            .arg(check.deviationHundredths > 0 ? QStringLiteral("+") : QString())
            .arg(HundredthsText(check.deviationHundredths), HundredthsText(reference));
    }
    return {};
}

OutputField OutField(const QString& name, const QString& text, bool number = false)
{
    return OutputField{name, number ? OutputValue::Number(text) : OutputValue::Text(text), false};
}

// The set-up keys that --calibrated leaves out of the file comparison. They are matched by exact
// text against the keys DiffSetups reports, so a key renamed there must be renamed here too.
bool IsCalibrationKey(const QString& key)
{
    return key == QLatin1String("offset1") || key == QLatin1String("offset2") || key == QLatin1String("b1") ||
           key == QLatin1String("b2");
}

// The values a check's record keeps: what it was measured against and what it
// read, each one value (before and after alike: a check writes nothing).
QList<ValueChange> CheckValues(const CheckPlan& plan, const OutputRecord& record)
{
    QList<ValueChange> values;
    const auto add = [&values](const QString& name, const QString& value) {
        values << ValueChange{name, value, value};
    };
    // Written only when the reference was measured: the station number, then the name of the
    // channel read there.
    if (!plan.reference)
        add(QStringLiteral("reference-station"),
            QStringLiteral("%1 %2").arg(plan.referenceStation).arg(TemperatureName(plan.referenceChannel)));
    // Copies what the check got as far as putting in its output record. After a lost reply that
    // record may be empty or stop at the reference, and just those fields are kept. A value shown
    // as "error" is copied as that word.
    for (const OutputField& field : record) {
        if (field.name == QLatin1String("reference") || field.name == TemperatureName(1) ||
            field.name == TemperatureName(2))
            add(field.name, field.value.text);
    }
    add(QStringLiteral("tolerance"), HundredthsText(plan.tolerance));
    if (plan.file)
        add(QStringLiteral("set-up"),
            plan.calibrated ? QStringLiteral("file, calibration aside") : QStringLiteral("file"));
    return values;
}

// The module's ID (one request, as the window's ID button makes it); none with the sentence.
std::optional<uint16_t> ReadHardwareId(JobLine& line, QString& error)
{
    // Runs one signal-driven request to its end as a plain call. The handlers store the outcome in
    // the locals below, and they are connected before Issue so that no outcome is missed; Run then
    // waits for either signal.
    ToolRequests requests(line.Sources());
    std::optional<uint16_t> id;
    std::optional<ToolRequests::Problem> problem;
    QObject::connect(&requests, &ToolRequests::Answered, [&](int32_t, const QByteArray& reply) {
        const QList<uint16_t> registers = ReplyRegisters(reply);
        // The ID is one register, so a reply with none or with several counts as a bad reply even
        // though the module answered.
        if (registers.size() == 1)
            id = registers.front();
        else
            problem = ToolRequests::Problem::BadReply;
    });
    QObject::connect(&requests, &ToolRequests::Failed, [&](ToolRequests::Problem p) { problem = p; });
    JobLoop loop;
    loop.EndOn(&requests, &ToolRequests::Answered);
    loop.EndOn(&requests, &ToolRequests::Failed);
    requests.Issue(ModuleRequest::kReadId);
    loop.Run();
    // Success is judged by the ID alone. Should the loop end with neither an ID nor a problem
    // noted, the sentence falls back to a bad reply.
    if (!id)
        error = QStringLiteral("Reading the ID at %1 failed: %2.")
                    .arg(line.Where(), line.FailureText(problem.value_or(ToolRequests::Problem::BadReply)));
    return id;
}

// The check on an open line, the record filled in as it goes.
int CheckModule(JobLine& line, const CheckPlan& plan, OutputWriter& out, ProductionRecord& record)
{
    QString error;
    // The ID comes first so that the record names the module whatever the check then finds.
    // Without it nothing is measured, and the sentence is both printed and recorded here.
    const std::optional<uint16_t> id = ReadHardwareId(line, error);
    if (!id) {
        PrintError(error);
        record.reason = error;
        return kExitNoReply;
    }
    record.moduleId = *id;
    const CheckOutcome outcome = RunModuleCheck(line, plan);
    // Taken before the exit code is looked at, so a check that lost the line halfway still records
    // its tolerance and any reference or means it reached.
    record.values = CheckValues(plan, outcome.record);
    if (outcome.exitCode == kExitNoReply) {
        // RunModuleCheck has already printed this sentence, so it is only recorded here. No output
        // record is written in this case, as there is no verdict.
        record.reason = outcome.noReply;
        return kExitNoReply;
    }
    record.passed = outcome.exitCode == kExitOk;
    record.reason = outcome.failures.join(QStringLiteral("; "));
    out.Write(outcome.record);
    return outcome.exitCode;
}

// Both channels read by the core's check at the sources' station: the readings
// and each channel's verdict, or none with the sentence.
struct Measurement
{
    // Both arrays are indexed by channel minus one.
    ChannelReadings readings[2];
    ChannelCheck checks[2];
};

std::optional<Measurement> Measure(JobLine& line, const ToolSources& sources, const QString& where,
                                   const CheckPlan& plan, int64_t reference, QString& error)
{
    // Drives the core's run as a blocking call: Measured delivers the raw readings, Done the
    // verdicts, Failed the reason. The result counts only if Done arrived. The sources and where
    // must name the same station, since the first decides who is asked and the second only what
    // the error says.
    ModuleCheckRun run(sources);
    Measurement m;
    bool done = false;
    ToolRequests::Problem problem = ToolRequests::Problem::None;
    QObject::connect(&run, &ModuleCheckRun::Measured, [&](const ChannelReadings& c1, const ChannelReadings& c2) {
        m.readings[0] = c1;
        m.readings[1] = c2;
    });
    QObject::connect(&run, &ModuleCheckRun::Done, [&](const ChannelCheck& c1, const ChannelCheck& c2) {
        m.checks[0] = c1;
        m.checks[1] = c2;
        done = true;
    });
    QObject::connect(&run, &ModuleCheckRun::Failed, [&](ToolRequests::Problem p) { problem = p; });
    JobLoop loop;
    loop.EndOn(&run, &ModuleCheckRun::Done);
    loop.EndOn(&run, &ModuleCheckRun::Failed);
    run.Start(reference, plan.tolerance, plan.readings);
    loop.Run();
    if (!done) {
        error = QStringLiteral("Reading the channels at %1 failed: %2.").arg(where, line.FailureText(problem));
        return std::nullopt;
    }
    return m;
}

int RunCheck(const CommandLine& c, OutputWriter& out)
{
    QString error;
    // Options and stray words are checked before the job starts, so a usage error ends here
    // without a request to the module or a record.
    const std::optional<CheckPlan> plan = CheckPlanOf(c, true, error);
    if (!plan) {
        PrintError(error);
        return kExitUsage;
    }
    if (!c.words.isEmpty()) {
        PrintError(QStringLiteral("check takes no words; \"%1\" is one.").arg(c.words.front()));
        return kExitUsage;
    }
    // --tolerance takes hundredths of a degree: the channels are read in the 0.01 degree
    // registers (--hundredths is still taken, and says the same).
    LineOptions options = c.line;
    options.hundredths = true;
    StartedJob<JobLine> started = StartJob<JobLine>(c, options, RecordsRefusal::Plain);
    if (!started)
        return started.exitCode;
    JobRecords& records = started.records;
    ProductionRecord record = JobRecord(QStringLiteral("check"), c, records.batch);
    const int code = CheckModule(*started.line, *plan, out, record);
    // Gives a check that did not pass a reason in its record even when no step supplied one.
    if (!record.passed && record.reason.isEmpty())
        record.reason = QStringLiteral("exit code %1").arg(code);
    // The verdict is out before the record: whatever becomes of it, the exit code stands.
    KeepRecord(records, record);
    return RecordsExit(records, code);
}

// Makes the same tests as the start of RunCheck, in the same order and with the same sentences,
// but returns the sentence instead of printing it; an empty string means the command is accepted.
// Change the two together. Through CheckPlanOf this also reads the file given with --file.
QString CheckRefusal(const CommandLine& c)
{
    QString error;
    if (!CheckPlanOf(c, true, error))
        return error;
    if (!c.words.isEmpty())
        return QStringLiteral("check takes no words; \"%1\" is one.").arg(c.words.front());
    return QString();
}

} // namespace

// The options that take a value and belong to the check itself. --file is not among them;
// CheckEntry adds it for the check command.
QStringList CheckValueOptions()
{
    return {QStringLiteral("--reference"), QStringLiteral("--tolerance"), QStringLiteral("--reference-station"),
            QStringLiteral("--reference-channel"), QStringLiteral("--readings")};
}

// Turns the options into a plan without touching the line. The tests run in order and the first
// that fails supplies the sentence, so one mistake is reported at a time.
std::optional<CheckPlan> CheckPlanOf(const CommandLine& c, bool withStation, QString& error)
{
    CheckPlan plan;
    const bool byValue = c.values.contains(QStringLiteral("--reference"));
    const bool byStation = c.values.contains(QStringLiteral("--reference-station"));
    // Equal means both references were given or neither was; exactly one is needed.
    if (byValue == byStation) {
        error = withStation ? QStringLiteral("The check needs one reference: --reference T (degrees) or "
                                             "--reference-station N (a reference module on the same line).")
                            : QStringLiteral("The check needs --reference T, the bath's temperature in degrees.");
        return std::nullopt;
    }
    if (byStation && !withStation) {
        error = QStringLiteral("--reference-station: provision's module is alone on the line; give --reference T.");
        return std::nullopt;
    }
    if (byValue) {
        plan.reference =
            CelsiusOption(QStringLiteral("--reference"), c.values.value(QStringLiteral("--reference")), error);
        if (!plan.reference)
            return std::nullopt;
    } else {
        const QString text = c.values.value(QStringLiteral("--reference-station"));
        const std::optional<int> station = OptionInteger(text, 1, kHighestStation);
        // The reference must be another module than the one checked: with -a 5, station 5 would be
        // compared with itself. Station 0 is the Modbus broadcast address, which no module
        // answers, so nothing could be read from the checked module.
        if (!station || *station == c.line.station || c.line.station == 0) {
            error = QStringLiteral("--reference-station %1: the reference module's station is 1 to 247 and not the "
                                   "checked module's (-a, not 0).")
                        .arg(text);
            return std::nullopt;
        }
        plan.referenceStation = *station;
        if (c.values.contains(QStringLiteral("--reference-channel"))) {
            const std::optional<int> channel =
                OptionInteger(c.values.value(QStringLiteral("--reference-channel")), 1, 2);
            if (!channel) {
                error = QStringLiteral("--reference-channel is 1 or 2.");
                return std::nullopt;
            }
            plan.referenceChannel = *channel;
        }
    }
    const QString toleranceText = c.values.value(QStringLiteral("--tolerance"));
    const std::optional<int64_t> tolerance = ScaledDecimal(toleranceText, 2);
    // A missing option arrives as empty text and is refused here too, with a sentence that leaves
    // out the quoted value. The comparison at three places refuses a third decimal: 0.155 gives
    // 155, which is not ten times a whole number.
    if (toleranceText.isEmpty() || !tolerance || *tolerance < 0 || *tolerance > kMaxToleranceHundredths ||
        ScaledDecimal(toleranceText, 3) != *tolerance * 10) {
        error = QStringLiteral("The check needs --tolerance D: degrees from 0 to 100 with at most two decimals%1.")
                    .arg(toleranceText.isEmpty() ? QString() : QStringLiteral(" (not \"%1\")").arg(toleranceText));
        return std::nullopt;
    }
    plan.tolerance = *tolerance;
    const std::optional<int> readings = ReadingsOption(c.values, plan.readings, error);
    if (!readings)
        return std::nullopt;
    plan.readings = *readings;
    // Without withStation, --file is not looked at here and plan.file stays empty, so a caller
    // that wants the set-up compared fills it in itself. For check, an unreadable file stops the
    // command before the line is used.
    if (withStation && c.values.contains(QStringLiteral("--file"))) {
        const QString path = c.values.value(QStringLiteral("--file"));
        const ParameterRead read = ReadParameterFile(path);
        if (const ParameterError* e = std::get_if<ParameterError>(&read)) {
            error = QStringLiteral("%1: %2").arg(path, e->message);
            return std::nullopt;
        }
        plan.file = std::get<ModuleSetup>(read);
    }
    plan.calibrated = c.flags.contains(QStringLiteral("--calibrated"));
    return plan;
}

CheckOutcome RunModuleCheck(JobLine& line, const CheckPlan& plan)
{
    // Works in up to three stages: the reference module if there is one, the checked module's two
    // channels, then the set-up. A lost reply ends the check at once, while findings gather in
    // failures so that one FAIL names them all.
    CheckOutcome outcome;
    QString error;
    // Prints the sentence, so callers must not print it again, and returns the outcome with
    // whatever the record held by then.
    const auto noReply = [&outcome](const QString& why) {
        PrintError(why);
        outcome.noReply = why;
        outcome.exitCode = kExitNoReply;
        return outcome;
    };
    int64_t reference = plan.reference.value_or(0);
    if (!plan.reference) {
        // The reference module's channel, measured by the same check at its station.
        const std::optional<Measurement> m =
            Measure(line, line.SourcesAt(plan.referenceStation), line.WhereAt(plan.referenceStation), plan, 0, error);
        if (!m)
            return noReply(error);
        const std::optional<int64_t> mean = MeanHundredths(m->readings[plan.referenceChannel - 1].temperatures, true);
        if (!mean) {
            outcome.failures << QStringLiteral("reference station %1 channel %2: sensor fault")
                                    .arg(plan.referenceStation)
                                    .arg(plan.referenceChannel);
        }
        // With no mean, 0 lets the checked module still be measured; referenceKnown below keeps it
        // from being shown or judged against.
        reference = mean.value_or(0);
    }
    outcome.record << OutField(QStringLiteral("station"), QString::number(line.Station()), true);
    // So far only the reference stage can have added a failure, so an empty list means the
    // reference is known. This must stay ahead of the channel loop, which adds failures of its
    // own.
    const bool referenceKnown = outcome.failures.isEmpty();
    outcome.record << OutField(QStringLiteral("reference"),
                               referenceKnown ? HundredthsText(reference) : QStringLiteral("error"), referenceKnown);
    const std::optional<Measurement> m = Measure(line, line.Sources(), line.Where(), plan, reference, error);
    if (!m)
        return noReply(error);
    for (int channel = 1; channel <= 2; ++channel) {
        const ChannelCheck& check = m->checks[channel - 1];
        // A mean is shown as a number only for these two verdicts; for the others the field holds
        // the word "error" as text.
        const bool shown = check.verdict == ChannelVerdict::Pass || check.verdict == ChannelVerdict::OutsideTolerance;
        outcome.record << OutField(TemperatureName(channel),
                                   shown ? HundredthsText(check.meanHundredths) : QStringLiteral("error"), shown);
        // Against an unknown reference only the sensor's own faults count.
        const bool failed = check.verdict != ChannelVerdict::Pass &&
                            (referenceKnown || check.verdict != ChannelVerdict::OutsideTolerance);
        if (failed)
            outcome.failures << QStringLiteral("%1: %2").arg(TemperatureName(channel), VerdictText(check, reference));
    }
    if (plan.file) {
        const std::optional<ModuleSetup> current = ReadModuleSetup(line, error);
        // A lost reply here outweighs the channel verdicts: the exit code is kExitNoReply even if
        // a channel had already failed, though the means stay in the record.
        if (!current)
            return noReply(error);
        for (const SetupChange& change : DiffSetups(*current, *plan.file, true)) {
            if (plan.calibrated && IsCalibrationKey(change.key))
                continue;
            outcome.failures << QStringLiteral("set-up: ") + SetupDifferenceText(change, *current, *plan.file);
        }
    }
    const bool pass = outcome.failures.isEmpty();
    // The result is known only now but is put first, so the record reads result, station,
    // reference, the two channels, failed. The last field is empty on PASS.
    outcome.record.prepend(OutField(QStringLiteral("result"), pass ? QStringLiteral("PASS") : QStringLiteral("FAIL")));
    outcome.record << OutField(QStringLiteral("failed"), outcome.failures.join(QStringLiteral("; ")));
    outcome.exitCode = pass ? kExitOk : kExitRefused;
    return outcome;
}

const CommandEntry& CheckEntry()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. --calibrated stands in the second list because it takes no value; CheckPlanOf
    // looks for it among the flags.
    static const CommandEntry e{
        QStringLiteral("check"),
        QStringLiteral(
            "check --tolerance D (--reference T | --reference-station N [--reference-channel C]) "
            "[--file SETUP.json [--calibrated]] [--readings K] [--batch NAME] [--records URL | --no-records]"),
        QStringLiteral("PASS when both sensors are present, both channels read within D degrees of the reference "
                       "and the set-up is the file's; else FAIL with each check that failed"),
        WithRecordOptions({CheckValueOptions() << QStringLiteral("--file"), {QStringLiteral("--calibrated")}}),
        RunCheck,
        true,
        false,
        false,
        CheckRefusal};
    return e;
}
