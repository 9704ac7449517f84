#pragma once
// A set-up's values before and after a job, as records keep them: every
// setting by the command line's name ("station", "baud", "offset1" ...), in
// the user's units and the command line's spellings, whichever tool did the
// job, so that the records of both fronts read alike.

#include "ModuleSetup.h"
#include "ProductionRecord.h"

// The value of a set-up register as a record spells it: offsets in degrees
// ("1.50"), B values signed, codes as what they stand for ("9600", "odd", "1.5").
QString RecordValueText(uint16_t address, uint16_t bits);

// Every value of the set-up before and after; a side that could not be read is empty.
QList<ValueChange> SetupValueChanges(const std::optional<ModuleSetup>& before, const std::optional<ModuleSetup>& after);
