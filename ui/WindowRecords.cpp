#include "WindowRecords.h"

#include "FailingRecordStore.h"
#include "RecordsSettings.h"
#include "SettingsStore.h"
#include "SqlStoreLoader.h"

WindowRecords::WindowRecords()
    : WindowRecords(Places{[](QString& why) { return RecordsTargetOfSettings(*OpenSettingsStore(), why); },
                           DefaultQueueFile(), LoadSqlRecordStore})
{}

WindowRecords::WindowRecords(Places p) : places(std::move(p)) {}

WindowRecords::~WindowRecords() = default;

RecordKeeper& WindowRecords::Keeper()
{
    // A bad entry is read again on every use, so that mending it needs no restart.
    if (keeper && !entryRefused)
        return *keeper;
    QString why;
    const std::optional<RecordsTarget> target = places.target(why);
    entryRefused = !target;
    if (!target) {
        // The records wait in the queue until the entry is mended.
        keeper = std::make_unique<RecordKeeper>(std::make_unique<FailingRecordStore>(why), places.queueFile,
                                                tr("（设置中的记录数据库有误）"));
        return *keeper;
    }
    std::unique_ptr<RecordStore> store = places.store(*target, why);
    if (!store)
        store = std::make_unique<FailingRecordStore>(why);
    keeper = std::make_unique<RecordKeeper>(std::move(store), places.queueFile, target->Shown());
    return *keeper;
}

KeepOutcome WindowRecords::Keep(const ProductionRecord& record) { return Keeper().Keep(record); }

std::optional<QList<ProductionRecord>> WindowRecords::List(const RecordFilter& filter, QString& why)
{
    return Keeper().Store().List(filter, why);
}

QString WindowRecords::Shown() { return Keeper().Shown(); }

QString WindowRecords::ToolName() { return QStringLiteral("zrv7716 " ZRV7716_VERSION); }

ProductionRecord WindowRecords::NewWindowRecord(const QString& job) { return NewRecord(job, ToolName()); }

QString WindowRecords::OutcomeText(const KeepOutcome& outcome, const QString& shown, const QString& queueFile)
{
    const QString sent =
        outcome.sentFromQueue > 0 ? tr("（另有 %n 条排队的记录已送出）", "", outcome.sentFromQueue) : QString();
    if (outcome.stored)
        return tr("记录已存入 %1%2。").arg(shown, sent);
    if (outcome.queued)
        return tr("记录未存入 %1：%2；它在 %3 中排队，随下一条记录送出。").arg(shown, outcome.why, queueFile);
    return tr("记录未存入 %1，也未能排队：%2。").arg(shown, outcome.why);
}

QString WindowRecords::OutcomeText(const KeepOutcome& outcome)
{
    return OutcomeText(outcome, Keeper().Shown(), places.queueFile);
}
