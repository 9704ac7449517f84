#pragma once
// The records the commands leave (provision, restore, write, calibrate, check):
// where they go (--records URL, else the [Records] url of the window's
// settings, else the SQLite file in the data folder), --no-records to leave
// none, and the batch (--batch NAME) a record belongs to. The SQL store is the
// records module, loaded on first use (SqlStoreLoader.h), so that a command
// that keeps no record (a read) maps no Qt Sql.

#include "LineOptions.h"
#include "ModuleSetup.h"
#include "ProductionRecord.h"
#include "RecordKeeper.h"
#include "SetupValueChanges.h" // SetupValueChanges: the set-up before and after
#include "SqlStoreLoader.h"

#include <functional>
#include <memory>

// The options a command that leaves records takes besides its own.
CommandOptionSpec WithRecordOptions(CommandOptionSpec options);
// The options history takes: --records and --batch.
CommandOptionSpec RecordReadOptions(CommandOptionSpec options);

struct JobRecords
{
    std::unique_ptr<RecordKeeper> keeper; // null with --no-records
    QString batch;
    bool lost = false; // a record was neither stored nor queued
};

// The records target of the command line and the settings; none with the
// sentence for a bad URL or a password typed on the command line (every user
// sees it in the process list).
std::optional<RecordsTarget> RecordsTargetOf(const CommandLine& c, QString& error);
std::optional<JobRecords> OpenJobRecords(const CommandLine& c, QString& error);

// Makes the store for a target; null with why (the records module is missing).
using StoreMaker = std::function<std::unique_ptr<RecordStore>(const RecordsTarget& target, QString& why)>;

// The keeper of the target over the store the maker gives, each of its calls
// bounded (BoundedRecordStore.h): a server that stops answering holds the job
// seconds, and the record waits in the queue. A store that cannot be made is
// one that takes nothing and says why, so that the records wait in the queue
// and a listing says why it cannot read.
std::unique_ptr<RecordKeeper> OpenKeeper(const RecordsTarget& target, const QString& queuePath,
                                         const StoreMaker& maker = LoadSqlRecordStore);

// "zrv7716-cli 1.0".
QString ToolName();

// A record of the job at the line settings the command line gives.
ProductionRecord JobRecord(const QString& job, const CommandLine& c, const QString& batch);

// Writes the job's record to the queue as begun, before the job's first write to
// a module; false (with the sentence on stderr) when it cannot: then nothing
// may be written, since a kill would leave no trace of the job.
bool BeginRecord(JobRecords& records, const ProductionRecord& record);

// Queues the record (the job's outcome, with the UUID it was begun with), then
// sends the queue to the store (RecordKeeper::Keep), and says on stderr what
// became of it; a record neither stored nor queued marks the records lost.
// Without tryDatabase it is only queued: the job's database call failed just
// now, and a second time-out in a row would hold the job twice as long.
void KeepRecord(JobRecords& records, const ProductionRecord& record, bool tryDatabase = true);

// The command's exit code: kExitRecordLost when a record was lost, else code.
int RecordsExit(const JobRecords& records, int code);
