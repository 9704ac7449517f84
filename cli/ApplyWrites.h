#pragma once
// Writes registers in the order given, following the module when a write moves
// it (a new station, rate, parity or stop bits), then reads every written
// register back and compares.

#include "ModuleSession.h"
#include "WriteValues.h"

struct ApplyOutcome
{
    int exitCode = 0;   // kExitOk, kExitNoReply or kExitMismatch
    QString failure;    // the sentence for a failure; empty on success
    bool moved = false; // the station or the line settings changed
    int nowStation = 0; // the station the module answers at afterwards (a station written, else the session's)
    QMap<uint16_t, uint16_t> readBack;
    QStringList
        notes; // sentences on what went otherwise than asked, yet done ("offset1: written (the reply came late).")
};

// Writes in the order given. A write that fails says which were written before it;
// a single write whose reply carries another value is a read-back difference (sent
// once, exit 3), and after a moving write (station, line settings) nothing more is sent.
// A write without a reply (none, or a late one) is read back before anything is said
// of it, where the module answers once it is done (a station or line write moves it)
// and else where it answered before: written (the reply came late: a note, and on),
// not written, or unknown (the module does not answer); the last two end the writes.
ApplyOutcome ApplyWrites(ModuleSession& session, const QList<ValueWrite>& writes);

// "offset1: wrote 2.00, module holds 1.25": a difference in the user's units.
QString ReadBackDifference(const QString& name, uint16_t address, uint16_t wrote, uint16_t holds);

// The line settings a code stands for.
QSerialPort::Parity ParityOfCode(int code);
QSerialPort::StopBits StopBitsOfCode(int code);
int BaudOfCode(int code);
