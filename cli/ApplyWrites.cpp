#include "ApplyWrites.h"

#include "ExitCode.h"
#include "ModuleLineCodes.h"
#include "SerialLineCodes.h"

QSerialPort::Parity ParityOfCode(int code) { return SerialParityOfCode(code).value_or(QSerialPort::NoParity); }

QSerialPort::StopBits StopBitsOfCode(int code) { return SerialStopBitsOfCode(code).value_or(QSerialPort::OneStop); }

int BaudOfCode(int code) { return LineCode::BaudOfCode(code).value_or(0); }

ApplyOutcome ApplyWrites(ModuleSession& session, const QList<ValueWrite>& writes)
{
    ApplyOutcome outcome;
    for (const ValueWrite& w : writes) {
        const RtuReply reply = session.WriteRegister(w.address, static_cast<uint16_t>(w.value));
        if (!reply.ok()) {
            outcome.exitCode = kExitNoReply;
            outcome.failure =
                QStringLiteral("Writing %1 at %2 failed: %3.").arg(w.name, session.Where(), RtuOutcomeText(reply));
            return outcome;
        }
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
                outcome.failure = session.LastError();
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
        outcome.failure =
            QStringLiteral("Reading back at %1 failed: %2.").arg(session.Where(), RtuOutcomeText(failure));
        return outcome;
    }
    outcome.readBack = *back;
    QStringList differ;
    for (const ValueWrite& w : writes)
        if (back->value(w.address) != static_cast<uint16_t>(w.value))
            differ << QStringLiteral("%1 wrote %2, read %3")
                          .arg(w.name)
                          .arg(static_cast<uint16_t>(w.value))
                          .arg(back->value(w.address));
    if (!differ.isEmpty()) {
        outcome.exitCode = kExitMismatch;
        outcome.failure = QStringLiteral("The module at %1 holds other values than written: %2.")
                              .arg(session.Where(), differ.join(QStringLiteral("; ")));
    }
    return outcome;
}
