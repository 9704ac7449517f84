/*
 * Turns a command line's arguments into a CommandLine, and the port named there into a device path
 * or a network URL. ParseCommandLine tries the known command names in turn and leaves each pass
 * over the arguments to ParseArguments, which stores shared values through a table of setters and
 * keeps a command's own values as text. ResolvePort is a later step: it needs line.port and fills
 * line.device. A failure comes back as one sentence for the caller to show, and a number outside
 * its range is refused, never clamped.
 */
#include "LineOptions.h"

#include "Global.h"
#include "LineUrl.h"
#include "PortMap.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace {

using ValueSetter = std::function<std::optional<QString>(LineOptions&, const QString&)>;

// Returns an optional so that a setter can hand the sentence straight back as its refusal. An
// empty value is shown as a pair of quotes, since the sentence would otherwise have a hole where
// the value belongs.
std::optional<QString> Problem(const QString& option, const QString& value, const QString& rule)
{
    return QStringLiteral("%1 %2: %3.").arg(option, value.isEmpty() ? QStringLiteral("\"\"") : value, rule);
}

QString RateList()
{
    Global::InitCommTables();
    QStringList rates;
    for (const QString& r : Global::BaudStr)
        rates << r;
    return rates.join(QStringLiteral(", "));
}

// A setter returns nullopt when it has stored the value and a sentence when it refuses it. The
// parser takes a name's presence in this map as the sign that the shared option needs a value, so
// a new entry needs no second registration.
const QMap<QString, ValueSetter>& CommonValueOptions()
{
    static const QMap<QString, ValueSetter> options = {
        {QStringLiteral("-p"),
         [](LineOptions& o, const QString& v) -> std::optional<QString> {
             // Only a blank value is refused here; whether the text is a COM number, a path or a
             // URL is settled in ResolvePort.
             if (v.trimmed().isEmpty())
                 return Problem(QStringLiteral("-p"), v, QStringLiteral("the port must be a device path or COMn"));
             o.port = v;
             return std::nullopt;
         }},
        {QStringLiteral("-b"),
         [](LineOptions& o, const QString& v) -> std::optional<QString> {
             // The range only ensures a number that fits an int; the table of codes has the last
             // word, so a number inside the range is still refused when it has no code. The test
             // for an empty optional must stay first, because the second one reads it.
             const std::optional<int> baud = OptionInteger(v, 1, 4000000);
             if (!baud || Global::GetBaudCode(*baud) < 0)
                 return Problem(QStringLiteral("-b"), v,
                                QStringLiteral("the rate must be one of %1 bit/s").arg(RateList()));
             o.baud = *baud;
             return std::nullopt;
         }},
        {QStringLiteral("-P"),
         [](LineOptions& o, const QString& v) -> std::optional<QString> {
             static const QMap<QString, QSerialPort::Parity> names = {{QStringLiteral("none"), QSerialPort::NoParity},
                                                                      {QStringLiteral("even"), QSerialPort::EvenParity},
                                                                      {QStringLiteral("odd"), QSerialPort::OddParity}};
             // Lower-casing first lets "Even" and "ODD" through.
             const QString name = v.toLower();
             if (!names.contains(name))
                 return Problem(QStringLiteral("-P"), v, QStringLiteral("the parity must be none, even or odd"));
             o.parity = names.value(name);
             return std::nullopt;
         }},
        {QStringLiteral("-s"),
         [](LineOptions& o, const QString& v) -> std::optional<QString> {
             // The text itself is compared, so "01" and "+1" are refused.
             if (v != QLatin1String("1") && v != QLatin1String("2"))
                 return Problem(QStringLiteral("-s"), v, QStringLiteral("the stop bits must be 1 or 2"));
             o.stopBits = v == QLatin1String("1") ? QSerialPort::OneStop : QSerialPort::TwoStop;
             return std::nullopt;
         }},
        {QStringLiteral("-a"),
         [](LineOptions& o, const QString& v) -> std::optional<QString> {
             if (IsStationList(v)) {
                 QString problem;
                 const std::optional<QList<int>> list = StationListOf(v, problem);
                 if (!list)
                     return Problem(QStringLiteral("-a"), v, problem);
                 // The first station is copied to station for code that talks to one module.
                 // front() is valid because StationListOf adds at least one station for each part
                 // it accepts.
                 o.stations = *list;
                 o.station = list->front();
                 return std::nullopt;
             }
             o.stations.clear();
             // Reading goes past the highest station so that two mistakes can be told apart: 250
             // is read and gets the sentence on reserved addresses, while 300 gives no number and
             // gets the one on the permitted range.
             const std::optional<int> station = OptionInteger(v, 0, 255);
             if (station && *station > kHighestStation)
                 return Problem(QStringLiteral("-a"), v,
                                QStringLiteral("stations 248 to 255 are reserved on a Modbus line; the station "
                                               "address must be from 1 to 247, or 0 for a module alone on the line"));
             if (!station)
                 return Problem(QStringLiteral("-a"), v,
                                QStringLiteral("the station address must be a whole number from 0 to 247"));
             o.station = *station;
             return std::nullopt;
         }},
        {QStringLiteral("-t"),
         [](LineOptions& o, const QString& v) -> std::optional<QString> {
             // Zero is refused because a timeoutMs of 0 stands for an option that was not given.
             const std::optional<int> ms = OptionInteger(v, 1, 60000);
             if (!ms)
                 return Problem(QStringLiteral("-t"), v,
                                QStringLiteral("the time-out must be a whole number of milliseconds from 1 to 60000"));
             o.timeoutMs = *ms;
             return std::nullopt;
         }},
        {QStringLiteral("--retries"),
         [](LineOptions& o, const QString& v) -> std::optional<QString> {
             const std::optional<int> n = OptionInteger(v, 0, 10);
             if (!n)
                 return Problem(QStringLiteral("--retries"), v,
                                QStringLiteral("the number of retries must be a whole number from 0 to 10"));
             o.retries = *n;
             return std::nullopt;
         }},
        {QStringLiteral("--turnaround"),
         [](LineOptions& o, const QString& v) -> std::optional<QString> {
             const std::optional<int> ms = OptionInteger(v, 0, 10000);
             if (!ms)
                 return Problem(
                     QStringLiteral("--turnaround"), v,
                     QStringLiteral("the turnaround must be a whole number of milliseconds from 0 to 10000"));
             o.turnaroundMs = *ms;
             return std::nullopt;
         }},
    };
    return options;
}

// The shared flags; help and version are kept on the command line itself.
bool SetCommonFlag(CommandLine& c, const QString& name)
{
    if (name == QLatin1String("--hundredths"))
        c.line.hundredths = true;
    else if (name == QLatin1String("--json"))
        c.line.format = OutputFormat::Json;
    else if (name == QLatin1String("--csv"))
        c.line.format = OutputFormat::Csv;
    else if (name == QLatin1String("--echo"))
        c.line.echo = true;
    else if (name == QLatin1String("--alone"))
        c.line.alone = true;
    else if (name == QLatin1String("-v") || name == QLatin1String("--trace"))
        c.line.trace = true;
    else if (name == QLatin1String("-h") || name == QLatin1String("--help"))
        c.help = true;
    else if (name == QLatin1String("--version"))
        c.version = true;
    else
        return false;
    return true;
}

} // namespace

QMap<int, QString> WindowPortMap() { return PortMap::ForApplication(QStringLiteral("zrv7716")); }

QString DevicePathOf(const QString& port)
{
    // Whether the device exists is not checked here; that shows when the line is opened. Writing
    // "./ttyUSB0" is the way to name an entry of the current folder, since a bare name goes to
    // /dev.
    if (port.contains(u'/'))
        return QDir::isAbsolutePath(port) ? port : QDir::current().absoluteFilePath(port);
    return QStringLiteral("/dev/") + port;
}

namespace {

// The names must match those in SetCommonFlag. ParseArguments asks this list and ignores what
// SetCommonFlag returns, so a flag named only here would be accepted without effect, and one named
// only there would be refused as unknown.
bool IsCommonFlag(const QString& name)
{
    static const QStringList flags = {
        QStringLiteral("--hundredths"), QStringLiteral("--json"),   QStringLiteral("--csv"),   QStringLiteral("--echo"),
        QStringLiteral("--alone"),      QStringLiteral("-v"),       QStringLiteral("--trace"), QStringLiteral("-h"),
        QStringLiteral("--help"),       QStringLiteral("--version")};
    return flags.contains(name);
}

// A dash followed by a digit makes a word, so "-5" can be a command's argument, and so can a lone
// dash. The size is tested first because at(1) needs a second character.
bool IsOption(const QString& word) { return word.size() > 1 && word.startsWith(u'-') && !word.at(1).isDigit(); }

} // namespace

namespace {

// Where a parse stopped: the index of the command's name (-1: none), or of the
// argument an error was found at.
struct ParseStop
{
    qsizetype commandAt = -1;
    // For a refused value this is the index of the value when it is an argument of its own, not of
    // its option. A fault found after the loop leaves the number of arguments here, which lies
    // behind every candidate for the command's name.
    qsizetype errorAt = -1;
};

// One pass over the arguments. With known, the command's own options are taken
// from the first argument on, so that they may stand before the command's name as
// well as after it; without, only from the command's name on.
ParseOutcome ParseArguments(const QStringList& arguments, const CommandOptionSpec* (*specOf)(const QString&),
                            const CommandOptionSpec* known, ParseStop& stop)
{
    CommandLine c;
    const CommandOptionSpec* ownOptions = known;
    qsizetype i = 0;
    const auto refused = [&stop, &i](const QString& sentence) {
        stop.errorAt = i;
        return ParseOutcome{std::nullopt, sentence};
    };
    QMap<QString, QString> given; // each value option's value as first given, to refuse a second, other one
    QSet<QString> formats;        // --json and --csv as output forms
    bool onlyWords = false;       // after "--"
    for (; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (onlyWords || !IsOption(name)) {
            // After "--" no word becomes the command's name: "-- read" gives one word and an empty
            // command.
            if (c.command.isEmpty() && !onlyWords) {
                c.command = name;
                stop.commandAt = i;
                // With known given, the options in force stay as they are. Should this word be
                // another than the one they belong to, ParseCommandLine sees it from commandAt and
                // drops the outcome.
                if (!known)
                    ownOptions = specOf ? specOf(name) : nullptr;
            } else {
                c.words << name;
            }
            continue;
        }
        if (name == QLatin1String("--")) {
            onlyWords = true;
            continue;
        }
        std::optional<QString> value;
        // Only long options are split at "=": "--count=5" becomes --count with the value 5 and
        // "--count=" has an empty value, while "-b=9600" stays whole and is refused as unknown.
        if (const qsizetype eq = name.indexOf(u'='); name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        }
        // The command's own options come first once the command is known, so that
        // "watch --csv FILE" takes a file while "read --csv" asks for CSV output.
        if (ownOptions && ownOptions->flagOptions.contains(name) && !value) {
            c.flags.insert(name);
            continue;
        }
        const bool commandValue = ownOptions && ownOptions->valueOptions.contains(name);
        const bool commonValue = CommonValueOptions().contains(name);
        if (!commandValue && !commonValue) {
            // A command's own flag gets this far only when written with "=", since a bare one was
            // taken above. It is tested again so that "--dry-run=1" is told that it takes no value
            // rather than that it is unknown.
            const bool isFlag = IsCommonFlag(name) || (ownOptions && ownOptions->flagOptions.contains(name));
            if (isFlag && value)
                return refused(QStringLiteral("The option %1 takes no value.").arg(name));
            if (!isFlag)
                return refused(QStringLiteral("Unknown option %1; see zrv7716-cli --help.").arg(name));
            // A set is used so that --json given twice passes. With watch, --csv is an option with
            // a file name and never gets here, so it may stand beside --json.
            if (name == QLatin1String("--json") || name == QLatin1String("--csv"))
                formats.insert(name);
            if (formats.size() > 1)
                return refused(QStringLiteral("--json and --csv are two output forms; give one of them."));
            SetCommonFlag(c, name);
            continue;
        }
        if (!value) {
            if (i + 1 >= arguments.size())
                return refused(QStringLiteral("The option %1 needs a value.").arg(name));
            // The next argument is the value whatever it looks like: "-t --json" is refused as a
            // bad time-out. Moving i on keeps the value from being read again as a word.
            value = arguments[++i];
        }
        // Several -p name the ports a scan probes; any other option given twice must say the same.
        if (name != QLatin1String("-p")) {
            // The texts are compared, not their meaning: "-t 500 -t 500" passes, "-t 500 -t 0500"
            // is refused. The check stands before the split below so that it covers the command's
            // own options as well as the shared ones.
            if (given.contains(name) && given.value(name) != *value)
                return refused(QStringLiteral("The option %1 is given twice, as %2 and as %3; give it once.")
                                   .arg(name, given.value(name), *value));
            given.insert(name, *value);
        }
        // The command's own option wins over a shared one of the same name. Its text is stored
        // unchecked, so judging it is left to the command.
        if (commandValue) {
            c.values.insert(name, *value);
            continue;
        }
        // The lookup cannot miss: a name that is not the command's own got past the refusals above
        // only by being in this map. Calling an empty setter would throw.
        if (const std::optional<QString> problem = CommonValueOptions().value(name)(c.line, *value))
            return refused(*problem);
        if (name == QLatin1String("-p")) {
            // The setter overwrites line.port each time, so the list is what keeps the earlier
            // ports.
            c.portGiven = true;
            c.ports << *value;
        }
    }
    // This has to wait until the loop is done, because the word scan may come after its ports.
    // Again texts are compared: COM3 given twice passes, COM3 with com3 does not.
    if (c.command != QLatin1String("scan") && QSet<QString>(c.ports.begin(), c.ports.end()).size() > 1)
        return refused(
            QStringLiteral("The option -p is given twice, as %1 and as %2; %3 talks to one port.")
                .arg(c.ports.front(), c.ports.back(), c.command.isEmpty() ? QStringLiteral("a command") : c.command));
    return {c, QString()};
}

} // namespace

ParseOutcome ParseCommandLine(const QStringList& arguments, const CommandOptionSpec* (*specOf)(const QString&))
{
    // The command's name is the first word that is not an option's value; which
    // words are values depends on the command's own options, so each known command's
    // name is tried in turn with its options in force from the start. The first that
    // stands as the command wins; failing that, the first that found a fault before it.
    std::optional<ParseOutcome> faultBefore;
    for (qsizetype at = 0; specOf && at < arguments.size(); ++at) {
        // No word after "--" can name the command, so there are no more candidates.
        if (arguments[at] == QLatin1String("--"))
            break;
        const CommandOptionSpec* options = IsOption(arguments[at]) ? nullptr : specOf(arguments[at]);
        if (!options)
            continue;
        ParseStop stop;
        ParseOutcome outcome = ParseArguments(arguments, specOf, options, stop);
        // A fault found after the name is returned as well, since the name is settled by then.
        // Where specOf knows both names, "--file restore provision" goes like this: the try for
        // restore stops at argument 0, as --file is not among its options; the try for provision
        // takes restore as the file, meets its own name at 2 and wins.
        if (stop.commandAt == at)
            return outcome;
        // In "-b fast read" the try for read stops at argument 1, before the name at 2. Its
        // sentence is kept, but a later candidate may still turn out to be the command, so it is
        // not returned yet.
        if (!faultBefore && stop.commandAt < 0 && stop.errorAt >= 0 && stop.errorAt < at)
            faultBefore = outcome;
    }
    if (faultBefore)
        return *faultBefore;
    // This is reached with an unknown command, with none, or without specOf. The first plain word
    // is then the command, and options of its own count only from there on.
    ParseStop stop;
    return ParseArguments(arguments, specOf, nullptr, stop);
}

namespace {

// The two checks every read passes through are written out by hand rather than
// as regular expressions: compiling a pattern brings in PCRE2 and its JIT (half
// a megabyte of pages for a process that lives a few milliseconds). They accept
// exactly what the patterns "^COM[1-9][0-9]*$" (any case) and
// "^[+-]?[0-9]{1,10}$" did, one newline at the very end included (where "$"
// also matches).
QStringView WithoutFinalNewline(QStringView text) { return text.endsWith(u'\n') ? text.chopped(1) : text; }

// Narrower than QChar::isDigit, which also accepts the digits of other scripts.
bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// True for an empty text, so both callers rule that out themselves.
bool AllAsciiDigits(QStringView text) { return std::all_of(text.begin(), text.end(), IsAsciiDigit); }

bool IsPlainComName(QStringView text)
{
    text = WithoutFinalNewline(text);
    const auto letter = [&text](qsizetype i, char16_t upper) {
        return text.at(i) == upper || text.at(i) == char16_t(upper - u'A' + u'a');
    };
    // The length is tested first so that at() stays inside the text. "com12" passes; "COM0" and
    // "COM03" do not, and ResolvePort then treats them as device names.
    return text.size() > 3 && letter(0, u'C') && letter(1, u'O') && letter(2, u'M') && text.at(3) != u'0' &&
           AllAsciiDigits(text.sliced(3));
}

bool IsWholeNumberText(QStringView text)
{
    text = WithoutFinalNewline(text);
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        text = text.sliced(1);
    // Ten digits, the sign not counted, always fit the 64-bit number that OptionInteger converts
    // to, so the conversion cannot overflow before the range is tested.
    return !text.isEmpty() && text.size() <= 10 && AllAsciiDigits(text);
}

} // namespace

// "COMn" written plainly (any case, no leading zero, no space), for every n the
// port map can give (COM1000 too), read as the map reads it.
std::optional<int> ComNumberOf(const QString& port)
{
    const int n = IsPlainComName(port) ? PortMap::ComNumber(port) : 0;
    return n > 0 ? std::optional<int>(n) : std::nullopt;
}

namespace {

// Sets line.device from the device a COM number stands for (empty: not mapped).
bool TakeDevice(LineOptions& line, int n, const QString& device, QString& error)
{
    if (device.isEmpty()) {
        error = QStringLiteral("Port %1 is not mapped to a device; set ZRV7716_PORTS (for example "
                               "ZRV7716_PORTS=COM%2=/dev/ttyUSB0) or give the device path with -p.")
                    .arg(line.port.toUpper())
                    .arg(n);
        return false;
    }
    line.device = device;
    return true;
}

// A network line's URL, checked before anything connects; its plain form is the device.
bool TakeUrl(LineOptions& line, const QString& text, QString& error)
{
    // The parser of the URL writes the sentence into error. A refused URL leaves line.device as it
    // was.
    const std::optional<LineUrl> url = ParseLineUrl(text, error);
    if (!url)
        return false;
    line.device = url->Text();
    return true;
}

} // namespace

bool ResolvePort(LineOptions& line, QString& error, const QMap<int, QString>& map)
{
    // The URL test must come first: a URL holds slashes, and DevicePathOf would make a file path
    // of it.
    if (LooksLikeLineUrl(line.port))
        return TakeUrl(line, line.port, error);
    const std::optional<int> n = ComNumberOf(line.port);
    if (!n) {
        line.device = DevicePathOf(line.port);
        return true;
    }
    // A number the map does not hold gives an empty string, which TakeDevice turns into the
    // sentence on ZRV7716_PORTS. A mapped text may be a URL itself, hence the second look before
    // it is taken as a device.
    const QString mapped = map.value(*n);
    if (LooksLikeLineUrl(mapped))
        return TakeUrl(line, mapped, error);
    return TakeDevice(line, *n, mapped, error);
}

bool ResolvePort(LineOptions& line, QString& error)
{
    // A device path opens no settings and lists no ports; a COM number asks the
    // port map's sources only as far as it must.
    const std::optional<int> n = ComNumberOf(line.port);
    // The empty map is never consulted: the other overload finds no COM number either and ends
    // with a URL or a path.
    if (!n)
        return ResolvePort(line, error, QMap<int, QString>());
    const QString mapped = PortMap::DeviceForApplication(*n, QStringLiteral("zrv7716"));
    if (LooksLikeLineUrl(mapped))
        return TakeUrl(line, mapped, error);
    return TakeDevice(line, *n, mapped, error);
}

QString ParityName(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::EvenParity: return QStringLiteral("even");
    case QSerialPort::OddParity: return QStringLiteral("odd");
    default: return QStringLiteral("none");
    }
}

QString StopBitsName(QSerialPort::StopBits stop)
{
    switch (stop) {
    case QSerialPort::TwoStop: return QStringLiteral("2");
    case QSerialPort::OneAndHalfStop: return QStringLiteral("1.5");
    default: return QStringLiteral("1");
    }
}

QString LineSummary(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stop)
{
    // The letter is the first one of ParityName, so a changed spelling there would show here.
    // 19200 with even parity and two stop bits gives "19200 8E2"; the 8 is fixed.
    return QStringLiteral("%1 8%2%3").arg(baud).arg(ParityName(parity).at(0).toUpper()).arg(StopBitsName(stop));
}

// The dash is looked for from the second character on, so "1-5" is a range while "-5" is read as a
// single number and refused by its range.
bool IsStationList(const QString& text) { return text.contains(u',') || text.indexOf(u'-', 1) > 0; }

std::optional<QList<int>> StationListOf(const QString& text, QString& problem)
{
    // At most three digits keep toInt far from overflow. So "1000" does not match at all, while
    // "300" matches and is refused by its value.
    static const QRegularExpression item(QStringLiteral("^([0-9]{1,3})(?:-([0-9]{1,3}))?$"));
    const auto refused = [&problem](const QString& why) {
        problem = why;
        return std::nullopt;
    };
    const auto stationProblem = [](int s) -> QString {
        if (s == 0)
            return QStringLiteral("station 0 reaches every module on the line at once; a list names each module by "
                                  "its own station from 1 to 247");
        if (s > kHighestStation && s <= 255)
            return QStringLiteral("stations 248 to 255 are reserved on a Modbus line; a list holds stations from 1 "
                                  "to 247");
        if (s > 255)
            return QStringLiteral("station %1 is not an address; a list holds stations from 1 to 247").arg(s);
        return QString();
    };
    QList<int> stations;
    // split keeps empty parts, so "3,,7" or a comma at the end yields a part that fails the
    // pattern and refuses the list.
    for (const QString& part : text.split(u',')) {
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch())
            return refused(QStringLiteral("\"%1\" is not a station or a range; list stations as 3,7,12 or 1-10 "
                                          "or 1-3,9")
                               .arg(part));
        const int low = m.captured(1).toInt();
        const int high = m.captured(2).isEmpty() ? low : m.captured(2).toInt();
        // With both ends in range, the stations between them are too, so the loop below needs no
        // check of its own. As this comes before the order is tested, "5-0" is told about station
        // 0 and not about running downwards.
        for (const int end : {low, high})
            if (const QString why = stationProblem(end); !why.isEmpty())
                return refused(why);
        if (high < low)
            return refused(
                QStringLiteral("the range %1 runs downwards; write it as %2-%3").arg(part).arg(high).arg(low));
        for (int s = low; s <= high; ++s) {
            // In "1-3,2" the list already holds 1, 2 and 3 when 2 comes again, and the whole value
            // is refused rather than the repeat skipped.
            if (stations.contains(s))
                return refused(QStringLiteral("station %1 is named twice").arg(s));
            stations << s;
        }
    }
    return stations;
}

std::optional<int> OptionInteger(const QString& text, int low, int high)
{
    if (!IsWholeNumberText(text))
        return std::nullopt;
    // The range is tested on the wide number: 9999999999 is read correctly here and then refused,
    // where an int could not hold it. After the test the cast loses nothing.
    const qlonglong v = text.toLongLong();
    if (v < low || v > high)
        return std::nullopt;
    return static_cast<int>(v);
}

std::optional<int> DurationMs(const QString& text, int lowMs, int highMs)
{
    static const QRegularExpression duration(QStringLiteral("^([0-9]{1,7})(\\.[0-9]{1,3})?(ms|s|m)?$"));
    const QRegularExpressionMatch m = duration.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString unit = m.captured(3).isEmpty() ? QStringLiteral("ms") : m.captured(3);
    // The fraction keeps its dot, so the two captures join into one number: "1.5s" gives 1.5 times
    // 1000, that is 1500, and "2m" gives 120000.
    const double number = (m.captured(1) + m.captured(2)).toDouble();
    const double factor = unit == QLatin1String("m") ? 60000.0 : unit == QLatin1String("s") ? 1000.0 : 1.0;
    const double ms = number * factor;
    // The limits are tested before the cast because "9999999m" is far beyond an int. A fraction of
    // a millisecond is refused with or without the unit, so both "1.5ms" and "1.5" fail.
    if (ms < lowMs || ms > highMs || (unit == QLatin1String("ms") && !m.captured(2).isEmpty()))
        return std::nullopt;
    // Three decimals of a second or a minute make whole milliseconds, so the half only makes up
    // for binary rounding that lands just below a whole number.
    return static_cast<int>(ms + 0.5);
}
