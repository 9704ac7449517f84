#include "CommandTable.h"

#include "ModuleCommands.h"
#include "ScanCommand.h"

const QList<CommandEntry>& Commands()
{
    static const QList<CommandEntry> commands = {
        ScanEntry(),
        ReadEntry(), WriteEntry(), WatchEntry(), BackupEntry(), RestoreEntry(), ProvisionEntry(),
    };
    return commands;
}

const CommandEntry* FindCommand(const QString& name)
{
    for (const CommandEntry& c : Commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

const CommandOptionSpec* CommandOptionsOf(const QString& name)
{
    const CommandEntry* c = FindCommand(name);
    return c ? &c->options : nullptr;
}

QString UsageText()
{
    QString text = QStringLiteral("Usage: zrv7716-cli [options] COMMAND [arguments]\n"
                                  "Reads, sets up and logs a ZRV7716 temperature transmitter on a Modbus RTU line.\n"
                                  "\n"
                                  "Commands:\n");
    for (const CommandEntry& c : Commands())
        text += QStringLiteral("  %1\n      %2\n").arg(c.usage, c.summary);
    text +=
        QStringLiteral("\n"
                       "Line options:\n"
                       "  -p PORT          device path (/dev/ttyUSB0) or COMn through the port map\n"
                       "  -b BAUD          rate in bit/s (default 9600)\n"
                       "  -P none|even|odd parity (default none)\n"
                       "  -s 1|2           stop bits (default 1)\n"
                       "  -a STATION       station address 0-255 (default 1; the module also answers at 0)\n"
                       "  -t MS            reply time-out beyond the reply's own time on the wire (default 1000)\n"
                       "  --retries N      further tries after a missed or damaged reply (default 1)\n"
                       "  --echo           the adapter echoes what it sends (two-wire RS-485)\n"
                       "  --turnaround MS  wait at least MS after a reply before the next request (slow converters)\n"
                       "  --hundredths     temperatures in 0.01 degree\n"
                       "Output:\n"
                       "  --json           JSON, one object per record\n"
                       "  --csv            CSV with a header line\n"
                       "  --help, --version\n"
                       "\n"
                       "Exit codes: 0 success, 1 no reply / bad CRC / exception from the module / port error,\n"
                       "2 bad arguments or values (nothing sent), 3 a write read back with another value.\n");
    return text;
}
