#pragma once
// A module's whole set-up as a JSON parameter file: what `zrv7716-cli backup`
// and the window's "保存参数…" write, and what `restore` and "载入参数…" put back.
//
//   {"format": "zrv7716-parameters", "version": 1, "tool": "zrv7716-cli 1.0",
//    "id": 14975, "station": 1, "baud": 9600, "stop": 1, "parity": "none",
//    "offset1": 0.25, "offset2": 0, "b1": 3950, "b2": 3950}
//
// Each key is given once. The line settings are in the units the command line
// prints them: the rate in bit/s, the stop bits, the parity's name. Files written
// before that hold the module's list codes (ModuleLists.h) as "baud-code",
// "stop-code" and "parity-code", and are read as before; a file gives each setting
// one way. A code no value names (baud code 0) is written by its code. Offsets are in degrees with
// two decimals, as the window shows them; B values are the 16 bits as the window
// writes them (-32768 to 32767), offsets and B values with no more decimals than
// the registers hold (two, none). "id" and "tool" say where the file came from and
// are never written to a module.
//
// One reader validates a whole file and gives either a set-up or the first
// problem, naming its key; nothing is to be sent to a module on a problem.

#include "ModuleSetup.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

enum class ParameterProblem {
    Unreadable, // the file could not be opened or read
    TooLarge,   // larger than any parameter file
    NotJson,    // not JSON, truncated, or nested too deeply
    NotObject,
    WrongFormat, // "format" or "version" is not this program's
    UnknownKey,
    RepeatedKey, // a key given twice: which one was meant cannot be told
    MissingKey,
    WrongType,
    OutOfRange,
};

struct ParameterError
{
    ParameterProblem problem;
    QString key;     // the key it is about; empty for problems of the whole file
    QString message; // one English sentence naming the key and the accepted values (the command line's)
    QString found;   // the value the file holds, as a number text, when it is a number out of range
    QString detail;  // the system's or the JSON reader's own words (Unreadable, NotJson)
};

inline constexpr qsizetype kMaxParameterFileBytes = 64 * 1024;
inline constexpr const char* kParameterFormat = "zrv7716-parameters";
inline constexpr int kParameterVersion = 1;

using ParameterRead = std::variant<ModuleSetup, ParameterError>;

ParameterRead ParseParameterFile(const QByteArray& bytes);

// A line setting a file gives that a module may hold but this tool cannot set (a
// rate the serial line cannot run: 43000 and 56000 bit/s; a parity code past the
// list): its value's key ("baud") and the code.
struct LeftSetting
{
    QString key;
    int code;
    bool operator==(const LeftSetting&) const = default;
};
// The set-up's member of such a setting, when the file is read with leftAside:
// no write is planned for it and no difference shown.
inline constexpr int kLeftAsTheModuleHolds = -1;
// With leftAside, such settings are listed there instead of refused.
ParameterRead ParseParameterFile(const QByteArray& bytes, QList<LeftSetting>* leftAside);
ParameterRead ReadParameterFile(const QString& path);
ParameterRead ReadParameterFile(const QString& path, QList<LeftSetting>* leftAside);

QByteArray ParameterFileBytes(const ModuleSetup& setup);
// Written through QSaveFile: the old file stays whole until the new one is complete.
bool WriteParameterFile(const QString& path, const ModuleSetup& setup, QString& error);

// The register values a set-up holds, checked against the module's ranges.
std::optional<ParameterError> CheckSetup(const ModuleSetup& setup);

// One register write of a restore.
struct SetupWrite
{
    QString key;      // the file's key ("baud-code" ...)
    uint16_t address; // the register
    int value;        // the register value as written (may be negative)
    bool movesLine;   // after it the module answers at other line settings
};

// The writes that turn current into wanted, only for values that differ: offsets
// and B values first, then the station, and the line settings last (stop bits,
// parity, then the rate), so that a failure part way leaves the module at
// settings the tool already knows. keepStation leaves the station alone.
QList<SetupWrite> SetupWritePlan(const ModuleSetup& current, const ModuleSetup& wanted, bool keepStation);

// One difference between two set-ups, as texts for people.
struct SetupChange
{
    QString key;
    QString from;
    QString to;
    bool operator==(const SetupChange&) const = default;
};
QList<SetupChange> DiffSetups(const ModuleSetup& current, const ModuleSetup& wanted, bool keepStation);

// A value of a key as the file and the diff show it: "9600" for a baud code,
// "1.0" for a stop code, "NONE" for a parity code, "0.25" for an offset.
QString SetupValueText(const QString& key, int value);
// The name a setting goes by in the file and every output: "baud" for "baud-code", "b1" for "b1".
QString SetupValueName(const QString& key);
