#include "ApplyWrites.h"

#include "ExitCode.h"
#include "ModuleLineCodes.h"
#include "Output.h"
#include "SerialLineCodes.h"

QSerialPort::Parity ParityOfCode(int code) { return SerialParityOfCode(code).value_or(QSerialPort::NoParity); }

QSerialPort::StopBits StopBitsOfCode(int code) { return SerialStopBitsOfCode(code).value_or(QSerialPort::OneStop); }

int BaudOfCode(int code) { return LineCode::BaudOfCode(code).value_or(0); }

namespace {

// "Written before it: offset1, b2." or "Nothing was written before it.", for a failure part way.
QString WrittenSoFar(const QStringList& written)
{
    return written.isEmpty() ? QStringLiteral(" Nothing was written before it.")
                             : QStringLiteral(" Written before it: %1.").arg(written.join(QStringLiteral(", ")));
}

uint16_t RepliedValue(const RtuReply& reply)
{
    return reply.frame.size() >= 6 ? static_cast<uint16_t>(uint8_t(reply.frame[4]) << 8 | uint8_t(reply.frame[5])) : 0;
}

} // namespace

QString ReadBackDifference(const QString& name, uint16_t address, uint16_t wrote, uint16_t holds)
{
    return QStringLiteral("%1: wrote %2, module holds %3")
        .arg(name, UserValueText(address, wrote), UserValueText(address, holds));
}

ApplyOutcome ApplyWrites(ModuleSession& session, const QList<ValueWrite>& writes)
{
    ApplyOutcome outcome;
    QStringList written;
    QStringList differ;
    for (const ValueWrite& w : writes) {
        const uint16_t value = static_cast<uint16_t>(w.value);
        const RtuReply reply = session.WriteRegister(w.address, value);
        if (!reply.ok()) {
            outcome.exitCode = kExitNoReply;
            outcome.failure =
                QStringLiteral("Writing %1 at %2 failed: %3.").arg(w.name, session.Where(), ReplyFailureText(reply)) +
                WrittenSoFar(written);
            return outcome;
        }
        // The reply carries the value the module took; another one is a read-back
        // difference, not a damaged reply to send again.
        if (const uint16_t holds = RepliedValue(reply); holds != value) {
            differ << ReadBackDifference(w.name, w.address, value, holds);
            if (w.movesLine || w.address == Reg::Station) {
                // Where the module answers now is not known: nothing more is sent.
                outcome.exitCode = kExitMismatch;
                outcome.failure =
                    QStringLiteral("The module at %1 took another value than written: %2. Nothing "
                                   "more was written.%3")
                        .arg(session.Where(), differ.join(QStringLiteral("; ")))
                        .arg(written.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" Written before it: %1.").arg(written.join(QStringLiteral(", "))));
                return outcome;
            }
        }
        written << w.name;
        const RtuLine& line = session.Line();
        if (w.address == Reg::Station && session.Station() != 0) {
            // The module answers at its new station while that fits the address byte, and at 0 always.
            session.SetStation(w.value >= 1 && w.value <= 255 ? w.value : 0);
            outcome.moved = true;
        } else if (w.address == Reg::Station) {
            outcome.moved = true;
        }
        if (w.movesLine) {
            const int baud = w.address == Reg::BaudCode ? BaudOfCode(w.value) : line.baud;
            const QSerialPort::Parity parity = w.address == Reg::ParityCode ? ParityOfCode(w.value) : line.parity;
            const QSerialPort::StopBits stop = w.address == Reg::StopCode ? StopBitsOfCode(w.value) : line.stopBits;
            if (!session.MoveLine(baud, parity, stop)) {
                outcome.exitCode = kExitNoReply;
                outcome.failure =
                    session.LastError() + QStringLiteral(" Written: %1.").arg(written.join(QStringLiteral(", ")));
                return outcome;
            }
            outcome.moved = true;
        }
    }
    QList<uint16_t> addresses;
    for (const ValueWrite& w : writes)
        addresses << w.address;
    RtuReply failure;
    const std::optional<QMap<uint16_t, uint16_t>> back = session.Read(addresses, failure);
    if (!back) {
        outcome.exitCode = kExitNoReply;
        outcome.failure = QStringLiteral("Reading back at %1 failed: %2. Written: %3.")
                              .arg(session.Where(), ReplyFailureText(failure), written.join(QStringLiteral(", ")));
        return outcome;
    }
    outcome.readBack = *back;
    for (const ValueWrite& w : writes) {
        const uint16_t holds = back->value(w.address);
        const QString difference = ReadBackDifference(w.name, w.address, static_cast<uint16_t>(w.value), holds);
        if (holds != static_cast<uint16_t>(w.value) && !differ.contains(difference))
            differ << difference;
    }
    if (!differ.isEmpty()) {
        outcome.exitCode = kExitMismatch;
        outcome.failure = QStringLiteral("The module at %1 holds other values than written: %2.")
                              .arg(session.Where(), differ.join(QStringLiteral("; ")));
    }
    return outcome;
}
