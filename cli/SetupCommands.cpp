// backup FILE and restore FILE: the module's whole set-up as a parameter file,
// read and written by the core's set-up transfer (ModuleSetupIo.h).
#include "ExitCode.h"
#include "JobStart.h"
#include "Messages.h"
#include "ModuleCommands.h"
#include "ModuleSetupIo.h"
#include "ParameterFile.h"

#include <QCoreApplication>

namespace {

// Both commands take their path from here. No word and several words are refused alike, with a
// message that gives the number found, so a caller that gets nullopt only has to return the usage
// exit code.
std::optional<QString> OneFile(const CommandLine& c)
{
    if (c.words.size() != 1) {
        PrintError(QStringLiteral("%1 needs exactly one FILE; %2 given.").arg(c.command).arg(c.words.size()));
        return std::nullopt;
    }
    return c.words.front();
}

// Lays a set-up out as the fields backup prints after the file and the ID. It prints the set-up
// held in memory and reads neither the file nor the module again.
OutputRecord SetupRecord(const ModuleSetup& s)
{
    // Each row has the name shown, the key SetupKeyText expects and the value. Name and key differ
    // for the three coded settings: baud is shown as "baud" but looked up as "baud-code".
    const QList<std::tuple<const char*, const char*, int>> values = {{"station", "station", s.station},
                                                                     {"baud", "baud-code", s.baudCode},
                                                                     {"stop", "stop-code", s.stopCode},
                                                                     {"parity", "parity-code", s.parityCode},
                                                                     {"offset1", "offset1", s.offset1},
                                                                     {"offset2", "offset2", s.offset2},
                                                                     {"b1", "b1", s.b1},
                                                                     {"b2", "b2", s.b2}};
    OutputRecord r;
    for (const auto& [name, key, value] : values) {
        const QString text = SetupKeyText(QString::fromLatin1(key), value);
        // The key decides the kind of output: parity goes out as text, the other seven values as
        // numbers.
        r << OutputField{QString::fromLatin1(name),
                         QLatin1String(key) == QLatin1String("parity-code") ? OutputValue::Text(text)
                                                                            : OutputValue::Number(text),
                         false};
    }
    return r;
}

// Reads the module first, writes the file second and prints last, so a printed record means that
// both steps succeeded. A wrong number of words ends the run before the line is opened.
int RunBackup(const CommandLine& c, OutputWriter& out)
{
    const std::optional<QString> path = OneFile(c);
    if (!path)
        return kExitUsage;
    JobLine line(c.line);
    if (!line.Open())
        return kExitNoReply;
    QString error;
    std::optional<ModuleSetup> setup = ReadModuleSetup(line, error);
    if (!setup) {
        PrintError(error);
        return kExitNoReply;
    }
    // Stamped after the read and before the write, so the file names the program and version that
    // saved it.
    setup->tool = QStringLiteral("zrv7716-cli %1").arg(QCoreApplication::applicationVersion());
    // This failure shares its exit code with a module that could not be read; the message tells
    // the two apart.
    if (!WriteParameterFile(*path, *setup, error)) {
        PrintError(error);
        return kExitNoReply;
    }
    // The ID is optional in a set-up. One read without an ID is printed with id 0.
    OutputRecord r{{QStringLiteral("file"), OutputValue::Text(*path), false},
                   {QStringLiteral("id"), OutputValue::Number(QString::number(setup->id.value_or(0))), false}};
    out.Write(r + SetupRecord(*setup));
    return kExitOk;
}

// Works from the cheapest check to the first write: file, refusals, line and records, the module's
// present set-up, differences, begun record, write, comparison. Problems in the file give the
// usage exit code, and a module that ends up different gives kExitMismatch.
int RunRestore(const CommandLine& c, OutputWriter& out)
{
    const std::optional<QString> path = OneFile(c);
    if (!path)
        return kExitUsage;
    // The whole file is checked before the port is even opened.
    // A setting a module may hold but this tool cannot set is left as the module
    // holds it; the rest is restored.
    QList<LeftSetting> left;
    // The result is either an error or a set-up. Settings this tool cannot set are collected in
    // left beside it, and are settled further down, once the module's own values are known.
    const ParameterRead read = ReadParameterFile(*path, &left);
    if (const ParameterError* e = std::get_if<ParameterError>(&read)) {
        PrintError(QStringLiteral("%1: %2 Nothing was written.").arg(*path, e->message));
        return kExitUsage;
    }
    ModuleSetup wanted = std::get<ModuleSetup>(read);
    const bool keepStation = c.flags.contains(QStringLiteral("--keep-station"));
    // With --keep-station the second argument is false, because the file's station will not be
    // written then.
    if (const std::optional<QString> refused = SetupRefusal(wanted, !keepStation)) {
        PrintError(QStringLiteral("%1: %2 Nothing was written.").arg(*path, *refused));
        return kExitUsage;
    }
    const bool dryRun = c.flags.contains(QStringLiteral("--dry-run"));
    StartedJob<JobLine> started = StartJob<JobLine>(c, c.line, RecordsRefusal::NothingWritten);
    if (!started)
        return started.exitCode;
    JobLine& line = *started.line;
    JobRecords& records = started.records;
    QString error;
    ProductionRecord record = JobRecord(QStringLiteral("restore"), c, records.batch);
    // The record of a restore that wrote, whatever its end; a dry run leaves none.
    const auto finish = [&](int exitCode, const std::optional<ModuleSetup>& before,
                            const std::optional<ModuleSetup>& after, const QString& reason) {
        // Either side may be nullopt when that set-up was never read.
        record.values = SetupValueChanges(before, after);
        record.passed = exitCode == kExitOk;
        record.reason = record.passed ? QString() : reason;
        // Line and station are taken again at the end, since the write may have moved them from
        // what was noted when the record was begun.
        record.line = line.LineText();
        record.station = line.Station();
        if (!dryRun)
            KeepRecord(records, record);
        return RecordsExit(records, exitCode);
    };
    const std::optional<ModuleSetup> current = ReadModuleSetup(line, error);
    if (!current) {
        PrintError(error);
        return finish(kExitNoReply, std::nullopt, std::nullopt, error);
    }
    // The ID comes from the read just made, so the record of a failed first read is kept without
    // it.
    record.moduleId = current->id;
    OutputRecord r;
    QStringList leftTexts;
    for (const LeftSetting& l : left) {
        // A left setting carries the bare name, while the code functions want the suffix: "stop"
        // becomes "stop-code".
        const QString key = l.key + QStringLiteral("-code");
        const int held = SetupCodeOf(*current, key);
        leftTexts << QStringLiteral("%1 %2").arg(l.key, SetupKeyText(key, l.code));
        PrintError(QStringLiteral("%1: the file's %2 %3 is a setting this tool cannot set; %2 is left as the "
                                  "module holds it (%4), the rest is restored.")
                       .arg(*path, l.key, SetupKeyText(key, l.code), SetupKeyText(key, held)));
        // The module's own value stands in for it: nothing is written, nothing differs.
        if (l.key == QLatin1String("baud"))
            wanted.baudCode = current->baudCode;
        else if (l.key == QLatin1String("stop"))
            wanted.stopCode = current->stopCode;
        else if (l.key == QLatin1String("parity"))
            wanted.parityCode = current->parityCode;
    }
    // This must follow the loop above: the left settings now equal the module's and so do not show
    // up as changes. Each field reads from the module's value to the file's.
    for (const SetupChange& change : DiffSetups(*current, wanted, keepStation))
        r << OutputField{SetupValueName(change.key),
                         OutputValue::Text(SetupKeyText(change.key, SetupCodeOf(*current, change.key)) +
                                           QStringLiteral(" -> ") +
                                           SetupKeyText(change.key, SetupCodeOf(wanted, change.key))),
                         false};
    // Having no differences does not end the run. Without --dry-run the record is still begun and
    // WriteModuleSetup still called.
    if (r.isEmpty())
        r << OutputField{QStringLiteral("changes"), OutputValue::Text(QStringLiteral("none")), false};
    // Added after the test for an empty record, so a restore whose only difference was left out
    // prints both "changes none" and "left".
    if (!leftTexts.isEmpty())
        r << OutputField{QStringLiteral("left"), OutputValue::Text(leftTexts.join(QStringLiteral(", "))), false};
    // A dry run has opened the line and read the module, but leaves before BeginRecord and the
    // first write.
    if (dryRun) {
        r << OutputField{QStringLiteral("dry-run"), OutputValue::Flag(true), false};
        out.Write(r);
        return kExitOk;
    }
    // In the queue as begun, with what it is about to write, before the first write.
    ModuleSetup planned = wanted;
    // The record must not announce a station change that will not be made. With the module at 3
    // and 7 in the file, --keep-station plans 3.
    if (keepStation)
        planned.station = current->station;
    record.values = SetupValueChanges(current, planned);
    record.line = line.LineText();
    record.station = line.Station();
    // A record that cannot be begun stops the restore while the module is still untouched.
    if (!BeginRecord(records, record))
        return RecordsExit(records, kExitNoReply);
    const SetupWriteOutcome outcome = WriteModuleSetup(line, *current, wanted, keepStation);
    // Without a read-back the final state is unknown, so the record gets the values before and
    // none after. The planned changes are not printed in this case.
    if (!outcome.readBack) {
        PrintError(outcome.failure);
        return finish(outcome.exitCode, current, std::nullopt, outcome.failure);
    }
    const ModuleSetup& after = *outcome.readBack;
    ModuleSetup expected = wanted;
    if (keepStation)
        expected.station = current->station;
    // Asked for after the write, so it tells where the module is reached now.
    r << OutputField{QStringLiteral("now"), OutputValue::Text(line.Where()), false};
    // Printed before the comparison, so that a mismatch still shows what was to be changed.
    out.Write(r);
    if (!after.SameSettings(expected)) {
        QStringList differ;
        // The station is compared too, hence false: expected already holds the kept station where
        // --keep-station was given.
        for (const SetupChange& change : DiffSetups(after, expected, false))
            differ << SetupDifferenceText(change, after, expected);
        const QString reason =
            QStringLiteral("The module at %1 holds another set-up than the file after the restore: %2.")
                .arg(line.Where(), differ.join(QStringLiteral("; ")));
        PrintError(reason);
        return finish(kExitMismatch, current, after, reason);
    }
    return finish(kExitOk, current, after, QString());
}

} // namespace

const CommandEntry& BackupEntry()
{
    static const CommandEntry e{QStringLiteral("backup"),
                                QStringLiteral("backup FILE"),
                                QStringLiteral("save the module's set-up and ID as a JSON parameter file"),
                                {},
                                RunBackup,
                                true};
    return e;
}

const CommandEntry& RestoreEntry()
{
    // The flags must be spelled as RunRestore looks them up.
    static const CommandEntry e{
        QStringLiteral("restore"),
        QStringLiteral("restore FILE [--keep-station] [--dry-run] [--batch NAME] [--records URL | --no-records]"),
        QStringLiteral("check a parameter file whole, then write what differs, line settings last, and read it back"),
        WithRecordOptions({{}, {QStringLiteral("--keep-station"), QStringLiteral("--dry-run")}}),
        RunRestore,
        true,
        true};
    return e;
}
