#pragma once
// The options every command shares (the serial line, the station, the output
// format) and the parser that splits a command line into them, the command's
// name, its own options and its words. Nothing here opens a port.

#include <QMap>
#include <QSerialPort>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

enum class OutputFormat { Plain, Json, Csv };

struct LineOptions
{
    QString port;   // as given: a device path, COMn or a network URL
    QString device; // the device path it stands for (set by ResolvePort)
    int baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    int station = 1;         // the address byte of each request: 1 to 247, or 0 for a module alone on the line
    QList<int> stations;     // -a as a list or range ("3,7,12", "1-10", "1-3,9"): the modules in the order
                             // given, station the first of them; empty when -a names one station
    int timeoutMs = 0;       // -t: wait for a reply beyond its own time on the wire (with a list of
                             // stations, once the reply has begun: a silent one is given up sooner);
                             // 0 when not given: the master works it out from the line
    int retries = 1;         // further tries after a missed or damaged reply (a list's silent station: none)
    bool hundredths = false; // read the 0.01 degree temperature registers
    OutputFormat format = OutputFormat::Plain;
    bool echo = false;    // the adapter is taken to echo what it sends until a reply tells
    int turnaroundMs = 0; // quiet time after a reply before the next request, for slow RS-485 converters
    bool alone = false;   // --alone: the module is the only one on the line, so station 0 may be written to
    bool trace = false;   // -v/--trace: every frame on the line to stderr
};

// What a command accepts beyond the shared options.
struct CommandOptionSpec
{
    QStringList valueOptions; // "--interval" ... each takes one value
    QStringList flagOptions;  // "--dry-run" ...
};

struct CommandLine
{
    LineOptions line;
    QString command;               // empty: none given
    QStringList words;             // the command's own arguments, in order
    QMap<QString, QString> values; // the command's value options, by name ("--count" -> "5")
    QSet<QString> flags;           // the command's flag options given
    bool help = false;
    bool version = false;
    bool portGiven = false;
    QStringList ports; // every -p given, in order (scan probes several); line.port is the last
};

struct ParseOutcome
{
    std::optional<CommandLine> line;
    QString error; // one English sentence when line is empty
};

// specOf gives the command's own options once its name is known (null: none).
// The first word that is neither an option nor an option's value names the command.
ParseOutcome ParseCommandLine(const QStringList& arguments, const CommandOptionSpec* (*specOf)(const QString&));

// COM numbers to devices as the window numbers them (its settings file, the environment, the system).
QMap<int, QString> WindowPortMap();

// n for a port given as COMn (any case, no leading zero, every number the port
// map can give, COM1000 too); none for a device path.
std::optional<int> ComNumberOf(const QString& port);

// The device path a port other than COMn names: see ResolvePort.
QString DevicePathOf(const QString& port);

// Sets line.device from line.port: a network URL (tcp://, rfc2217://,
// modbus-tcp://) as it is, once checked; COMn through the port map (which may map
// it to a URL); a name with a "/" is a path (a relative one from the current
// folder, as in every shell tool); a bare name ("ttyUSB0") is looked for in /dev.
// False with a sentence when a COM number is not mapped or a URL is malformed.
bool ResolvePort(LineOptions& line, QString& error);
// The same through a map already read (listing the system's ports takes a while).
bool ResolvePort(LineOptions& line, QString& error, const QMap<int, QString>& map);

// The highest station a request may carry; 248 to 255 are reserved on a Modbus line.
inline constexpr int kHighestStation = 247;

// True when -a's value is a list or a range of stations rather than one number.
bool IsStationList(const QString& text);
// The stations of a list such as "3,7,12", "1-10" or "1-3,9", in the order given, each
// once and each from 1 to 247 (station 0 reaches every module at once, so a list,
// which names modules one by one, never holds it); none with the rule broken.
std::optional<QList<int>> StationListOf(const QString& text, QString& problem);

// "none", "even", "odd" as the -P option spells them.
QString ParityName(QSerialPort::Parity parity);
// "1" or "2" for -s; "1.5" for one and a half stop bits.
QString StopBitsName(QSerialPort::StopBits stop);
// "9600 8N1" style: rate, data bits, parity letter, stop bits.
QString LineSummary(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stop);

// Whole decimal numbers as options carry them; none for anything else or out of range.
std::optional<int> OptionInteger(const QString& text, int low, int high);
// "500ms", "1s", "1.5s", "2m" or plain milliseconds; none below low or above high (ms).
std::optional<int> DurationMs(const QString& text, int lowMs, int highMs);
