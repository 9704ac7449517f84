/*
 * Holds the commands in one list and derives the rest from it: the lookup by name, the options
 * handed to the parser, the commands that keep records and the help text. The list is built on the
 * first call of Commands() and lives to the end of the program, so the pointers the lookups give
 * out stay valid as long as it does. An entry put in the list thus reaches lookup, option parsing
 * and help without another change here.
 */
#include "CommandTable.h"

#include "ModuleCommands.h"
#include "ScanCommand.h"

// Built inside the function and not as a global, so the entry functions of the other source files
// run on first use, whatever order the globals of those files are initialised in.
const QList<CommandEntry>& Commands()
{
    // The list holds copies of the entries. Their order here is the order of the commands in
    // --help and of the names RecordKeepingCommands gives.
    static const QList<CommandEntry> commands = {
        ScanEntry(),      ReadEntry(),          WriteEntry(),         WatchEntry(),   BackupEntry(),    RestoreEntry(),
        ProvisionEntry(), ReadRegistersEntry(), WriteRegisterEntry(), HistoryEntry(), CalibrateEntry(), CheckEntry(),
    };
    return commands;
}

const CommandEntry* FindCommand(const QString& name)
{
    // The loop variable must stay a reference: with a copy per round, the address returned would
    // point at an object that is gone when the function returns. The comparison is exact and
    // case-sensitive, so "Read" does not find "read"; of two entries with one name the first would
    // win.
    for (const CommandEntry& c : Commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

const CommandOptionSpec* CommandOptionsOf(const QString& name)
{
    const CommandEntry* c = FindCommand(name);
    // The address is that of a member of the listed entry, so it lives as long as the list. An
    // unknown name gives null, which the caller must test before it reads the options.
    return c ? &c->options : nullptr;
}

QStringList RecordKeepingCommands()
{
    QStringList names;
    // The --no-records flag is the mark of a command that leaves records. history takes --records
    // as well, but its options come from RecordReadOptions, without that flag, so it is not named
    // here.
    for (const CommandEntry& c : Commands())
        if (c.options.flagOptions.contains(QStringLiteral("--no-records")))
            names << c.name;
    return names;
}

QString UsageText()
{
    QString text = QStringLiteral("Usage: zrv7716-cli [options] COMMAND [arguments]\n"
                                  "Reads, sets up and logs a ZRV7716 temperature transmitter on a Modbus RTU line.\n"
                                  "\n"
                                  "Commands:\n");
    // Both texts are filled in by one call of arg, which replaces the markers in a single pass: a
    // "%2" inside a usage text would stay as it is. Two chained calls would replace it with the
    // summary.
    for (const CommandEntry& c : Commands())
        text += QStringLiteral("  %1\n      %2\n").arg(c.usage, c.summary);
    // The arg at the end applies to this literal alone, before it is appended, so percent signs in
    // the commands' own texts are not touched. In this literal a percent sign followed by a digit
    // is a place marker; %1 takes the record-keeping commands, joined by commas.
    text +=
        QStringLiteral("\n"
                       "Line options:\n"
                       "  -p PORT          device path (/dev/ttyUSB0, ./tty, or ttyUSB0 for /dev/ttyUSB0), COMn\n"
                       "                   through the port map, or a line through the network: tcp://HOST:PORT\n"
                       "                   (a device server, raw), rfc2217://HOST:PORT, modbus-tcp://HOST[:PORT]\n"
                       "  -b BAUD          rate in bit/s (default 9600)\n"
                       "  -P none|even|odd parity, in any case (default none)\n"
                       "  -s 1|2           stop bits (default 1)\n"
                       "  -a STATION       station address 1-247 (default 1); 0 reaches every module on the line\n"
                       "  -a LIST          several modules for read and watch, one after another: 3,7,12 or 1-10\n"
                       "                   or 1-3,9 (stations 1-247, each once); each record says its station\n"
                       "  --alone          the module is alone on the line: write, restore and write-reg may use -a 0\n"
                       "  -t MS            reply time-out beyond the reply's own time on the wire (default: from the line)\n"
                       "  --retries N      further tries after a missed or damaged reply (default 1)\n"
                       "  --echo           assume at first that the adapter echoes (two-wire RS-485); replies tell\n"
                       "  --turnaround MS  wait at least MS after a reply before the next request (slow converters)\n"
                       "  --hundredths     temperatures in 0.01 degree\n"
                       "  -v, --trace      every frame on the line to stderr, with the time and the reply's delay\n"
                       "Output:\n"
                       "  --json           JSON, one object per record\n"
                       "  --csv            CSV with a header line (not with --json)\n"
                       "  --help, --version\n"
                       "Records (%1; history reads them):\n"
                       "  --records URL    postgresql://[USER@][HOST][:PORT]/DATABASE[?host=/SOCKET/DIR] or\n"
                       "                   sqlite:///FILE (default: the [Records] url of zrv7716.ini, else\n"
                       "                   records.sqlite in ~/.local/share/zrv7716); a password goes in ~/.pgpass\n"
                       "  --no-records     leave no record\n"
                       "  --batch NAME     the batch the records belong to; provision skips a station the batch\n"
                       "                   gave to another module (each station once, across benches)\n"
                       "  --reprovision    provision: also set up a module not at the factory settings\n"
                       "                   (station 1, 9600 8N1)\n"
                       "  --offline-stations FROM-TO  provision: stations this bench alone gives while the\n"
                       "                   records database cannot be reached\n"
                       "An option given twice must say the same both times.\n"
                       "\n"
                       "Exit codes: 0 success; 1 no reply, a bad CRC, an exception from the module, a busy or\n"
                       "missing port, part of a read failed, or watch rows without a reading beyond --max-missed;\n"
                       "2 bad arguments or values (nothing sent); 3 the module holds another value than written;\n"
                       "4 the module's readings fail (check says FAIL; calibrate refuses and writes nothing);\n"
                       "5 a job's record neither stored nor queued (or it could not be queued, and nothing was\n"
                       "written), or provision could not learn which stations its batch gave (nothing written).\n")
            .arg(RecordKeepingCommands().join(QStringLiteral(", ")));
    return text;
}
