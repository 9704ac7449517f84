#pragma once
// The fit-to-ship check that `check` runs on its own and `provision --check`
// after set-up: both sensors present, both channels within a tolerance of a
// reference (a temperature given, or a reference module on the same line), and
// the set-up equal to a file's.

#include "JobLine.h"
#include "Output.h"
#include "ParameterFile.h"

#include <optional>

struct CheckPlan
{
    std::optional<int64_t> reference; // 0.01 degree; none: read from referenceStation
    int referenceStation = 0;
    int referenceChannel = 1;
    int64_t tolerance = 0; // 0.01 degree
    int readings = 3;
    std::optional<ModuleSetup> file;
    bool calibrated = false; // leave offsets and B values out of the file comparison
};

// The check's options (--reference T | --reference-station N [--reference-channel C],
// --tolerance D, --readings K, --file SETUP.json, --calibrated); none with a sentence.
// withStation: --reference-station is allowed (not in provision, whose module is alone).
std::optional<CheckPlan> CheckPlanOf(const CommandLine& c, bool withStation, QString& error);

struct CheckOutcome
{
    int exitCode = 0;     // kExitOk (PASS), kExitRefused (FAIL) or kExitNoReply
    QStringList failures; // "ch1: outside the tolerance (+0.15 from 25.00)" ... empty on PASS
    QString noReply;      // with kExitNoReply: what did not answer (said on stderr too)
    OutputRecord record;
};

// The check through the core's fit-to-ship check (ModuleCheckRun) on the line, at
// its station and, for a reference module, at that one's; the set-up compared
// with the file through the core's set-up read.
CheckOutcome RunModuleCheck(JobLine& line, const CheckPlan& plan);

// The check's options for a command's entry.
QStringList CheckValueOptions();
