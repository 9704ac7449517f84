#pragma once
// `zrv7716-cli scan`: finds modules on every mapped port (or the -p ones) at
// every listed rate and parity with the fast scan, and prints one record per
// module found. The option parsers and the record are plain functions for tests.

#include "CommandTable.h"
#include "FastScan.h"

#include <optional>

int RunScan(const CommandLine& line, OutputWriter& out);
const CommandEntry& ScanEntry();

namespace ScanCli {

// "1-247", "5", "1,3,10-12": addresses from 1 to 247, each once, in the order given.
std::optional<QList<int>> ParseStations(const QString& text);
// "9600,115200": rates the scan lists (those with a line code).
std::optional<QList<int>> ParseRates(const QString& text);
// "none,odd".
std::optional<QList<ScanParity>> ParseParities(const QString& text);
// "1", "2", "1,2": the stop bits the scan tries, in that order.
std::optional<QList<int>> ParseStopBits(const QString& text);
// The scan's options from the command line; empty with a sentence on a bad value.
std::optional<ScanOptions> OptionsOf(const CommandLine& line, QString& error);

OutputRecord Record(const FoundModule& module);
// "COM3 (/dev/ttyUSB0)" or the bare path of a port given as a path.
QString PortName(const ScanTarget& target);
// One sentence naming the port, its device and the cause.
QString OpenFailureSentence(const ScanTarget& target, const SerialError& error);
// For a port that gave back bytes but no module: what they may mean.
QString HeardSentence(const ScanTarget& target, const QList<LineSetting>& settings, bool sweeping, bool collided);
QString ProgressLine(int done, int total, const ScanTarget& target, const LineSetting& setting, int station);

} // namespace ScanCli
