// provision --from-station N [--file SETUP.json] [--count K]: the bench loop.
// Waits for a module at the line options' settings (the factory 9600 8N1 by
// default) answering at station 0 (so it must be alone on the line: every module
// there would obey), gives it station N and the file's set-up through the
// core's set-up transfer (which then addresses the module at station N),
// verifies, prints PASS or FAIL, waits until it is unplugged or stops answering,
// then goes on with the next station. Ctrl-C prints the tally.
// Each verdict leaves a record (see JobRecords.h), begun in the queue before
// the first write. A module not at the factory settings (station 1, 9600 8N1)
// is refused unless --reprovision. A station the batch (--batch NAME, else this
// run) gave to another module is skipped: the module gets the next free one,
// and the line says so. Which stations the batch gave the store decides in one
// step (SqlRecordStore's claims), with the records still queued counted too; a
// run of a named batch that cannot learn them writes nothing, unless
// --offline-stations FROM-TO names a range this bench alone gives.
#include "ApplyWrites.h" // the line settings a set-up's codes stand for
#include "CheckCommand.h"
#include "ExitCode.h"
#include "JobStart.h"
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
    int count = 0;                              // 0: until stopped
    bool reprovision = false;                   // a module not at the factory settings is set up all the same
    std::optional<std::pair<int, int>> offline; // stations this bench alone gives, when the store cannot tell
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
    plan.reprovision = c.flags.contains(QStringLiteral("--reprovision"));
    if (c.values.contains(QStringLiteral("--offline-stations"))) {
        const QString text = c.values.value(QStringLiteral("--offline-stations"));
        const QStringList ends = text.split(u'-');
        const std::optional<int> low = ends.size() == 2 ? OptionInteger(ends[0], 1, 247) : std::nullopt;
        const std::optional<int> high = ends.size() == 2 ? OptionInteger(ends[1], 1, 247) : std::nullopt;
        if (!low || !high || *low > *high) {
            error = QStringLiteral("--offline-stations %1: give the range this bench alone uses as FROM-TO, two "
                                   "stations from 1 to 247, the first not above the second.")
                        .arg(text);
            return std::nullopt;
        }
        plan.offline = std::pair{*low, *high};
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
            if (reply.outcome == RequestOutcome::LineGone)
                line.Close();
        }
        WaitUnlessStopped(kProbeIntervalMs);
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
            if (reply.outcome == RequestOutcome::LineGone)
                line.Close();
            return true;
        }
        WaitUnlessStopped(kProbeIntervalMs);
    }
    return false;
}

// The stations this batch gave, to which module: from this run and, with
// records, from the store (which claims the station in the same step) and the
// records still waiting in the queue.
class StationsGiven
{
public:
    // shared: the batch was named (--batch), so other runs and benches may give its stations too.
    StationsGiven(JobRecords& records, bool shared, const std::optional<std::pair<int, int>>& offline)
        : records(records), shared(shared), offline(offline)
    {}

    // Gives the station to the module unless another module has it: the other's
    // ID, else none. When the store cannot tell and the station is outside the
    // offline range, unknown is set with why.
    std::optional<qint64> Claim(int station, qint64 id, QString& unknown)
    {
        if (const auto it = given.find(station); it != given.end() && it.value() != id)
            return it.value();
        if (!records.keeper || !shared)
            return std::nullopt;
        for (const ProductionRecord& r : records.keeper->Queue().Waiting())
            if (r.job == u"provision" && r.passed && r.batch == records.batch && r.station == station && r.moduleId &&
                *r.moduleId != id)
                return *r.moduleId;
        QString error;
        const std::optional<qint64> holder = records.keeper->Store().ClaimStation(records.batch, station, id, error);
        if (!holder) {
            if (offline && station >= offline->first && station <= offline->second)
                return std::nullopt;
            unknown = QStringLiteral("which stations batch %1 gave cannot be learnt from %2: %3")
                          .arg(records.batch, records.keeper->Shown(), error);
            return std::nullopt;
        }
        return *holder != id ? holder : std::nullopt;
    }
    void Give(int station, qint64 id) { given.insert(station, id); }

private:
    JobRecords& records;
    bool shared;
    std::optional<std::pair<int, int>> offline;
    QMap<int, qint64> given;
};

struct Verdict
{
    bool ok = false;
    bool written = false;         // something may have reached the module
    bool stationsUnknown = false; // refused: which stations the batch gave cannot be learnt
    QString line;                 // the PASS or FAIL line
};

bool AtFactorySettings(const ModuleSetup& setup)
{
    const ModuleSetup factory;
    return setup.station == factory.station && setup.baudCode == factory.baudCode &&
           setup.parityCode == factory.parityCode && setup.stopCode == factory.stopCode;
}

// One module, at the first station from `station` on that the batch has not
// given to another: returns the verdict, fills the record, and moves `station`
// to the one used.
Verdict ProvisionOne(JobLine& line, int& station, const ProvisionPlan& plan, StationsGiven& stations,
                     JobRecords& records, ProductionRecord& record)
{
    const std::optional<ModuleSetup>& file = plan.setup;
    record.station = station;
    const auto fail = [&record](const QString& verdictLine, const QString& reason) {
        record.reason = reason;
        return Verdict{false, false, false, verdictLine};
    };
    QString error;
    const std::optional<ModuleSetup> current = ReadModuleSetup(line, error);
    if (!current)
        return fail(QStringLiteral("FAIL station=%1 reason=\"%2\"").arg(station).arg(error), error);
    record.moduleId = current->id;
    record.values = SetupValueChanges(current, std::nullopt);
    const QString id = QString::number(current->id.value_or(0));
    if (!plan.reprovision && !AtFactorySettings(*current)) {
        const QString reason =
            QStringLiteral("the module is not at the factory settings (it has station %1, %2); nothing was written; "
                           "give --reprovision to set it up all the same")
                .arg(current->station)
                .arg(LineSummary(BaudOfCode(current->baudCode), ParityOfCode(current->parityCode),
                                 StopBitsOfCode(current->stopCode)));
        return fail(QStringLiteral("FAIL station=%1 id=%2 reason=\"%3\"").arg(station).arg(id, reason), reason);
    }
    for (;;) {
        QString unknown;
        const std::optional<qint64> other = stations.Claim(station, current->id.value_or(0), unknown);
        if (!unknown.isEmpty()) {
            const QString reason = unknown + QStringLiteral("; nothing was written (--offline-stations FROM-TO names "
                                                            "stations this bench alone gives)");
            Verdict v =
                fail(QStringLiteral("FAIL station=%1 id=%2 reason=\"%3\"").arg(station).arg(id, reason), reason);
            v.stationsUnknown = true;
            return v;
        }
        if (!other)
            break;
        if (station >= kHighestStation) {
            const QString reason = QStringLiteral("station %1 was given to module %2 in this batch, and no station "
                                                  "above it is left; nothing was written")
                                       .arg(station)
                                       .arg(*other);
            return fail(QStringLiteral("FAIL station=%1 id=%2 reason=\"%3\"").arg(station).arg(id, reason), reason);
        }
        PrintError(QStringLiteral("provision: station %1 was given to module %2 in this batch; module %3 gets "
                                  "station %4.")
                       .arg(station)
                       .arg(*other)
                       .arg(id)
                       .arg(station + 1));
        ++station;
        record.station = station;
    }
    ModuleSetup wanted = file.value_or(*current);
    wanted.station = station;
    // In the queue as begun, with what it is about to write, before the first write.
    record.values = SetupValueChanges(current, wanted);
    if (!BeginRecord(records, record)) {
        Verdict v =
            fail(QStringLiteral("FAIL station=%1 id=%2 reason=\"the record cannot be queued\"").arg(station).arg(id),
                 QStringLiteral("the record cannot be queued; nothing was written"));
        v.stationsUnknown = true;
        return v;
    }
    const SetupWriteOutcome outcome = WriteModuleSetup(line, *current, wanted, false);
    std::optional<ModuleSetup> after = outcome.readBack;
    if (!after) {
        // What the module holds after a failed write, where it answers now, so
        // that the record says what was done.
        QString again;
        after = ReadModuleSetup(line, again);
    }
    record.values = SetupValueChanges(current, after);
    record.line = line.LineText();
    if (!outcome.readBack) {
        Verdict v = fail(QStringLiteral("FAIL station=%1 id=%2 reason=\"%3\"").arg(station).arg(id, outcome.failure),
                         outcome.failure);
        v.written = true;
        return v;
    }
    if (!outcome.readBack->SameSettings(wanted)) {
        const QString reason = QStringLiteral("the set-up read back differs");
        Verdict v = fail(QStringLiteral("FAIL station=%1 id=%2 reason=\"%3\"").arg(station).arg(id, reason), reason);
        v.written = true;
        return v;
    }
    if (plan.check) {
        const CheckOutcome check = RunModuleCheck(line, *plan.check);
        if (check.exitCode != kExitOk) {
            const QString reason = QStringLiteral("check: %1")
                                       .arg(check.failures.isEmpty() ? QStringLiteral("no reply")
                                                                     : check.failures.join(QStringLiteral("; ")));
            Verdict v =
                fail(QStringLiteral("FAIL station=%1 id=%2 reason=\"%3\"").arg(station).arg(id, reason), reason);
            v.written = true;
            return v;
        }
    }
    record.passed = true;
    return {true, true, false,
            QStringLiteral("PASS station=%1 id=%2 line=\"%3\"").arg(station).arg(id, line.LineText())};
}

int RunProvision(const CommandLine& c, OutputWriter&)
{
    QString error;
    const std::optional<ProvisionPlan> plan = PlanOf(c, error);
    if (!plan) {
        PrintError(error);
        return kExitUsage;
    }
    // The records only: each module's line is opened as the module comes.
    std::optional<JobRecords> records = StartRecords(c, RecordsRefusal::Plain);
    if (!records)
        return kExitUsage;
    const bool sharedBatch = !records->batch.isEmpty(); // else a batch of this run alone
    if (records->batch.isEmpty())
        records->batch = QStringLiteral("provision-%1-%2")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ")))
                             .arg(QCoreApplication::applicationPid());
    StationsGiven stations(*records, sharedBatch, plan->offline);
    CatchStopSignals();
    LineOptions factory = c.line;
    factory.station = 0; // a module alone on the line answers there, whatever its own station
    int passed = 0, failed = 0;
    bool unknownStations = false;
    int station = plan->from;
    PrintError(QStringLiteral("provision: waiting for a module at %1 on %2.")
                   .arg(LineSummary(factory.baud, factory.parity, factory.stopBits), PortAndDevice(factory)));
    while (!StopRequested() && (plan->count == 0 || passed < plan->count)) {
        JobLine line(factory);
        if (!WaitForModule(line))
            break;
        ProductionRecord record = JobRecord(QStringLiteral("provision"), c, records->batch);
        record.line = LineSummary(factory.baud, factory.parity, factory.stopBits);
        const Verdict verdict = ProvisionOne(line, station, *plan, stations, *records, record);
        // Each verdict with its time, then what became of its record.
        PrintOut(TemperatureTimeText(QDateTime::currentDateTimeUtc()) + u' ' + verdict.line + u'\n');
        // When the store could not be asked, the record goes to the queue only.
        KeepRecord(*records, record, !verdict.stationsUnknown);
        if (verdict.stationsUnknown) {
            PrintError(QStringLiteral("provision: %1.").arg(record.reason));
            ++failed;
            unknownStations = true;
            break;
        }
        if (verdict.ok) {
            stations.Give(station, record.moduleId.value_or(0));
            ++passed;
            ++station;
        } else {
            ++failed;
        }
        // --count 1 after a refusal (nothing written): the run is over, no wait for an unplug.
        if (plan->count != 0 && (passed >= plan->count || (plan->count == 1 && !verdict.written)))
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
    if (unknownStations)
        return kExitRecordLost;
    return RecordsExit(*records, failed == 0 ? kExitOk : kExitNoReply);
}

} // namespace

const CommandEntry& ProvisionEntry()
{
    static const CommandEntry e{
        QStringLiteral("provision"),
        QStringLiteral("provision --from-station N [--file SETUP.json] [--count K] [--check --reference T "
                       "--tolerance D] [--reprovision] [--offline-stations FROM-TO] [--batch NAME] "
                       "[--records URL | --no-records]"),
        QStringLiteral("give modules at the factory settings stations N, N+1 ... one after another, with the file's "
                       "set-up; it writes at station 0, so each module must be alone on the line"),
        WithRecordOptions({QStringList{QStringLiteral("--from-station"), QStringLiteral("--file"),
                                       QStringLiteral("--count"), QStringLiteral("--offline-stations")} +
                               CheckValueOptions(),
                           {QStringLiteral("--check"), QStringLiteral("--reprovision")}}),
        RunProvision,
        true};
    return e;
}
