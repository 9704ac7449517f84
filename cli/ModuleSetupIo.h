#pragma once
// A module's whole set-up read from the line into a ModuleSetup.

#include "ModuleSession.h"
#include "ParameterFile.h"

// Reads station, line codes, offsets, B values and the ID; none with a sentence on failure.
std::optional<ModuleSetup> ReadModuleSetup(ModuleSession& session, QString& error);

// What restore and provision refuse beyond the parameter file's own checks, as
// write refuses it: a station outside 1 to 247 (the module would answer only at 0,
// or at none a request can carry) and 1.5 stop bits, which the serial line here
// cannot run. None when the set-up may be written; else the sentence, naming the key.
std::optional<QString> SetupRefusal(const ModuleSetup& setup, bool checkStation = true);
