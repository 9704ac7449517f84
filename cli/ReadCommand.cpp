// read [WHAT...]: the values as the window shows them, in as few requests as the map allows.
#include "ExitCode.h"
#include "Messages.h"
#include "ModuleCommands.h"
#include "ModuleSession.h"
#include "ModuleValues.h"

namespace {

// The addresses of the registers, in order.
QList<uint16_t> AddressesOf(const QList<const RegisterInfo*>& registers)
{
    QList<uint16_t> addresses;
    for (const RegisterInfo* r : registers)
        addresses << r->address;
    return addresses;
}

// One module's record in a read of several: the station first, then every value the
// words name (empty, and null in JSON, where it was not read, so that each record has
// the same fields and a CSV keeps its columns), then why anything is missing.
OutputRecord StationRecord(int station, const QList<const RegisterInfo*>& registers, const PartialRead& read,
                           const QString& error, bool hundredths)
{
    QMap<uint16_t, uint16_t> complete = read.values;
    for (const RegisterInfo* r : registers)
        complete.insert(r->address, read.values.value(r->address));
    const OutputRecord decoded = DecodeRegisters(registers, complete, hundredths);
    bool temperaturesRead = true;
    for (const uint16_t t : {Reg::TemperatureHundredths1, Reg::TemperatureHundredths2})
        temperaturesRead = temperaturesRead && read.values.contains(t);
    OutputRecord record{{QStringLiteral("station"), OutputValue::Number(QString::number(station)), false}};
    for (OutputField f : decoded) {
        const RegisterInfo* info = nullptr;
        for (const RegisterInfo* r : registers)
            if (OutputName(*r) == f.name)
                info = r;
        if (info && info->address == Reg::Station)
            continue; // the module's own station register says what the record's first field says
        const bool missing = info ? !read.values.contains(info->address) : !temperaturesRead;
        if (missing)
            f = OutputField{f.name, OutputValue::Text(QString()), true};
        record << f;
    }
    record << OutputField{QStringLiteral("error"), OutputValue::Text(error), error.isEmpty()};
    return record;
}

// read with -a naming several stations: the modules one after another, one record each;
// a module that does not answer is a record with its error, and the exit code says so
// once every module has had its turn.
int RunReadStations(const CommandLine& c, const QList<const RegisterInfo*>& registers, OutputWriter& out)
{
    ModuleSession session(c.line);
    if (!session.Open())
        return kExitNoReply;
    int failedModules = 0;
    for (const int station : c.line.stations) {
        session.SetStation(station);
        PartialRead read;
        QStringList problems;
        if (!session.IsOpen() && !session.Reopen()) {
            problems << session.LastError();
        } else {
            for (const RegisterBlock& b : PlanBlocks(AddressesOf(registers))) {
                const RtuReply reply = session.ReadBlock(b.first, b.count);
                if (reply.ok()) {
                    const QList<uint16_t> regs = reply.Registers();
                    for (int i = 0; i < regs.size(); ++i)
                        read.values.insert(static_cast<uint16_t>(b.first + i), regs[i]);
                    continue;
                }
                read.failed << std::pair{b, reply};
                // A module that does not answer, or a line that went away, is asked nothing
                // more: the next module's turn comes without a time-out per block.
                if (reply.outcome == RtuOutcome::NoReply || reply.outcome == RtuOutcome::LineFailure) {
                    problems = QStringList{ReplyFailureText(reply)};
                    if (reply.outcome == RtuOutcome::LineFailure)
                        session.Close(); // opened again for the next module, if the adapter is back
                    break;
                }
                QStringList names;
                for (const RegisterInfo* r : registers)
                    if (r->address >= b.first && r->address < b.first + b.count)
                        names << OutputName(*r);
                problems << QStringLiteral("%1: %2").arg(names.join(QStringLiteral(", ")), ReplyFailureText(reply));
            }
        }
        const QString error = problems.join(QStringLiteral("; "));
        if (!error.isEmpty()) {
            ++failedModules;
            PrintError(QStringLiteral("Reading station %1 failed: %2.").arg(station).arg(error));
        }
        out.WriteLine(StationRecord(station, registers, read, error, c.line.hundredths));
    }
    if (failedModules > 0)
        PrintError(QStringLiteral("read: %1 of %2 modules failed.").arg(failedModules).arg(c.line.stations.size()));
    return failedModules == 0 ? kExitOk : kExitNoReply;
}

int RunRead(const CommandLine& c, OutputWriter& out)
{
    QString error;
    const std::optional<QList<const RegisterInfo*>> registers = RegistersOfWords(c.words, c.line.hundredths, error);
    if (!registers) {
        PrintError(error);
        return kExitUsage;
    }
    if (!c.line.stations.isEmpty())
        return RunReadStations(c, *registers, out);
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
        true,
        false,
        true};
    return e;
}
