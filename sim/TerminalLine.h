#pragma once
// Reads the line settings a program has given a terminal, including custom rates.

#include "LineSettings.h"

#include <optional>

// On a pseudo-terminal master this reports the settings made on the terminal side.
std::optional<ObservedLine> ObserveLine(int fd);
