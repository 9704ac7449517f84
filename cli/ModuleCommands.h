#pragma once
// The table entries of the commands that talk to one module (scan lives in its own file).

#include "CommandTable.h"

const CommandEntry& ReadEntry();
const CommandEntry& WriteEntry();
const CommandEntry& WatchEntry();
const CommandEntry& BackupEntry();
const CommandEntry& RestoreEntry();
const CommandEntry& ProvisionEntry();
const CommandEntry& ReadRegistersEntry();
const CommandEntry& WriteRegisterEntry();
const CommandEntry& HistoryEntry();
const CommandEntry& CalibrateEntry();
const CommandEntry& CheckEntry();
