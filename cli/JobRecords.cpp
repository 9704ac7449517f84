/*
 * Finds out where a command's records go, opens the keeper for that place and carries a record
 * through a job. OpenJobRecords comes first, BeginRecord before the first write to the module,
 * KeepRecord with the outcome, and RecordsExit turns the result into the exit code. The JobRecords
 * object links these steps: a null keeper makes them do nothing, and its lost flag, once set,
 * stays set to the end of the command.
 */
#include "JobRecords.h"

#include "BoundedRecordStore.h"
#include "ExitCode.h"
#include "FailingRecordStore.h"
#include "Messages.h"
#include "Output.h"
#include "RecordsSettings.h"
#include "RegisterMap.h"
#include "SettingsStore.h"
#include "StopSignal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

CommandOptionSpec WithRecordOptions(CommandOptionSpec options)
{
    options.valueOptions << QStringLiteral("--records") << QStringLiteral("--batch");
    options.flagOptions << QStringLiteral("--no-records");
    return options;
}

CommandOptionSpec RecordReadOptions(CommandOptionSpec options)
{
    // No --no-records here: a command that reads records has none to leave out, and
    // RecordKeepingCommands uses that flag to tell the two kinds apart.
    options.valueOptions << QStringLiteral("--records") << QStringLiteral("--batch");
    return options;
}

std::optional<RecordsTarget> RecordsTargetOf(const CommandLine& c, QString& error)
{
    // An address on the command line wins, and the settings file is then not looked at, so a
    // damaged one does not stop a command that names its records.
    if (c.values.contains(QStringLiteral("--records"))) {
        const QString url = c.values.value(QStringLiteral("--records"));
        std::optional<RecordsTarget> target = ParseRecordsUrl(url, error);
        // Refused although the address itself is valid; a password from the settings does not come
        // through this branch.
        if (target && target->HasPassword()) {
            error = QStringLiteral("--records: a password on the command line is visible to every user of this "
                                   "machine; put it in ~/.pgpass, PGPASSWORD or the [Records] url of the settings.");
            return std::nullopt;
        }
        if (!target) {
            error = QStringLiteral("--records: ") + error;
            return target;
        }
        // The default folder is made on first use; a file named on purpose must be
        // where it is said to be, not in a folder made by a typing error.
        if (target->driver == u"QSQLITE" && !url.trimmed().isEmpty() &&
            !QFileInfo(QFileInfo(target->database).absolutePath()).isDir()) {
            error = QStringLiteral("--records: the folder %1 does not exist.")
                        .arg(QFileInfo(target->database).absolutePath());
            return std::nullopt;
        }
        return target;
    }
    const std::unique_ptr<QSettings> settings = OpenSettingsStore(QStringLiteral("zrv7716"));
    // Checked before a target is taken from the settings, so that a problem with the file stops
    // the command with a sentence instead of records going to a place the user did not choose.
    if (const std::optional<QString> problem = SettingsFileProblem(settings->fileName())) {
        error = *problem + QStringLiteral(" Mend it, or name the records with --records URL or --no-records.");
        return std::nullopt;
    }
    return RecordsTargetOfSettings(*settings, error);
}

std::optional<JobRecords> OpenJobRecords(const CommandLine& c, QString& error)
{
    JobRecords records;
    // Set before the return for --no-records, so the batch name is there even when no record is
    // kept.
    records.batch = c.values.value(QStringLiteral("--batch"));
    // Returns before a target is sought: with this flag neither a bad --records address nor a
    // damaged settings file can fail the job. The keeper stays null.
    if (c.flags.contains(QStringLiteral("--no-records")))
        return records;
    const std::optional<RecordsTarget> target = RecordsTargetOf(c, error);
    if (!target)
        return std::nullopt;
    records.keeper = OpenKeeper(*target, DefaultQueueFile());
    return records;
}

std::unique_ptr<RecordKeeper> OpenKeeper(const RecordsTarget& target, const QString& queuePath, const StoreMaker& maker)
{
    QString why;
    std::unique_ptr<RecordStore> store = maker(target, why);
    // A missing store still gives a keeper, never null, so callers need no case of their own for
    // it; the reason travels in the failing store.
    if (!store)
        return std::make_unique<RecordKeeper>(std::make_unique<FailingRecordStore>(why), queuePath, target.Shown());
    // A server that stops answering holds the job at most the bound; what it did
    // not take waits in the queue. A stop signal ends the wait at once.
    auto bounded = std::make_unique<BoundedRecordStore>(std::move(store));
    // The function itself is passed, not its result, so that the store can ask again while it
    // waits.
    bounded->SetGiveUp(StopRequested);
    return std::make_unique<RecordKeeper>(std::move(bounded), queuePath, target.Shown());
}

QString ToolName() { return QStringLiteral("zrv7716-cli %1").arg(QCoreApplication::applicationVersion()); }

ProductionRecord JobRecord(const QString& job, const CommandLine& c, const QString& batch)
{
    ProductionRecord r = NewRecord(job, ToolName());
    // Station and line are those of the command line, where the job starts; a module moved during
    // the job does not change them in this record.
    r.station = c.line.station;
    r.line = LineSummary(c.line.baud, c.line.parity, c.line.stopBits);
    r.batch = batch;
    return r;
}

bool BeginRecord(JobRecords& records, const ProductionRecord& record)
{
    // Without a keeper there is nothing to begin, and true lets the job go on to its writes.
    if (!records.keeper)
        return true;
    QString error;
    if (records.keeper->Begin(record, error))
        return true;
    PrintError(QStringLiteral("The job's record cannot be queued (%1); nothing was written to the module.").arg(error));
    // Marked here too, so that a job stopped before its first write ends with kExitRecordLost
    // through RecordsExit.
    records.lost = true;
    return false;
}

void KeepRecord(JobRecords& records, const ProductionRecord& record, bool tryDatabase)
{
    if (!records.keeper)
        return;
    // In the queue file before the database is tried: a command killed while the
    // database is slow leaves the record there; after Ctrl-C no database is tried.
    const KeepOutcome outcome = records.keeper->Keep(record, [tryDatabase] { return tryDatabase && !StopRequested(); });
    PrintError(KeepSentence(outcome, *records.keeper));
    if (outcome.Lost())
        records.lost = true;
}

// A lost record outranks the job's own verdict: a check that failed with 4 and lost its record
// ends with 5.
int RecordsExit(const JobRecords& records, int code) { return records.lost ? kExitRecordLost : code; }
