#pragma once
// What the commands print on stdout, in the three forms the shared options
// choose: plain "name: value" lines, JSON (one object per record, one line each,
// so that streams read line by line) and CSV (a header before the first record).
// Each record is flushed whole, so a reader at the other end of a pipe sees
// complete lines as they come.

#include "LineOptions.h"
#include "ParameterFile.h"

#include <QList>
#include <QString>
#include <cstdio>
#include <optional>

// One value: its text as the window shows it, and for JSON the number (or
// true/false) it stands for; a value with neither is a JSON string.
struct OutputValue
{
    QString text;
    std::optional<double> number;
    std::optional<bool> flag;

    static OutputValue Text(const QString& t) { return {t, std::nullopt, std::nullopt}; }
    // A number shown as text ("25.1", "3950"): JSON gets the number, the others the text.
    static OutputValue Number(const QString& t);
    static OutputValue Flag(bool b) { return {b ? QStringLiteral("yes") : QStringLiteral("no"), std::nullopt, b}; }
};

struct OutputField
{
    QString name;
    OutputValue value;
    bool jsonNull = false;
};

using OutputRecord = QList<OutputField>;

class OutputWriter
{
public:
    explicit OutputWriter(OutputFormat format, std::FILE* out = stdout) : format(format), out(out) {}

    void Write(const OutputRecord& record);
    // A record of a stream: plain text puts it on one line ("time: ...  ch1: 25.1"),
    // the other forms are as Write.
    void WriteLine(const OutputRecord& record);
    // CSV only: the header of records like this one, unless it is out already, so
    // that a CSV of no records still names its columns.
    void WriteHeader(const OutputRecord& columns);
    // The text Write prints for a record, header included when it is the first.
    QString Format(const OutputRecord& record);

private:
    OutputFormat format;
    std::FILE* out;
    bool headerDone = false;
};

// One spelling per value, in every command and output form (scan follows them too):
// stop bits "1", "2" ("1.5" for the module's code the line cannot run), parity
// "none", "odd", "even", B values signed as write takes them, offsets with two decimals.
QString StopCodeText(int stopCode);
QString ParityCodeText(int parityCode);
QString BaudCodeText(int baudCode);
// A register value in the user's units: "2.00" for an offset of 200, "-100" for a
// B value of 65436, "9600" for baud code 5, "none" for parity code 0.
QString UserValueText(uint16_t address, uint16_t bits);
// A parameter file key's value in the same spellings ("stop-code" 0 -> "1").
QString SetupKeyText(const QString& key, int value);
// A set-up's value of a parameter file key ("baud-code" -> its baud code).
int SetupCodeOf(const ModuleSetup& setup, const QString& key);
// One difference of two set-ups in those spellings, by the value's name:
// "stop is 1.5, the file says 1".
QString SetupDifferenceText(const SetupChange& change, const ModuleSetup& module, const ModuleSetup& file);
