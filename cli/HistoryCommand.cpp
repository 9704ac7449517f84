// history [ID] [--batch NAME]: the records of one module, or all, oldest first.
#include "ExitCode.h"
#include "JobRecords.h"
#include "Messages.h"
#include "ModuleCommands.h"

namespace {

// A value that stayed the same is shown once and a changed one with both sides: before 9600 and
// after 9600 gives "baud 9600" for a value named baud, before 1 and after 5 gives "station 1->5"
// for one named station. An empty list gives an empty text.
QString ValuesSummary(const QList<ValueChange>& values)
{
    QStringList parts;
    for (const ValueChange& v : values)
        parts << (v.before == v.after ? QStringLiteral("%1 %2").arg(v.name, v.before)
                                      : QStringLiteral("%1 %2->%3").arg(v.name, v.before, v.after));
    return parts.join(QStringLiteral(", "));
}

// The header and the rows both come from this function, so a column added or moved here changes in
// both at once. The fields must therefore not depend on what the record holds: a missing value
// keeps its column.
OutputRecord HistoryRow(const ProductionRecord& r)
{
    const auto text = [](const QString& name, const QString& value) {
        return OutputField{name, OutputValue::Text(value), false};
    };
    // A record without a module ID keeps its id column with an empty number, and the field's last
    // member is then true; in the other columns it is false.
    return {text(QStringLiteral("time"), RecordTimeText(r.timeUtc)),
            text(QStringLiteral("job"), r.job),
            OutputField{QStringLiteral("id"),
                        OutputValue::Number(r.moduleId ? QString::number(*r.moduleId) : QString()), !r.moduleId},
            OutputField{QStringLiteral("station"), OutputValue::Number(QString::number(r.station)), false},
            text(QStringLiteral("line"), r.line),
            text(QStringLiteral("result"), r.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL")),
            text(QStringLiteral("reason"), r.reason),
            text(QStringLiteral("operator"), r.operatorName),
            text(QStringLiteral("host"), r.host),
            text(QStringLiteral("tool"), r.tool),
            text(QStringLiteral("batch"), r.batch),
            text(QStringLiteral("values"), ValuesSummary(r.values)),
            text(QStringLiteral("uuid"), r.uuid)};
}

// The words are checked before the records are opened, so a bad ID costs no wait for a database.
// Bad arguments and an unusable records target end with kExitUsage, records that cannot be read
// with kExitNoReply.
int RunHistory(const CommandLine& c, OutputWriter& out)
{
    RecordFilter filter;
    if (c.words.size() > 1) {
        PrintError(QStringLiteral("history takes at most one module ID; %1 given.").arg(c.words.size()));
        return kExitUsage;
    }
    if (c.words.size() == 1) {
        bool ok = false;
        // The ok flag tells a typed 0, which is a valid ID, from text that is no number, for which
        // toLongLong also gives 0. Thus "0" and "65535" pass, "12a" and "65536" do not.
        const qint64 id = c.words.front().toLongLong(&ok);
        if (!ok || id < 0 || id > 65535) {
            PrintError(
                QStringLiteral("history %1: a module ID is a whole number from 0 to 65535.").arg(c.words.front()));
            return kExitUsage;
        }
        filter.moduleId = id;
    }
    // Asks whether the option was given, not whether its text is empty; without --batch the
    // filter's batch stays untouched.
    if (c.values.contains(QStringLiteral("--batch")))
        filter.batch = c.values.value(QStringLiteral("--batch"));
    QString error;
    const std::optional<RecordsTarget> target = RecordsTargetOf(c, error);
    if (!target) {
        PrintError(error);
        return kExitUsage;
    }
    // A records module that cannot be loaded gives a store that says why on List.
    const std::unique_ptr<RecordKeeper> opened = OpenKeeper(*target, DefaultQueueFile());
    RecordKeeper& keeper = *opened;
    // Must come before List, or records still in the queue would be missing from the listing
    // though the database could take them. The result is not tested: a failure here does not end
    // the command, and List decides whether there is something to show.
    keeper.SendQueued(error); // what waits is listed with the rest once it is stored
    const std::optional<QList<ProductionRecord>> records = keeper.Store().List(filter, error);
    if (!records) {
        PrintError(QStringLiteral("The records in %1 cannot be read: %2").arg(keeper.Shown(), error));
        return kExitNoReply;
    }
    out.WriteHeader(HistoryRow(ProductionRecord{})); // a CSV without records still names its columns
    for (const ProductionRecord& r : *records)
        out.WriteLine(HistoryRow(r));
    // Counted after the attempt to send, so it covers what is still left. The count is of the
    // whole queue, whatever ID or batch was asked for, and it leaves the exit code at success.
    const qsizetype waiting = keeper.Queue().Waiting().size();
    if (waiting > 0)
        PrintError(QStringLiteral("%1 record(s) still wait in %2 for the database and are not listed.")
                       .arg(waiting)
                       .arg(keeper.Queue().Path()));
    return kExitOk;
}

} // namespace

const CommandEntry& HistoryEntry()
{
    // The last value is needsPort: history works on stored records and talks to no module, so no
    // serial port has to be given.
    static const CommandEntry e{
        QStringLiteral("history"),
        QStringLiteral("history [ID] [--batch NAME] [--records URL]"),
        QStringLiteral("list the records of provision, restore, write, calibrate and check, of one module or all, "
                       "oldest first"),
        RecordReadOptions({}),
        RunHistory,
        false};
    return e;
}
