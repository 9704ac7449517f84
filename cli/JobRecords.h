#pragma once
// The records the set-up commands leave (provision, restore, write): where they
// go (--records URL, else the [Records] url of the window's settings, else the
// SQLite file in the data folder), --no-records to leave none, and the batch
// (--batch NAME) a record belongs to.

#include "LineOptions.h"
#include "ModuleSetup.h"
#include "ProductionRecord.h"
#include "RecordKeeper.h"
#include "SetupValueChanges.h" // SetupValueChanges: the set-up before and after

#include <memory>

// The options a command that leaves records takes besides its own.
CommandOptionSpec WithRecordOptions(CommandOptionSpec options);
// The options history takes: --records and --batch.
CommandOptionSpec RecordReadOptions(CommandOptionSpec options);

struct JobRecords
{
    std::unique_ptr<RecordKeeper> keeper; // null with --no-records
    QString batch;
};

// The records target of the command line and the settings; none with the
// sentence for a bad URL or a password typed on the command line (every user
// sees it in the process list).
std::optional<RecordsTarget> RecordsTargetOf(const CommandLine& c, QString& error);
std::optional<JobRecords> OpenJobRecords(const CommandLine& c, QString& error);

// "zrv7716-cli 1.0".
QString ToolName();

// A record of the job at the line settings the command line gives.
ProductionRecord JobRecord(const QString& job, const CommandLine& c, const QString& batch);

// Stores the record (or queues it) and says on stderr what became of it.
void KeepRecord(JobRecords& records, const ProductionRecord& record);
