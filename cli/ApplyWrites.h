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
    QMap<uint16_t, uint16_t> readBack;
};

ApplyOutcome ApplyWrites(ModuleSession& session, const QList<ValueWrite>& writes);

// The line settings a code stands for.
QSerialPort::Parity ParityOfCode(int code);
QSerialPort::StopBits StopBitsOfCode(int code);
int BaudOfCode(int code);
