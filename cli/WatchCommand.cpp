// watch: temperatures (and optionally resistances and the module temperature) at
// an interval until Ctrl-C or a count of rows (of intervals, with a list of stations:
// one row per module and interval, the station in each). A missed reply is a row with an
// error, not a stop; an unplugged adapter is opened again at each interval.
#include "ExitCode.h"
#include "Messages.h"
#include "ModuleCommands.h"
#include "ModuleSession.h"
#include "ModuleValues.h"
#include "StopSignal.h"
#include "TemperatureRow.h"
#include "WatchGrid.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

// The options of watch once checked. PlanOf fills it for both RunWatch and WatchRefusal, and a
// default here is what holds when the option is absent.
struct WatchPlan
{
    int intervalMs = 1000;
    int count = 0;     // 0: until stopped
    int maxMissed = 0; // rows without a reading allowed before the exit code says so
    // Empty means that no log is written.
    QString csvPath;
    TemperatureColumns columns;
};

// Touches neither port nor file, so it can run as a check ahead of the command and again inside
// it. The first option that fails ends it, with error set and nullopt returned.
std::optional<WatchPlan> PlanOf(const CommandLine& c, QString& error)
{
    WatchPlan plan;
    if (!c.words.isEmpty()) {
        error = QStringLiteral("watch takes no words; \"%1\" is one.").arg(c.words.front());
        return std::nullopt;
    }
    if (c.values.contains(QStringLiteral("--interval"))) {
        // The limits are milliseconds: "2.5s" is 2500 and 1h is 3600000. The lower one also keeps
        // the interval above zero, which NextWatchSlot needs because it divides by it.
        const std::optional<int> ms = DurationMs(c.values.value(QStringLiteral("--interval")), 100, 3600000);
        if (!ms) {
            error = QStringLiteral("--interval %1: the interval must be from 100ms to 1h, as in 500ms, 1s, 2.5s or 1m.")
                        .arg(c.values.value(QStringLiteral("--interval")));
            return std::nullopt;
        }
        plan.intervalMs = *ms;
    }
    if (c.values.contains(QStringLiteral("--count"))) {
        // A typed 0 is refused, as 0 in the plan means running until stopped.
        const std::optional<int> n = OptionInteger(c.values.value(QStringLiteral("--count")), 1, 100000000);
        if (!n) {
            error = QStringLiteral("--count %1: the count must be a whole number from 1 to 100000000.")
                        .arg(c.values.value(QStringLiteral("--count")));
            return std::nullopt;
        }
        plan.count = *n;
    }
    if (c.values.contains(QStringLiteral("--max-missed"))) {
        const std::optional<int> n = OptionInteger(c.values.value(QStringLiteral("--max-missed")), 0, 100000000);
        if (!n) {
            error = QStringLiteral("--max-missed %1: the number of rows allowed without a reading must be a whole "
                                   "number from 0 to 100000000.")
                        .arg(c.values.value(QStringLiteral("--max-missed")));
            return std::nullopt;
        }
        plan.maxMissed = *n;
    }
    plan.csvPath = c.values.value(QStringLiteral("--csv"));
    // An empty path would otherwise pass for no --csv at all, and the rows would go unlogged
    // without a word.
    if (c.values.contains(QStringLiteral("--csv")) && plan.csvPath.isEmpty()) {
        error = QStringLiteral("--csv needs a file name.");
        return std::nullopt;
    }
    plan.columns.resistances = c.flags.contains(QStringLiteral("--resistance"));
    plan.columns.moduleTemperature = c.flags.contains(QStringLiteral("--module-temp"));
    // The column depends on a list having been given, so a single station gets none.
    plan.columns.station = !c.line.stations.isEmpty();
    return plan;
}

// The registers of one read. The hundredths choice must be the same one Sample uses to look the
// values up, or the temperatures come out empty.
QList<uint16_t> Addresses(const TemperatureColumns& columns, bool hundredths)
{
    QList<uint16_t> a = hundredths ? QList<uint16_t>{Reg::TemperatureHundredths1, Reg::TemperatureHundredths2}
                                   : QList<uint16_t>{Reg::TemperatureTenths1, Reg::TemperatureTenths2};
    if (columns.resistances)
        a << Reg::Resistance1 << Reg::Resistance2;
    if (columns.moduleTemperature)
        a << Reg::ModuleTemperature;
    return a;
}

// Gives an empty text for a register that was not read or whose value has no text. The address
// must be one FindRegister knows, since its result is dereferenced unchecked.
QString Text(const QMap<uint16_t, uint16_t>& values, uint16_t address, bool hundredths)
{
    if (!values.contains(address))
        return QString();
    return ShownText(*FindRegister(address), values.value(address), hundredths).value_or(QString());
}

// Returns a row whatever happens: a failure leaves the values empty and puts its text in error, so
// one bad read does not end the watch.
TemperatureSample Sample(ModuleSession& session, const WatchPlan& plan, bool hundredths)
{
    TemperatureSample s;
    // Taken before the port is reopened or a request is sent, so a slow reply does not shift the
    // row's time.
    s.time = QDateTime::currentDateTimeUtc();
    s.station = session.Station();
    if (!session.IsOpen() && !session.Reopen()) {
        s.error = session.LastError();
        return s;
    }
    RtuReply failure;
    const std::optional<QMap<uint16_t, uint16_t>> v = session.Read(Addresses(plan.columns, hundredths), failure);
    if (!v) {
        s.error = ReplyFailureText(failure);
        // Only a lost line closes the session. After other failures the port stays open and the
        // next row simply asks again.
        if (failure.outcome == RequestOutcome::LineGone)
            session.Close(); // opened again at the next row, when the adapter is back
        return s;
    }
    s.ch1 = Text(*v, hundredths ? Reg::TemperatureHundredths1 : Reg::TemperatureTenths1, hundredths);
    s.ch2 = Text(*v, hundredths ? Reg::TemperatureHundredths2 : Reg::TemperatureTenths2, hundredths);
    // These are asked for whether or not they were read; without their option they stay empty.
    s.res1 = Text(*v, Reg::Resistance1, hundredths);
    s.res2 = Text(*v, Reg::Resistance2, hundredths);
    s.moduleTemperature = Text(*v, Reg::ModuleTemperature, hundredths);
    // A failed sensor is still a reading: its text is "error", not empty, so RunWatch does not
    // count the row as missed. Two failed sensors give "CH1 sensor error; CH2 sensor error".
    QStringList sensorErrors;
    if (s.ch1 == QLatin1String("error"))
        sensorErrors << QStringLiteral("CH1 sensor error");
    if (s.ch2 == QLatin1String("error"))
        sensorErrors << QStringLiteral("CH2 sensor error");
    s.error = sensorErrors.join(QStringLiteral("; "));
    return s;
}

// The row as the log's CSV has it (TemperatureRow.h), the same columns by the same
// names: a value not read is null in JSON, a failed sensor "error" as in every form.
OutputRecord RecordOf(const TemperatureSample& s, const TemperatureColumns& columns)
{
    // Names and fields are matched by position, so both calls must get the same columns.
    const QStringList names = TemperatureHeader(columns);
    const QStringList fields = TemperatureRowFields(s, columns);
    OutputRecord r;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& text = fields.value(i);
        // The first column and the error column are text, the rest numbers. The last member of a
        // field marks it as null, so a row without a fault has a null error.
        if (i == 0 || names[i] == QLatin1String("error"))
            r << OutputField{names[i], OutputValue::Text(text), text.isEmpty()};
        else if (text.isEmpty())
            r << OutputField{names[i], OutputValue::Text(text), true};
        else
            r << OutputField{names[i], OutputValue::Number(text), false};
    }
    return r;
}

// Options and log file are settled before the port is opened, and failures there give the usage
// exit code. From then on each station in each round yields one row, printed first and then
// logged.
int RunWatch(const CommandLine& c, OutputWriter& out)
{
    QString error;
    const std::optional<WatchPlan> plan = PlanOf(c, error);
    if (!plan) {
        PrintError(error);
        return kExitUsage;
    }
    TemperatureRowWriter csv;
    if (!plan->csvPath.isEmpty() && !csv.Open(plan->csvPath, plan->columns)) {
        PrintError(csv.ErrorString());
        return kExitUsage;
    }
    ModuleSession session(c.line);
    if (!session.Open())
        return kExitNoReply;
    // Installed once the port is open; until then a signal is not turned into the stop flag.
    CatchStopSignals();
    int rows = 0, missed = 0;
    // The grid slot of the round last started. The first round runs at once, in slot 0.
    int64_t slot = 0;
    QElapsedTimer clock;
    clock.start();
    // One module, or each module of -a's list in turn: the requests of one interval go
    // one after another, and the next interval starts on the grid.
    const QList<int> stations = c.line.stations.isEmpty() ? QList<int>{c.line.station} : c.line.stations;
    int rounds = 0;
    // The count is of rounds, not rows: --count 3 with two stations gives six rows.
    while (!StopRequested() && (plan->count == 0 || rounds < plan->count)) {
        for (const int station : stations) {
            // Looked at before each station too, so a stop may end a round early, after a whole
            // row.
            if (StopRequested())
                break;
            session.SetStation(station);
            const TemperatureSample s = Sample(session, *plan, c.line.hundredths);
            ++rows;
            // Channel 1 alone decides whether a row counts as missed.
            if (s.ch1.isEmpty())
                ++missed;
            out.WriteLine(RecordOf(s, plan->columns));
            // A log that cannot be appended to ends the watch at once, without the closing
            // summary. The row has already been printed by then.
            if (!plan->csvPath.isEmpty() && !csv.Append(s)) {
                PrintError(csv.ErrorString());
                return kExitNoReply;
            }
        }
        ++rounds;
        // Leaves before the wait, so the last round is not followed by an idle interval.
        if (plan->count != 0 && rounds >= plan->count)
            break;
        // Rows keep to the interval's grid, however long a read took.
        slot = NextWatchSlot(slot, clock.elapsed(), plan->intervalMs);
        // With an interval of 1000 and a first round that took 2300 ms, the next slot is 3 and the
        // wait 700 ms. The clock is read a second time here, so the difference may already be
        // negative; it is held at 0.
        WaitUnlessStopped(static_cast<int>(std::max<qint64>(0, slot * plan->intervalMs - clock.elapsed())));
    }
    PrintError(QStringLiteral("watch: %1 rows, %2 without a reading.").arg(rows).arg(missed));
    // Exactly the allowed number still passes: with --max-missed 2, two missed rows give kExitOk
    // and three do not. This holds after a stop signal as well.
    if (missed > plan->maxMissed) {
        PrintError(QStringLiteral("watch: %1 rows without a reading, more than the %2 allowed (--max-missed).")
                       .arg(missed)
                       .arg(plan->maxMissed));
        return kExitNoReply;
    }
    return kExitOk;
}

// An empty text means accepted. Using PlanOf keeps these rules the same as those RunWatch applies.
QString WatchRefusal(const CommandLine& c)
{
    QString error;
    return PlanOf(c, error) ? QString() : error;
}

} // namespace

const CommandEntry& WatchEntry()
{
    static const CommandEntry e{
        QStringLiteral("watch"),
        QStringLiteral(
            "watch [--interval 1s] [--count N] [--max-missed M] [--csv FILE] [--resistance] [--module-temp]"),
        QStringLiteral("print temperatures with ISO-8601 times until Ctrl-C or N rows (with a list for -a, a row per "
                       "module at each of N intervals); --csv appends them to FILE; "
                       "exit 1 when more than M rows (default 0) had no reading"),
        {{QStringLiteral("--interval"), QStringLiteral("--count"), QStringLiteral("--max-missed"),
          QStringLiteral("--csv")},
         {QStringLiteral("--resistance"), QStringLiteral("--module-temp")}},
        RunWatch,
        true,
        false,
        true,
        WatchRefusal};
    return e;
}
