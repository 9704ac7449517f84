/*
 * Starts a job in a fixed order, records first and then the line, so that a bad records target
 * ends the command before the port is opened. The caller gets both in one StartedJob, or an exit
 * code.
 */
#include "JobStart.h"

#include "Messages.h"

std::optional<JobRecords> StartRecords(const CommandLine& c, RecordsRefusal refusal)
{
    QString error;
    std::optional<JobRecords> records = OpenJobRecords(c, error);
    // The added sentence depends on the caller.
    if (!records)
        PrintError(refusal == RecordsRefusal::NothingWritten ? error + QStringLiteral(" Nothing was written.") : error);
    return records;
}

template <typename Line>
StartedJob<Line> StartJob(const CommandLine& c, const LineOptions& options, RecordsRefusal refusal)
{
    StartedJob<Line> job;
    std::optional<JobRecords> records = StartRecords(c, refusal);
    if (!records) {
        job.exitCode = kExitUsage;
        return job;
    }
    job.records = std::move(*records);
    auto line = std::make_unique<Line>(options);
    if (!line->Open()) {
        job.exitCode = kExitNoReply;
        return job;
    }
    // Handed over after a successful Open, so a job whose port failed carries its records but no
    // line.
    job.line = std::move(line);
    return job;
}

// The template's body is in this file, so each line type it is used with elsewhere must be
// instantiated here, or the program does not link.
template StartedJob<JobLine> StartJob<JobLine>(const CommandLine&, const LineOptions&, RecordsRefusal);
template StartedJob<ModuleSession> StartJob<ModuleSession>(const CommandLine&, const LineOptions&, RecordsRefusal);
