#include "JobRecords.h"

#include "Messages.h"
#include "Output.h"
#include "SettingsStore.h"

#include <QCoreApplication>

CommandOptionSpec WithRecordOptions(CommandOptionSpec spec)
{
    spec.valueOptions << QStringLiteral("--records") << QStringLiteral("--batch");
    spec.flagOptions << QStringLiteral("--no-records");
    return spec;
}

CommandOptionSpec RecordReadOptions(CommandOptionSpec spec)
{
    spec.valueOptions << QStringLiteral("--records") << QStringLiteral("--batch");
    return spec;
}

std::optional<RecordsTarget> RecordsTargetOf(const CommandLine& c, QString& error)
{
    QString url;
    if (c.values.contains(QStringLiteral("--records"))) {
        url = c.values.value(QStringLiteral("--records"));
        std::optional<RecordsTarget> target = ParseRecordsUrl(url, error);
        if (target && target->HasPassword()) {
            error = QStringLiteral("--records: a password on the command line is visible to every user of this "
                                   "machine; put it in ~/.pgpass, PGPASSWORD or the [Records] url of the settings.");
            return std::nullopt;
        }
        if (!target)
            error = QStringLiteral("--records: ") + error;
        return target;
    }
    url = OpenSettingsStore(QStringLiteral("zrv7716"))->value(QStringLiteral("Records/url")).toString();
    std::optional<RecordsTarget> target = ParseRecordsUrl(url, error);
    if (!target)
        error = QStringLiteral("The [Records] url of the settings: ") + error;
    return target;
}

std::optional<JobRecords> OpenJobRecords(const CommandLine& c, QString& error)
{
    JobRecords records;
    records.batch = c.values.value(QStringLiteral("--batch"));
    if (c.flags.contains(QStringLiteral("--no-records")))
        return records;
    const std::optional<RecordsTarget> target = RecordsTargetOf(c, error);
    if (!target)
        return std::nullopt;
    records.keeper = std::make_unique<RecordKeeper>(*target, DefaultQueueFile());
    return records;
}

QString ToolName() { return QStringLiteral("zrv7716-cli %1").arg(QCoreApplication::applicationVersion()); }

ProductionRecord JobRecord(const QString& job, const CommandLine& c, const QString& batch)
{
    ProductionRecord r = NewRecord(job, ToolName());
    r.station = c.line.station;
    r.line = LineSummary(c.line.baud, c.line.parity, c.line.stopBits);
    r.batch = batch;
    return r;
}

QList<ValueChange> SetupValueChanges(const std::optional<ModuleSetup>& before, const std::optional<ModuleSetup>& after)
{
    const auto values = [](const ModuleSetup& s) {
        return QList<std::pair<QString, int>>{{QStringLiteral("station"), s.station},
                                              {QStringLiteral("baud-code"), s.baudCode},
                                              {QStringLiteral("stop-code"), s.stopCode},
                                              {QStringLiteral("parity-code"), s.parityCode},
                                              {QStringLiteral("offset1"), s.offset1},
                                              {QStringLiteral("offset2"), s.offset2},
                                              {QStringLiteral("b1"), s.b1},
                                              {QStringLiteral("b2"), s.b2}};
    };
    const QList<std::pair<QString, int>> was = values(before.value_or(ModuleSetup{}));
    const QList<std::pair<QString, int>> now = values(after.value_or(ModuleSetup{}));
    QList<ValueChange> changes;
    for (qsizetype i = 0; i < was.size(); ++i)
        changes << ValueChange{was[i].first, before ? SetupKeyText(was[i].first, was[i].second) : QString(),
                               after ? SetupKeyText(now[i].first, now[i].second) : QString()};
    return changes;
}

void KeepRecord(JobRecords& records, const ProductionRecord& record)
{
    if (!records.keeper)
        return;
    const KeepOutcome outcome = records.keeper->Keep(record);
    PrintError(KeepSentence(outcome, *records.keeper));
}
