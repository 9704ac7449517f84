// zrv7716-cli: the module from a shell. Parses the command line, opens nothing
// before every argument has been checked, and hands over to the command.
#include "CommandTable.h"
#include "ExitCode.h"
#include "Messages.h"

#include <QCoreApplication>

// Each check returns on its own, so the command runs only after all of them have passed. A refusal
// here gives kExitUsage; after the checks the command's own result becomes the exit code.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zrv7716-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZRV_VERSION));

    // mid(1) drops the program's name, which arguments() puts first.
    const ParseOutcome parsed = ParseCommandLine(app.arguments().mid(1), CommandOptionsOf);
    if (!parsed.line) {
        PrintError(parsed.error);
        return kExitUsage;
    }
    CommandLine line = *parsed.line;
    // Version and help are answered before the command is looked at, so both work without one;
    // with both set, version wins.
    if (line.version) {
        PrintOut(QStringLiteral("zrv7716-cli %1\n").arg(QCoreApplication::applicationVersion()));
        return kExitOk;
    }
    if (line.help) {
        PrintOut(UsageText());
        return kExitOk;
    }
    if (line.command.isEmpty()) {
        PrintError(QStringLiteral("No command given; see zrv7716-cli --help."));
        return kExitUsage;
    }
    const CommandEntry* command = FindCommand(line.command);
    if (!command) {
        PrintError(QStringLiteral("Unknown command \"%1\"; see zrv7716-cli --help.").arg(line.command));
        return kExitUsage;
    }
    if (!line.line.stations.isEmpty() && !command->takesStationList) {
        PrintError(QStringLiteral("%1 talks to one module; a list of stations for -a is taken by read and watch "
                                  "only: give one station.")
                       .arg(command->name));
        return kExitUsage;
    }
    // Four conditions must meet: the command writes, the station is 0, and neither --alone nor
    // --dry-run was given.
    if (command->writes && line.line.station == 0 && !line.line.alone &&
        !line.flags.contains(QStringLiteral("--dry-run"))) {
        PrintError(
            QStringLiteral("%1 at station 0 reaches every module on the line (the Modbus broadcast); give "
                           "the module's own station with -a, or --alone when it is the only module on the line.")
                .arg(command->name));
        return kExitUsage;
    }
    // The command's own check is optional, and an empty text from it means no objection. It runs
    // before the port tests, so its message comes first even when -p is missing too.
    if (command->refusal) {
        if (const QString refused = command->refusal(line); !refused.isEmpty()) {
            PrintError(refused);
            return kExitUsage;
        }
    }
    // A command that needs no port skips both tests and runs with the line settings as parsed.
    if (command->needsPort) {
        if (!line.portGiven) {
            PrintError(QStringLiteral("No port given; name it with -p (a device path such as /dev/ttyUSB0, or COMn)."));
            return kExitUsage;
        }
        QString error;
        if (!ResolvePort(line.line, error)) {
            PrintError(error);
            return kExitUsage;
        }
    }
    OutputWriter out(line.line.format);
    return command->run(line, out);
}
