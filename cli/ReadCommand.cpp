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
    const PartialRead read = session.ReadEach(addresses);
    // What did come is printed; each block that failed is named with why.
    QList<const RegisterInfo*> got;
    for (const RegisterInfo* r : *registers)
        if (read.values.contains(r->address))
            got << r;
    for (const auto& [block, reply] : read.failed) {
        QStringList names;
        for (const RegisterInfo* r : *registers)
            if (r->address >= block.first && r->address < block.first + block.count)
                names << OutputName(*r);
        PrintError(QStringLiteral("Reading %1 at %2 failed: %3.")
                       .arg(names.join(QStringLiteral(", ")), session.Where(), ReplyFailureText(reply)));
    }
    if (!got.isEmpty())
        out.Write(DecodeRegisters(got, read.values, c.line.hundredths));
    return read.failed.isEmpty() ? kExitOk : kExitNoReply;
}

} // namespace

const CommandEntry& ReadEntry()
{
    static const CommandEntry e{
        QStringLiteral("read"),
        QStringLiteral("read [WHAT...]"),
        QStringLiteral("print values: %1, one value by its output name (temp1, res2, offset1, b2 ...), or all "
                       "(the default)")
            .arg(ReadWords().join(u' ')),
        {},
        RunRead,
        true};
    return e;
}
