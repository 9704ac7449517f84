#pragma once
// The start of a job that leaves records (calibrate, check, restore, provision,
// write): the records first, then the module's line. A command's own refusals
// (its words, its files) come before this, so that a refused command opens
// neither; a records target that cannot be used is refused before the port is
// looked at.

#include "ExitCode.h"
#include "JobLine.h"
#include "JobRecords.h"
#include "ModuleSession.h"

#include <memory>
#include <optional>

// How a refused records target is told: a command that would have written to
// the module adds that nothing was written.
enum class RecordsRefusal { Plain, NothingWritten };

// The job's records (none kept with --no-records); none, with the sentence
// printed, when the records named cannot be used.
std::optional<JobRecords> StartRecords(const CommandLine& c, RecordsRefusal refusal);

// A started job: its records and its line, open. Without a line the start
// failed, its sentence is printed, and exitCode is what the command returns.
template <typename Line>
struct StartedJob
{
    JobRecords records;
    std::unique_ptr<Line> line;
    int exitCode = kExitOk;

    explicit operator bool() const { return line != nullptr; }
};

// The records, then the line at the options (a job may read otherwise than the
// command line says): refused records end with kExitUsage, a port that will not
// open with kExitNoReply. Line is JobLine or ModuleSession.
template <typename Line>
StartedJob<Line> StartJob(const CommandLine& c, const LineOptions& options, RecordsRefusal refusal);
