/*
 * Builds the table entries of the commands, each on the first call of its function. The entry is a
 * function-local static, so the returned reference stays valid while the program runs. The option
 * lists go in by position, options with a value first and flags second, and the parser relies on
 * that split to tell values from words.
 */
#include "ModuleCommands.h"

#include "ExitCode.h"
#include "Messages.h"

namespace {

int NotYet(const CommandLine& line, OutputWriter&)
{
    PrintError(QStringLiteral("The command %1 is not built yet.").arg(line.command));
    return kExitUsage;
}

CommandEntry Entry(const char* name, const char* usage, const char* summary, CommandOptionSpec options = {})
{
    return {QString::fromLatin1(name), QString::fromLatin1(usage), QString::fromLatin1(summary), options, NotYet, true};
}

} // namespace

const CommandEntry& ReadEntry()
{
    static const CommandEntry e = Entry("read", "read [WHAT...]",
                                        "temps resistance offsets bvalues station baud stop parity module-temp id all");
    return e;
}
const CommandEntry& WriteEntry()
{
    static const CommandEntry e = Entry("write", "write NAME=VALUE...", "station baud stop parity offset1 offset2 b1 b2");
    return e;
}
const CommandEntry& WatchEntry()
{
    // Listing --csv among the options with a value takes the name away from the shared output flag
    // for this command.
    static const CommandEntry e = Entry("watch", "watch [--interval 1s] [--count N] [--csv FILE]", "log temperatures",
                                        {{"--interval", "--count", "--csv"}, {"--resistance", "--module-temp"}});
    return e;
}
const CommandEntry& BackupEntry()
{
    static const CommandEntry e = Entry("backup", "backup FILE", "save the set-up as a parameter file");
    return e;
}
const CommandEntry& RestoreEntry()
{
    // The empty first list matters: as value options, these flags would swallow the next argument,
    // so "restore --dry-run FILE" would lose its file.
    static const CommandEntry e = Entry("restore", "restore FILE [--keep-station] [--dry-run]",
                                        "put a parameter file's set-up on the module", {{}, {"--keep-station", "--dry-run"}});
    return e;
}
const CommandEntry& ProvisionEntry()
{
    static const CommandEntry e = Entry("provision", "provision --from-station N [--file SETUP.json] [--count K]",
                                        "give new modules their station addresses one after another",
                                        {{"--from-station", "--file", "--count"}, {}});
    return e;
}
