#pragma once
// A module's whole set-up through the core's set-up transfer (SetupTransfer) on
// the command line's line: read into a ModuleSetup, or written in the parameter
// file's safe order and read back, following the module to its new station and
// line settings. Every read addresses the module's own station: other modules
// on the line would answer station 0 too.

#include "JobLine.h"
#include "ParameterFile.h"

// Reads station, line codes, offsets, B values and the ID; none with a sentence on failure.
std::optional<ModuleSetup> ReadModuleSetup(JobLine& line, QString& error);

struct SetupWriteOutcome
{
    int exitCode = 0; // kExitOk, kExitNoReply or kExitMismatch (a write the module took with another value)
    QString failure;  // the sentence for a failure; empty on success
    std::optional<ModuleSetup> readBack; // the whole set-up read back after the writes
};

// Writes what differs between current and wanted, then reads the whole set-up
// back where the module now answers (the line's station and settings follow it).
// A write that fails says which were written before it; after a failure nothing
// more is sent.
SetupWriteOutcome WriteModuleSetup(JobLine& line, const ModuleSetup& current, const ModuleSetup& wanted,
                                   bool keepStation);

// What restore and provision refuse beyond the parameter file's own checks, as
// write refuses it: a station outside 1 to 247 (the module would answer only at 0,
// or at none a request can carry) and 1.5 stop bits, which the serial line here
// cannot run. None when the set-up may be written; else the sentence, naming the key.
std::optional<QString> SetupRefusal(const ModuleSetup& setup, bool checkStation = true);
