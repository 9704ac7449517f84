// write NAME=VALUE...: every value checked before anything is sent, each read back.
#include "ApplyWrites.h"
#include "ExitCode.h"
#include "Messages.h"
#include "ModuleCommands.h"
#include "ModuleValues.h"

namespace {

int RunWrite(const CommandLine& c, OutputWriter& out)
{
    QString error;
    const std::optional<QList<ValueWrite>> writes = ParseWriteWords(c.words, error);
    if (!writes) {
        PrintError(error);
        return kExitUsage;
    }
    ModuleSession session(c.line);
    if (!session.Open())
        return kExitNoReply;
    const ApplyOutcome outcome = ApplyWrites(session, *writes);
    if (!outcome.failure.isEmpty())
        PrintError(outcome.failure);
    if (outcome.exitCode == kExitNoReply)
        return outcome.exitCode;
    QList<const RegisterInfo*> registers;
    for (const ValueWrite& w : *writes)
        registers << FindRegister(w.address);
    OutputRecord record = DecodeRegisters(registers, outcome.readBack, c.line.hundredths);
    if (outcome.moved) {
        const RtuLine& line = session.Line();
        record << OutputField{QStringLiteral("port"), OutputValue::Text(c.line.port), false}
               << OutputField{QStringLiteral("device"), OutputValue::Text(c.line.device), false}
               << OutputField{QStringLiteral("now-baud"), OutputValue::Number(QString::number(line.baud)), false}
               << OutputField{QStringLiteral("now-parity"), OutputValue::Text(ParityName(line.parity)), false}
               << OutputField{QStringLiteral("now-stop"), OutputValue::Number(StopBitsName(line.stopBits)), false}
               << OutputField{QStringLiteral("now-address"), OutputValue::Number(QString::number(session.Station())),
                              false};
    }
    out.Write(record);
    return outcome.exitCode;
}

} // namespace

const CommandEntry& WriteEntry()
{
    static const CommandEntry e{QStringLiteral("write"),
                                QStringLiteral("write NAME=VALUE..."),
                                QStringLiteral("set values and read them back; names: %1").arg(WriteNames().join(u' ')),
                                {},
                                RunWrite,
                                true,
                                true};
    return e;
}
