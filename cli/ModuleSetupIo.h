#pragma once
// A module's whole set-up read from the line into a ModuleSetup.

#include "ModuleSession.h"
#include "ParameterFile.h"

// Reads station, line codes, offsets, B values and the ID; none with a sentence on failure.
std::optional<ModuleSetup> ReadModuleSetup(ModuleSession& session, QString& error);
