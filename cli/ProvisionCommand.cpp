// provision --from-station N [--file SETUP.json] [--count K]: the bench loop.
// Waits for a module at the line options' settings (the factory 9600 8N1 by
// default) answering at station 0 (so it must be alone on the line: every module
// there would obey), gives it station N and the file's set-up through the
// core's set-up transfer (which then addresses the module at station N),
// verifies, prints PASS or FAIL, waits until it is unplugged or stops answering,
// then goes on with the next station. Ctrl-C prints the tally.
// Each verdict leaves a record (see JobRecords.h). A station the batch
// (--batch NAME, else this run) gave to another module is refused: nothing is
// written to the module and the next module gets the next station.
#include "CheckCommand.h"
#include "ExitCode.h"
#include "JobRecords.h"
#include "Messages.h"
#include "ModuleCommands.h"
#include "ModuleSession.h" // PortAndDevice
#include "ModuleSetupIo.h"
#include "RegisterMap.h"
#include "RtuFrame.h"
#include "StopSignal.h"
#include "TemperatureRow.h"

#include <QCoreApplication>

#include <QDateTime>

namespace {

constexpr int kProbeIntervalMs = 300;

struct ProvisionPlan
{
    int from = 1;
    int count = 0; // 0: until stopped
    std::optional<ModuleSetup> setup;
    std::optional<CheckPlan> check; // --check: the fit-to-ship check after set-up
};

std::optional<ProvisionPlan> PlanOf(const CommandLine& c, QString& error)
{
    ProvisionPlan plan;
    if (!c.words.isEmpty()) {
        error = QStringLiteral("provision takes no words; \"%1\" is one.").arg(c.words.front());
        return std::nullopt;
    }
    const std::optional<int> from = OptionInteger(c.values.value(QStringLiteral("--from-station")), 1, 247);
    if (!from) {
        error = c.values.contains(QStringLiteral("--from-station"))
                    ? QStringLiteral("--from-station %1: the first station must be a whole number from 1 to 247.")
                          .arg(c.values.value(QStringLiteral("--from-station")))
                    : QStringLiteral("provision needs --from-station N, the station of the first module.");
        return std::nullopt;
    }
    plan.from = *from;
    if (c.values.contains(QStringLiteral("--count"))) {
        const std::optional<int> n = OptionInteger(c.values.value(QStringLiteral("--count")), 1, 247 - plan.from + 1);
        if (!n) {
            error =
                QStringLiteral("--count %1: the count must be a whole number from 1 to %2, so that the last station is "
                               "at most 247.")
                    .arg(c.values.value(QStringLiteral("--count")))
                    .arg(247 - plan.from + 1);
            return std::nullopt;
        }
        plan.count = *n;
    }
    if (c.values.contains(QStringLiteral("--file"))) {
        const QString path = c.values.value(QStringLiteral("--file"));
        const ParameterRead read = ReadParameterFile(path);
        if (const ParameterError* e = std::get_if<ParameterError>(&read)) {
            error = QStringLiteral("%1: %2").arg(path, e->message);
            return std::nullopt;
        }
        plan.setup = std::get<ModuleSetup>(read);
        // The station is provision's own (--from-station); the rest must be writable.
        if (const std::optional<QString> refused = SetupRefusal(*plan.setup, false)) {
            error = QStringLiteral("%1: %2").arg(path, *refused);
            return std::nullopt;
        }
    }
    if (c.flags.contains(QStringLiteral("--check"))) {
        plan.check = CheckPlanOf(c, false, error);
        if (!plan.check)
            return std::nullopt;
    } else {
        for (const QString& option : CheckValueOptions())
            if (c.values.contains(option)) {
                error = QStringLiteral("%1 belongs to the check: give --check too.").arg(option);
                return std::nullopt;
            }
    }
    return plan;
}

// Asks the module on the line for its ID.
RtuReply ProbeId(JobLine& line)
{
    return line.Probe(ReadRequest(static_cast<uint8_t>(line.Station()), Reg::HardwareId, 1));
}

// Waits until a module answers at station 0 at the line's settings; false when stopped.
bool WaitForModule(JobLine& line)
{
    while (!StopRequested()) {
        if (line.IsOpen() || line.Reopen()) {
            const RtuReply reply = ProbeId(line);
            if (reply.ok())
                return true;
            if (reply.outcome == RtuOutcome::LineFailure)
                line.Close();
        }
        SleepUnlessStopped(kProbeIntervalMs);
    }
    return false;
}

// Waits until the module stops answering or its adapter goes; false when stopped.
bool WaitForUnplug(JobLine& line)
{
    while (!StopRequested()) {
        if (!line.IsOpen())
            return true;
        const RtuReply reply = ProbeId(line);
        if (!reply.ok()) {
            if (reply.outcome == RtuOutcome::LineFailure)
                line.Close();
            return true;
        }
        SleepUnlessStopped(kProbeIntervalMs);
    }
    return false;
}

// The stations this batch gave, to which module: from this run and, with
// --batch, from the records of earlier runs and other benches.
class StationsGiven
{
public:
    explicit StationsGiven(JobRecords& records) : records(records) {}

    // The module another than this one was given the station, if any.
    std::optional<qint64> OtherHolder(int station, qint64 id) const
    {
        if (const auto it = given.find(station); it != given.end() && it.value() != id)
            return it.value();
        if (!records.keeper || records.batch.isEmpty())
            return std::nullopt;
        QString error;
        const std::optional<QList<ProductionRecord>> earlier =
            records.keeper->Store().List({std::nullopt, records.batch, station, true}, error);
        for (const ProductionRecord& r : earlier.value_or(QList<ProductionRecord>{}))
            if (r.job == u"provision" && r.moduleId && *r.moduleId != id)
                return *r.moduleId;
        return std::nullopt;
    }
    void Give(int station, qint64 id) { given.insert(station, id); }

private:
    JobRecords& records;
    QMap<int, qint64> given;
};

struct Verdict
{
    bool ok = false;
    bool stationTaken = false; // refused: the batch gave the station to another module
    QString line;              // the PASS or FAIL line
};

// One module: returns the verdict, and fills the record.
Verdict ProvisionOne(JobLine& line, int station, const ProvisionPlan& plan, const StationsGiven& stations,
                     ProductionRecord& record)
{
    const std::optional<ModuleSetup>& file = plan.setup;
    record.station = station;
    const auto fail = [&record](const QString& verdictLine, const QString& reason) {
        record.reason = reason;
        return Verdict{false, false, verdictLine};
    };
    QString error;
    const std::optional<ModuleSetup> current = ReadModuleSetup(line, error);
    if (!current)
        return fail(QStringLiteral("FAIL station=%1 reason=\"%2\"").arg(station).arg(error), error);
    record.moduleId = current->id;
    record.values = SetupValueChanges(current, std::nullopt);
    const QString id = QString::number(current->id.value_or(0));
    if (const std::optional<qint64> other = stations.OtherHolder(station, current->id.value_or(0))) {
        const QString reason = QStringLiteral("station %1 was given to module %2 in this batch; nothing was written")
                                   .arg(station)
                                   .arg(*other);
        Verdict v = fail(QStringLiteral("FAIL station=%1 id=%2 reason=\"%3\"").arg(station).arg(id, reason), reason);
        v.stationTaken = true;
        return v;
    }
    ModuleSetup wanted = file.value_or(*current);
    wanted.station = station;
    const SetupWriteOutcome outcome = WriteModuleSetup(line, *current, wanted, false);
    record.values = SetupValueChanges(current, outcome.readBack);
    record.line = line.LineText();
    if (!outcome.readBack)
        return fail(QStringLiteral("FAIL station=%1 id=%2 reason=\"%3\"").arg(station).arg(id, outcome.failure),
                    outcome.failure);
    if (!outcome.readBack->SameSettings(wanted)) {
        const QString reason = QStringLiteral("the set-up read back differs");
        return fail(QStringLiteral("FAIL station=%1 id=%2 reason=\"%3\"").arg(station).arg(id, reason), reason);
    }
    if (plan.check) {
        const CheckOutcome check = RunModuleCheck(line, *plan.check);
        if (check.exitCode != kExitOk) {
            const QString reason = QStringLiteral("check: %1")
                                       .arg(check.failures.isEmpty() ? QStringLiteral("no reply")
                                                                     : check.failures.join(QStringLiteral("; ")));
            return fail(QStringLiteral("FAIL station=%1 id=%2 reason=\"%3\"").arg(station).arg(id, reason), reason);
        }
    }
    record.passed = true;
    return {true, false, QStringLiteral("PASS station=%1 id=%2 line=\"%3\"").arg(station).arg(id, line.LineText())};
}

int RunProvision(const CommandLine& c, OutputWriter&)
{
    QString error;
    const std::optional<ProvisionPlan> plan = PlanOf(c, error);
    if (!plan) {
        PrintError(error);
        return kExitUsage;
    }
    std::optional<JobRecords> records = OpenJobRecords(c, error);
    if (!records) {
        PrintError(error);
        return kExitUsage;
    }
    if (records->batch.isEmpty())
        records->batch = QStringLiteral("provision-%1-%2")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ")))
                             .arg(QCoreApplication::applicationPid());
    StationsGiven stations(*records);
    CatchStopSignals();
    LineOptions factory = c.line;
    factory.station = 0; // a module alone on the line answers there, whatever its own station
    int passed = 0, failed = 0;
    int station = plan->from;
    PrintError(QStringLiteral("provision: waiting for a module at %1 on %2.")
                   .arg(LineSummary(factory.baud, factory.parity, factory.stopBits), PortAndDevice(factory)));
    while (!StopRequested() && (plan->count == 0 || passed < plan->count)) {
        JobLine line(factory);
        if (!WaitForModule(line))
            break;
        ProductionRecord record = JobRecord(QStringLiteral("provision"), c, records->batch);
        record.line = LineSummary(factory.baud, factory.parity, factory.stopBits);
        const Verdict verdict = ProvisionOne(line, station, *plan, stations, record);
        // Each verdict with its time, then what became of its record.
        PrintOut(TemperatureTimeText(QDateTime::currentDateTimeUtc()) + u' ' + verdict.line + u'\n');
        KeepRecord(*records, record);
        if (verdict.stationTaken && station < kHighestStation) {
            ++station; // the next module gets the next station; this one keeps what it had
            ++failed;
        } else if (verdict.ok) {
            stations.Give(station, record.moduleId.value_or(0));
            ++passed;
            ++station;
        } else {
            ++failed;
        }
        if (plan->count != 0 && passed >= plan->count)
            break;
        PrintError(QStringLiteral("provision: waiting for the module to be unplugged."));
        if (!WaitForUnplug(line))
            break;
        PrintError(QStringLiteral("provision: waiting for the next module (station %1).").arg(station));
    }
    PrintError(QStringLiteral("provision: %1 passed, %2 failed; the next station is %3.")
                   .arg(passed)
                   .arg(failed)
                   .arg(station));
    return failed == 0 ? kExitOk : kExitNoReply;
}

} // namespace

const CommandEntry& ProvisionEntry()
{
    static const CommandEntry e{
        QStringLiteral("provision"),
        QStringLiteral("provision --from-station N [--file SETUP.json] [--count K] [--check --reference T "
                       "--tolerance D] [--batch NAME] [--records URL | --no-records]"),
        QStringLiteral("give modules at the factory settings stations N, N+1 ... one after another, with the file's "
                       "set-up; it writes at station 0, so each module must be alone on the line"),
        WithRecordOptions(
            {QStringList{QStringLiteral("--from-station"), QStringLiteral("--file"), QStringLiteral("--count")} +
                 CheckValueOptions(),
             {QStringLiteral("--check")}}),
        RunProvision,
        true};
    return e;
}
