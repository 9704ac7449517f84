#pragma once
// The one name each of the module's values goes by wherever it is printed or kept:
// the command line's plain text, JSON and CSV (read, watch, check), the
// temperature log's columns and the parameter files. The names are the register
// map's keys; a temperature has one name whichever of its two registers (0.1 or
// 0.01 degree) it was read from.

#include <QString>
#include <cstdint>

// "temp1" for either register of channel 1, "module-temp", "res2", "offset1", "baud" ...
QString ValueName(uint16_t address);
QString TemperatureName(int channel); // "temp1", "temp2"
QString ResistanceName(int channel);  // "res1", "res2"
QString ModuleTemperatureName();      // "module-temp"
