// read-reg ADDRESS [COUNT] and write-reg ADDRESS=VALUE: raw register access for
// diagnosis, each register shown in decimal and hex with its name where the map
// knows it. A write beside what the map lists as writable, or a value that write
// would refuse (a station outside 1 to 247, 1.5 stop bits, a rate the line
// cannot run), needs --force.
#include "ApplyWrites.h"
#include "ExitCode.h"
#include "Messages.h"
#include "ModuleCommands.h"
#include "ModuleSession.h"
#include "RegisterWords.h"
#include "WriteValues.h"

namespace {

// Both commands print this record, so a write shows the same fields as a read. The flag that ends
// each field marks it null, which happens here just for the name of an address the map does not
// know. Address 600 is shown as 600 and 0x0258.
OutputRecord RegisterRecord(uint16_t address, uint16_t bits)
{
    const RegisterInfo* info = FindRegister(address);
    return {{QStringLiteral("address"), OutputValue::Number(QString::number(address)), false},
            {QStringLiteral("address-hex"), OutputValue::Text(HexWord(address)), false},
            {QStringLiteral("name"), OutputValue::Text(info ? QString::fromLatin1(info->key) : QString()), !info},
            {QStringLiteral("value"), OutputValue::Number(QString::number(bits)), false},
            {QStringLiteral("value-hex"), OutputValue::Text(HexWord(bits)), false}};
}

// Records are written after the whole block has come back, so a failed read writes none and ends
// with kExitNoReply.
int RunReadRegisters(const CommandLine& c, OutputWriter& out)
{
    QString error;
    const std::optional<RegisterRange> range = ParseRegisterRange(c.words, error);
    if (!range) {
        PrintError(error);
        return kExitUsage;
    }
    ModuleSession session(c.line);
    if (!session.Open())
        return kExitNoReply;
    const RtuReply reply = session.ReadBlock(range->first, range->count);
    if (!reply.ok()) {
        PrintError(QStringLiteral("Reading %1 register%2 from %3 at %4 failed: %5.")
                       .arg(range->count)
                       .arg(range->count == 1 ? QString() : QStringLiteral("s"))
                       .arg(HexWord(range->first), session.Where(), ReplyFailureText(reply)));
        return kExitNoReply;
    }
    const QList<uint16_t> values = reply.Registers();
    // The sum is an int that fits 16 bits again, because ParseRegisterRange lets no range end past
    // 0xFFFF: address 65535 with count 1 ends at 65535.
    for (int i = 0; i < values.size(); ++i)
        out.WriteLine(RegisterRecord(static_cast<uint16_t>(range->first + i), values[i]));
    return kExitOk;
}

// A write ends in one of three ways: no reply, settled by reading the register back; another
// failure, reported as it is; or a reply, whose value is compared with the one sent.
int RunWriteRegister(const CommandLine& c, OutputWriter& out)
{
    QString error;
    const std::optional<RegisterWrite> write =
        ParseRegisterWrite(c.words, c.flags.contains(QStringLiteral("--force")), error);
    if (!write) {
        PrintError(error);
        return kExitUsage;
    }
    ModuleSession session(c.line);
    if (!session.Open())
        return kExitNoReply;
    const RtuReply reply = session.WriteRegister(write->address, write->value);
    if (reply.outcome == RequestOutcome::NoReply && !reply.copyTakenForEcho) {
        // Read back before anything is said: the module may have done it, its reply late.
        // (A copy taken for the echo because --echo is given is named as such instead.)
        const QString where = session.Where();
        RtuReply back = session.ReadBlock(write->address, 1);
        // A read-back that failed but carries a positive lateMs gets one more try; a second
        // failure is taken as it stands.
        if (!back.ok() && back.lateMs > 0)
            back = session.ReadBlock(write->address, 1);
        if (back.ok() && back.Registers().value(0) == write->value) {
            PrintError(QStringLiteral("%1: written (the reply came late).").arg(RegisterLabel(write->address)));
            out.WriteLine(RegisterRecord(write->address, write->value));
            return kExitOk;
        }
        // A read-back that worked proves the register holds something else, and that value is
        // named; one that failed leaves the outcome open. Both end with kExitNoReply.
        PrintError(QStringLiteral("Writing %1 at %2 failed: %3; %4.")
                       .arg(RegisterLabel(write->address), where, ReplyFailureText(reply),
                            back.ok()
                                ? QStringLiteral("read back, it was not written (the module holds %1)")
                                      .arg(back.Registers().value(0))
                                : QStringLiteral("whether it was written is unknown: the module does not answer")));
        return kExitNoReply;
    }
    if (!reply.ok()) {
        PrintError(QStringLiteral("Writing %1 at %2 failed: %3.")
                       .arg(RegisterLabel(write->address), session.Where(), ReplyFailureText(reply)));
        return kExitNoReply;
    }
    // The reply to a single-register write repeats station, function, address and value, so bytes
    // 4 and 5 hold the value, high byte first: 0x01 0xF4 gives 500. Without the uint8_t casts a
    // signed char of 0xF4 would widen to a negative int and its set bits would swamp the high
    // byte.
    const uint16_t holds = static_cast<uint16_t>(uint8_t(reply.frame[4]) << 8 | uint8_t(reply.frame[5]));
    // The record shows what the module reports, not what was asked for, and is written even when
    // the two differ.
    out.WriteLine(RegisterRecord(write->address, holds));
    if (holds != write->value) {
        PrintError(QStringLiteral("The module at %1 took another value than written: %2 wrote %3, module holds %4.")
                       .arg(session.Where(), RegisterLabel(write->address))
                       .arg(write->value)
                       .arg(holds));
        return kExitMismatch;
    }
    return kExitOk;
}

// The words checked before the port is looked at.
QString ReadRegistersRefusal(const CommandLine& c)
{
    QString error;
    return ParseRegisterRange(c.words, error) ? QString() : error;
}

// This is the same parse, with the same --force, as in RunWriteRegister, so the early check and
// the run cannot disagree. A null string means the words are accepted.
QString WriteRegisterRefusal(const CommandLine& c)
{
    QString error;
    return ParseRegisterWrite(c.words, c.flags.contains(QStringLiteral("--force")), error) ? QString() : error;
}

} // namespace

const CommandEntry& ReadRegistersEntry()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The fields are set by position: keep the order of the three flags.
    static const CommandEntry e{
        QStringLiteral("read-reg"),
        QStringLiteral("read-reg ADDRESS [COUNT]"),
        QStringLiteral("read COUNT (1 to 125, default 1) registers from ADDRESS (decimal, 0x hex or a register name) "
                       "in one request and show each in decimal and hex"),
        {},
        RunReadRegisters,
        true,
        false,
        false,
        ReadRegistersRefusal};
    return e;
}

const CommandEntry& WriteRegisterEntry()
{
    // The first option list, for options that take a value, is empty; --force stands in the
    // second, which fills the flags that RunWriteRegister looks in.
    static const CommandEntry e{
        QStringLiteral("write-reg"),
        QStringLiteral("write-reg ADDRESS=VALUE [--force]"),
        QStringLiteral("write one register (VALUE 0 to 65535, -32768 to -1 or 0x hex) in one request; a register "
                       "the map does not list as writable, or a value write refuses, needs --force"),
        {{}, {QStringLiteral("--force")}},
        RunWriteRegister,
        true,
        true,
        false,
        WriteRegisterRefusal};
    return e;
}
