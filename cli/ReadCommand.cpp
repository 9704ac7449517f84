// read [WHAT...]: the values as the window shows them, in as few requests as the map allows.
#include "ExitCode.h"
#include "Messages.h"
#include "ModuleCommands.h"
#include "ModuleSession.h"
#include "ModuleValues.h"

namespace {

int RunRead(const CommandLine& c, OutputWriter& out)
{
    QString error;
    const std::optional<QList<const RegisterInfo*>> registers = RegistersOfWords(c.words, c.line.hundredths, error);
    if (!registers) {
        PrintError(error);
        return kExitUsage;
    }
    ModuleSession session(c.line);
    if (!session.Open())
        return kExitNoReply;
    QList<uint16_t> addresses;
    for (const RegisterInfo* r : *registers)
        addresses << r->address;
    RtuReply failure;
    const std::optional<QMap<uint16_t, uint16_t>> values = session.Read(addresses, failure);
    if (!values) {
        PrintError(QStringLiteral("Reading %1 failed: %2.").arg(session.Where(), RtuOutcomeText(failure)));
        return kExitNoReply;
    }
    out.Write(DecodeRegisters(*registers, *values, c.line.hundredths));
    return kExitOk;
}

} // namespace

const CommandEntry& ReadEntry()
{
    static const CommandEntry e{QStringLiteral("read"),
                                QStringLiteral("read [WHAT...]"),
                                QStringLiteral("print values: %1, or all (the default)").arg(ReadWords().join(u' ')),
                                {},
                                RunRead,
                                true};
    return e;
}
