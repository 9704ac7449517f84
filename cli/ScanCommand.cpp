/*
 * Finds modules by running a FastScan on Qt's event loop and writes a record for each one as it
 * turns up. OptionsOf first turns the command line into a full set of options and targets, or a
 * sentence saying what is wrong, before any scan object exists. RunScan then connects handlers
 * that share its local lists, starts the scan from inside the loop and waits there until the scan
 * finishes or a stop is requested. Ports that gave bytes but no module are judged after the loop,
 * when it is known which ports had one.
 */
#include "ScanCommand.h"

#include "ExitCode.h"
#include "Messages.h"
#include "ModuleSession.h"
#include "ScanMemory.h"
#include "StopSignal.h"
#include "TimeSeams.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace ScanCli {

namespace {
// Serves rates and stop bits alike. One bad or repeated item refuses the whole list, so 1,1 is an
// error here, while ParseStations folds repeats together. The order given is kept.
std::optional<QList<int>> ParseNumberList(const QString& text, const std::function<bool(int)>& allowed)
{
    QList<int> list;
    for (const QString& item : text.split(u',')) {
        const std::optional<int> n = OptionInteger(item.trimmed(), 0, 4000000);
        if (!n || !allowed(*n) || list.contains(*n))
            return std::nullopt;
        list.append(*n);
    }
    return list;
}
} // namespace

std::optional<QList<int>> ParseStations(const QString& text)
{
    // At most three digits an end, so toInt cannot overflow. An empty item, as in 1,,5, does not
    // match and refuses the list.
    static const QRegularExpression range(QStringLiteral("^(\\d{1,3})(?:-(\\d{1,3}))?$"));
    QList<int> stations;
    // The set answers whether a station was already taken, the list keeps the order: 5,1-6 gives
    // 5,1,2,3,4,6.
    QSet<int> seen;
    for (const QString& item : text.split(u',')) {
        const QRegularExpressionMatch m = range.match(item.trimmed());
        if (!m.hasMatch())
            return std::nullopt;
        const int first = m.captured(1).toInt();
        const int last = m.captured(2).isEmpty() ? first : m.captured(2).toInt();
        // These three tests bound both ends, since first <= last carries each limit over to the
        // other. A range written backwards, such as 20-10, is refused rather than turned round.
        if (first < 1 || last > 247 || first > last)
            return std::nullopt;
        for (int s = first; s <= last; ++s)
            if (!seen.contains(s)) {
                seen.insert(s);
                stations.append(s);
            }
    }
    return stations;
}

std::optional<QList<int>> ParseRates(const QString& text)
{
    const QList<int> listed = ScanPlan::ScanRates();
    return ParseNumberList(text, [&](int rate) { return listed.contains(rate); });
}

std::optional<QList<ScanParity>> ParseParities(const QString& text)
{
    QList<ScanParity> list;
    for (const QString& item : text.split(u',')) {
        const auto p = ScanPlan::ParseParity(item.trimmed());
        // As with the number lists, a parity named twice refuses the whole list.
        if (!p || list.contains(*p))
            return std::nullopt;
        list.append(*p);
    }
    return list;
}

std::optional<QList<int>> ParseStopBits(const QString& text)
{
    return ParseNumberList(text, [](int stop) { return ScanPlan::AllStopBits().contains(stop); });
}

// Options not given keep the defaults of ScanOptions. The checks run in a fixed order, values
// before ports, and the first one that fails ends the parse with its sentence in error.
std::optional<ScanOptions> OptionsOf(const CommandLine& line, QString& error)
{
    ScanOptions options;
    // Returns nullopt itself, so a caller can set the error and leave with an empty result in one
    // return statement.
    const auto bad = [&](const QString& option, const QString& why) {
        error = QStringLiteral("Invalid value \"%1\" for %2: %3.").arg(line.values.value(option), option, why);
        return std::nullopt;
    };
    if (line.values.contains(QStringLiteral("--stations"))) {
        const auto stations = ParseStations(line.values.value(QStringLiteral("--stations")));
        if (!stations)
            return bad(QStringLiteral("--stations"),
                       QStringLiteral("give addresses from 1 to 247, such as 1-247 or 1,5,10-20"));
        options.stations = *stations;
    }
    if (line.values.contains(QStringLiteral("-b"))) {
        const auto rates = ParseRates(line.values.value(QStringLiteral("-b")));
        if (!rates) {
            QStringList names;
            // The rates named in the message come from the list ParseRates checks against, so the
            // two stay in step.
            for (int r : ScanPlan::ScanRates())
                names << QString::number(r);
            return bad(QStringLiteral("-b"),
                       QStringLiteral("give rates from %1, separated by commas").arg(names.join(u',')));
        }
        options.rates = *rates;
    }
    if (line.values.contains(QStringLiteral("-P"))) {
        const auto parities = ParseParities(line.values.value(QStringLiteral("-P")));
        if (!parities)
            return bad(QStringLiteral("-P"), QStringLiteral("give parities from none,odd,even, separated by commas"));
        options.parities = *parities;
    }
    if (line.values.contains(QStringLiteral("-s"))) {
        const auto stops = ParseStopBits(line.values.value(QStringLiteral("-s")));
        if (!stops)
            return bad(QStringLiteral("-s"), QStringLiteral("give stop bits from 1,2, separated by commas"));
        options.stopBits = *stops;
    } else if (line.line.stopBits == QSerialPort::TwoStop) {
        // Just two stop bits narrow the scan this way; any other line setting leaves the default
        // list in place.
        options.stopBits = {2}; // -s 2 before the command's name
    }
    // -t is the reply time-out of the commands that talk to one module; the scan
    // times each try from the line itself, so it takes only the module's delay.
    if (line.values.contains(QStringLiteral("-t")))
        return bad(QStringLiteral("-t"),
                   QStringLiteral("-t is the reply time-out of the other commands; the scan times each try from "
                                  "the line, give the module's own reply delay with --delay MS"));
    if (line.values.contains(QStringLiteral("--delay"))) {
        const auto ms = OptionInteger(line.values.value(QStringLiteral("--delay")), 1, 10000);
        if (!ms)
            return bad(QStringLiteral("--delay"),
                       QStringLiteral("give a whole number of milliseconds from 1 to 10000"));
        options.allowanceMs = *ms;
        // The follow-up allowance is raised to the given delay but never lowered: if it stood at
        // 30, a delay of 50 makes it 50 and a delay of 20 leaves it at 30.
        options.followUpAllowanceMs = std::max(options.followUpAllowanceMs, *ms);
    }
    // Every -p given (each a list), then the words: each port with the text it came from.
    QList<std::pair<QString, QString>> ports;
    // Each -p text is split at its commas, while a bare word below is taken as one port, commas
    // and all.
    for (const QString& list : line.ports)
        for (const QString& port : list.split(u','))
            ports.append({port.trimmed(), list});
    for (const QString& word : line.words)
        ports.append({word.trimmed(), word});
    // The map is read once: listing the system's ports takes a while.
    std::optional<QMap<int, QString>> map;
    for (const auto& [port, source] : ports) {
        LineOptions one;
        one.port = port;
        // A stray comma, as in COM1,,COM2, leaves an empty name between the two. It is refused
        // with the text it came from, since the name itself would show nothing.
        if (one.port.isEmpty()) {
            error = QStringLiteral("An empty port name in \"%1\"; give device paths or COMn, separated by commas.")
                        .arg(source);
            return std::nullopt;
        }
        const std::optional<int> n = ComNumberOf(one.port);
        // The map is fetched at the first COMn name and reused for later ones; a command line of
        // device paths alone never waits for it.
        if (n && !map)
            map = WindowPortMap();
        if (!ResolvePort(one, error, n ? *map : QMap<int, QString>()))
            return std::nullopt;
        // Port number 0 marks a target given as a path. PortName and Record test for it to decide
        // whether there is a COM name to show.
        const ScanTarget target{n.value_or(0), one.device};
        // A target already in the list is not added again, so naming a port twice does not scan it
        // twice.
        if (!options.targets.contains(target))
            options.targets.append(target);
    }
    // Reached with an empty list just when no port was named, since each named port either yields
    // a target or ends the parse. QMap walks its keys in ascending order, so the ports are scanned
    // by rising COM number.
    if (options.targets.isEmpty()) {
        const QMap<int, QString> map = WindowPortMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            options.targets.append(ScanTarget{it.key(), it.value()});
        if (options.targets.isEmpty()) {
            error = QStringLiteral("No serial ports to scan: none is mapped or present; give one with -p.");
            return std::nullopt;
        }
    }
    return options;
}

QString PortName(const ScanTarget& target)
{
    return target.comPort > 0 ? QStringLiteral("COM%1 (%2)").arg(target.comPort).arg(target.device) : target.device;
}

// baud, parity and stop: the line the module answered on. The module-* fields:
// what its own registers say, null where it did not tell; they differ from the
// line's when the module was set to a line it does not answer on yet (a change
// not taken up), or where the line cannot show the setting (a pseudo-terminal
// shows even parity as none; 1.5 stop bits are answered at 2).
OutputRecord Record(const FoundModule& module)
{
    const QString port = module.target.comPort > 0 ? QStringLiteral("COM%1").arg(module.target.comPort) : QString();
    // A rate of 0 or less means the module's rate is not known. The parity and stop codes are
    // tested against below 0 instead, because 0 is a code in its own right.
    const int moduleRate = ModuleRate(module);
    // Every record has the same fields in the same order; what is unknown is flagged null rather
    // than left out, so readers can rely on the columns.
    OutputRecord record{
        {QStringLiteral("port"), OutputValue::Text(port), port.isEmpty()},
        {QStringLiteral("device"), OutputValue::Text(module.target.device), false},
        {QStringLiteral("baud"), OutputValue::Number(QString::number(module.setting.rate)), false},
        {QStringLiteral("parity"), OutputValue::Text(ScanPlan::ParityName(module.setting.parity)), false},
        {QStringLiteral("stop"), OutputValue::Number(QString::number(module.setting.stopBits)), false},
        {QStringLiteral("station"), OutputValue::Number(QString::number(module.station)), false},
        {QStringLiteral("id"), OutputValue::Number(QString::number(module.id)), false},
        {QStringLiteral("reply-ms"), OutputValue::Number(QString::number(module.replyMs)), module.replyMs < 0},
        {QStringLiteral("module-baud"), OutputValue::Number(moduleRate > 0 ? QString::number(moduleRate) : QString()),
         moduleRate <= 0},
        {QStringLiteral("module-parity"), OutputValue::Text(ModuleParityText(module)), module.parityCode < 0},
        {QStringLiteral("module-stop"),
         OutputValue::Number(module.stopCode >= 0 ? StopBitsText(module.stopCode) : QString()), module.stopCode < 0},
    };
    return record;
}

QString OpenFailureSentence(const ScanTarget& target, const SerialError& error)
{
    // A line that vanished had been in use, so the sentence speaks of dropped tries. Other errors
    // take the general sentence of the same name outside this namespace, which the leading ::
    // selects.
    if (error.kind == SerialErrorKind::LineVanished)
        return QStringLiteral("%1 went away during the scan (%2); its remaining tries were dropped.")
            .arg(PortName(target), error.text);
    return ::OpenFailureSentence(PortName(target), error) + QStringLiteral(" The scan goes on without it.");
}

// With sweeping set, the stations were already asked one by one, so the sentence gives no advice
// to do so, even if replies collided. Without it, the collided flag chooses between damaged
// replies from several modules and plain noise; both then suggest --stations 1-247.
QString HeardSentence(const ScanTarget& target, const QList<LineSetting>& settings, bool sweeping, bool collided)
{
    QStringList at;
    for (const LineSetting& s : settings)
        at << ScanPlan::SettingText(s);
    QString sentence = QStringLiteral("%1 gave back bytes that were no reply at %2")
                           .arg(PortName(target), at.join(QStringLiteral(", ")));
    // Several modules are named only when the bytes showed replies run together.
    sentence += sweeping || !collided
                    ? (sweeping ? QStringLiteral("; noise, or a device that is not a ZRV7716.")
                                : QStringLiteral("; noise, or a device that is not a ZRV7716 (--stations 1-247 asks "
                                                 "each station on its own)."))
                    : QStringLiteral("; damaged replies: several modules on one line answer station 0 at once: try "
                                     "--stations 1-247.");
    return sentence;
}

// Gives the bare text without padding or carriage return; RunScan adds those, as it knows how long
// the previous line was.
QString ProgressLine(int done, int total, const ScanTarget& target, const LineSetting& setting, int station)
{
    return QStringLiteral("scan %1/%2: %3 at %4, station %5")
        .arg(done)
        .arg(total)
        .arg(PortName(target), ScanPlan::SettingText(setting))
        .arg(station);
}

} // namespace ScanCli

int RunScan(const CommandLine& line, OutputWriter& out)
{
    QString error;
    const std::optional<ScanOptions> options = ScanCli::OptionsOf(line, error);
    if (!options) {
        PrintError(error);
        return kExitUsage;
    }
    // Progress redraws one line with carriage returns, which makes sense on a terminal alone; with
    // stderr sent to a file or pipe it is left out.
    const bool progress = isatty(STDERR_FILENO) == 1;
    // The scan is handed a pointer to this object, so it must be declared first: locals are
    // destroyed in reverse order, and the memory then outlives the scan.
    ScanMemory memory = ScanMemory::OfTool();
    FastScan scan(ScanEnvironment::Real(NewQtTimer, &memory));
    int found = 0;
    QList<ScanTarget> heardOn, foundOn;
    QMap<int, QList<LineSetting>> heardAt; // by index in heardOn
    QList<ScanTarget> collidedOn;
    QString shown;
    // Blanks out the progress line and puts the cursor back at its start, so the next message
    // begins on an empty line. With nothing shown it prints nothing, so handlers can call it
    // whether or not progress is on.
    const auto clearProgress = [&] {
        if (!shown.isEmpty())
            std::fprintf(stderr, "\r%*s\r", static_cast<int>(shown.size()), "");
        shown.clear();
    };
    QObject::connect(&scan, &FastScan::ModuleFound, [&](const FoundModule& module) {
        clearProgress();
        ++found;
        foundOn.append(module.target);
        // Written at once rather than gathered, so the modules found before a stop are already
        // out.
        out.Write(ScanCli::Record(module));
    });
    QObject::connect(&scan, &FastScan::BytesHeard, [&](const ScanTarget& target, const LineSetting& setting) {
        if (!heardOn.contains(target))
            heardOn.append(target);
        // The index stays right for the whole scan because heardOn only ever grows at its end.
        heardAt[static_cast<int>(heardOn.indexOf(target))].append(setting);
    });
    QObject::connect(&scan, &FastScan::RepliesCollided, [&](const ScanTarget& target, const LineSetting&) {
        if (!collidedOn.contains(target))
            collidedOn.append(target);
    });
    // A failed port is reported and the loop goes on; the exit code depends on the modules found,
    // not on such failures.
    QObject::connect(&scan, &FastScan::PortFailed, [&](const ScanTarget& target, const SerialError& e) {
        clearProgress();
        PrintError(ScanCli::OpenFailureSentence(target, e));
    });
    QObject::connect(&scan, &FastScan::LineSettingsFixed, [&](const ScanTarget& target) {
        clearProgress();
        PrintError(QStringLiteral("%1 keeps the line's settings itself: only the stations are tried there, and the "
                                  "module's own registers (module-baud, module-parity, module-stop) tell its line.")
                       .arg(target.device));
    });
    if (progress)
        QObject::connect(&scan, &FastScan::Progress,
                         [&](int done, int total, const ScanTarget& t, const LineSetting& s, int station) {
                             const QString text = ScanCli::ProgressLine(done, total, t, s, station);
                             // Pads to the longer of the new and the previous text: after 60
                             // characters, a text of 55 gets 5 blanks, which wipe the old tail.
                             std::fprintf(stderr, "\r%-*s", static_cast<int>(std::max(text.size(), shown.size())),
                                          qPrintable(text));
                             // The text ends in no newline, so it is flushed to appear right away.
                             std::fflush(stderr);
                             shown = text;
                         });
    QObject::connect(&scan, &FastScan::Finished, [] { QCoreApplication::exit(0); });
    // Ctrl-C or SIGTERM ends the scan cleanly: every line is closed (its driver's
    // low-latency flag given back) and what was found so far is reported.
    CatchStopSignals();
    bool stopped = false;
    // The stop request is polled from the event loop, so the cancel below runs as ordinary code
    // between events and not inside a signal handler.
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, [&] {
        // The stopped flag lets a request act once, even if the timer fires again before the loop
        // has ended.
        if (!StopRequested() || stopped)
            return;
        stopped = true;
        scan.cancel();
        // Leaves the loop directly, without counting on the cancelled scan to emit Finished.
        QCoreApplication::exit(0);
    });
    stopWatch.start(50);
    // The start waits until the loop runs. QCoreApplication::exit does nothing before exec, so a
    // scan that finished at once inside a direct call would have its exit lost, and exec would
    // then wait without end.
    QTimer::singleShot(0, &scan, [&] { scan.Start(*options); });
    QCoreApplication::exec();
    stopWatch.stop();
    // The last progress line may still stand on the terminal; it is wiped before the closing
    // sentences are printed.
    clearProgress();
    if (stopped)
        PrintError(QStringLiteral("The scan was stopped before its end."));
    // Stray bytes are worth a sentence just on ports where no module was found. Stations given on
    // the command line count as sweeping, whichever ones they are.
    for (qsizetype i = 0; i < heardOn.size(); ++i)
        if (!foundOn.contains(heardOn[i]))
            PrintError(ScanCli::HeardSentence(heardOn[i], heardAt.value(static_cast<int>(i)),
                                              !options->stations.isEmpty(), collidedOn.contains(heardOn[i])));
    if (found == 0)
        PrintError(QStringLiteral("No module answered on the %1 port(s) scanned.").arg(options->targets.size()));
    // One module is enough for success, even if the scan was stopped early or some ports failed.
    return found > 0 ? kExitOk : kExitNoReply;
}

const CommandEntry& ScanEntry()
{
    // The -t option is listed although the scan refuses it, so that it reaches OptionsOf and gets
    // the sentence pointing to --delay. Unlike the register commands, the entry names no function
    // to check the words beforehand; RunScan does that itself as its first step.
    static const CommandEntry entry{
        QStringLiteral("scan"),
        QStringLiteral("scan [PORT...] [-p PORT[,PORT...]] [--stations 1-247] [-b RATE,...] [-P PARITY,...] [-s "
                       "STOP,...] [--delay MS]"),
        QStringLiteral("find modules on every mapped port (or the ones given) at every rate, parity and stop bits; "
                       "--delay is the module's reply delay allowed beyond the wire time and the adapter's hand-over "
                       "(default: measured from the line's first replies)"),
        CommandOptionSpec{{QStringLiteral("--stations"), QStringLiteral("-b"), QStringLiteral("-P"),
                           QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("--delay")},
                          {}},
        &RunScan,
        false,
    };
    return entry;
}
