// read [WHAT...]: the values as the window shows them, in as few requests as the map allows.
#include "ExitCode.h"
#include "Global.h"
#include "Messages.h"
#include "ModuleCommands.h"
#include "ModuleSession.h"
#include "ModuleValues.h"
#include "ValueNames.h"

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
    OutputRecord record{{QStringLiteral("station"), OutputValue::Number(QString::number(station)), false}};
    for (const OutputField& f : FixedRecord(registers, read.values, hundredths))
        if (f.name != ValueName(Reg::Station)) // the module's own station register says what the first field says
            record << f;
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
                if (reply.outcome == RequestOutcome::NoReply || reply.outcome == RequestOutcome::LineGone) {
                    problems = QStringList{ReplyFailureText(reply)};
                    if (reply.outcome == RequestOutcome::LineGone)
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
    // Every value asked for is printed, a failed one empty (null in JSON), and each
    // block that failed is named on stderr with why.
    for (const auto& [block, reply] : read.failed) {
        QStringList names;
        for (const RegisterInfo* r : *registers)
            if (r->address >= block.first && r->address < block.first + block.count)
                names << OutputName(*r);
        PrintError(QStringLiteral("Reading %1 at %2 failed: %3.")
                       .arg(names.join(QStringLiteral(", ")), session.Where(), ReplyFailureText(reply)));
    }
    if (!read.values.isEmpty())
        out.Write(FixedRecord(*registers, read.values, c.line.hundredths));
    // A rate the module holds that the PC's serial line has no code for is named as such.
    if (read.values.contains(Reg::BaudCode)) {
        const std::optional<int> rate = LineCode::BaudOfCode(read.values.value(Reg::BaudCode));
        if (rate && Global::GetBaudCode(*rate) < 0)
            PrintError(QStringLiteral("baud: the module holds %1 bit/s, a rate this tool can neither open a line at "
                                      "nor write.")
                           .arg(*rate));
    }
    return read.failed.isEmpty() ? kExitOk : kExitNoReply;
}

QString ReadRefusal(const CommandLine& c)
{
    QString error;
    return RegistersOfWords(c.words, c.line.hundredths, error) ? QString() : error;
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
        true,
        ReadRefusal};
    return e;
}
