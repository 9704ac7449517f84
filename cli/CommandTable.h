#pragma once
// The commands by name. A command is a function of the parsed command line and
// the output writer that returns the exit code; its entry says which options of
// its own it takes and how its usage reads.
//
// A command in a file of its own (cli/ScanCommand.{h,cpp}) joins the table when
// cli/CMakeLists.txt finds the file: ScanCommand.h declares
//   int RunScan(const CommandLine&, OutputWriter&);
//   const CommandEntry& ScanEntry();   // name "scan", its options, usage, RunScan

#include "LineOptions.h"
#include "Output.h"

#include <QList>

struct CommandEntry
{
    QString name;
    QString usage;   // the synopsis line after the program name, e.g. "read [WHAT...]"
    QString summary; // one sentence for --help
    CommandOptionSpec options;
    int (*run)(const CommandLine&, OutputWriter&);
    bool needsPort = true;
    // It writes to the station -a names: at station 0, the broadcast address that every
    // module on a shared line obeys, it runs only with --alone.
    bool writes = false;
    // It reads the modules of a list or range given to -a one after another; every other
    // command talks to one module and refuses a list before anything is sent.
    bool takesStationList = false;
    // The command's own check of its words and options, made before the port is
    // looked at: an empty sentence when they are right (null: the command checks them
    // itself as it runs).
    QString (*refusal)(const CommandLine&) = nullptr;
};

const QList<CommandEntry>& Commands();
const CommandEntry* FindCommand(const QString& name);
// For ParseCommandLine: the options of the named command, null when it is unknown.
const CommandOptionSpec* CommandOptionsOf(const QString& name);

// The commands that leave a record of their work (they take --records and --no-records).
QStringList RecordKeepingCommands();

// The --help text.
QString UsageText();
