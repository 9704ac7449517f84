#pragma once
// The record a parameter file's write leaves ("载入参数…", then "写入模块"),
// as `zrv7716-cli restore` leaves one: the module's ID, the station and line
// settings it answers at afterwards, every value before and after, and PASS
// only when the whole set-up read back is the file's.

#include "ModuleSetup.h"
#include "ProductionRecord.h"
#include "SetupTransfer.h"

#include <optional>

struct ParameterWrite
{
    ModuleSetup before;                  // as read before the write
    ModuleSetup expected;                // as it should read back (the station kept when asked)
    std::optional<ModuleSetup> readBack; // none when the write stopped before its read-back
    QString failure;                     // why it stopped, when it did
    QString station;                     // the station the write was sent to (the address box)
};

// Why a write stopped, as its record says it: in plain English like the command
// line's records, whatever the window's language, so that the records of every
// bench read alike.
QString SetupFailureReason(const SetupFailure& failure);

// The module's line as records spell it: "9600 8N1", "19200 8E2".
QString RecordLineText(const ModuleSetup& setup);

// The record of the write, on a record made for the job (time, host, operator, tool).
ProductionRecord ParameterWriteRecord(const ParameterWrite& write, ProductionRecord record);
