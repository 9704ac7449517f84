#include "RecordKeeper.h"

RecordKeeper::RecordKeeper(std::unique_ptr<RecordStore> store, const QString& queuePath, const QString& shown)
    : store(std::move(store)), queue(queuePath), shown(shown)
{}

RecordKeeper::~RecordKeeper() = default;

int RecordKeeper::SendQueued(QString& error)
{
    return queue.Drain([this](const ProductionRecord& r, QString& why) { return store->Append(r, why); }, error);
}

KeepOutcome RecordKeeper::Keep(const ProductionRecord& record)
{
    KeepOutcome outcome;
    QString queueError;
    outcome.sentFromQueue = SendQueued(queueError);
    if (store->Append(record, outcome.why)) {
        outcome.stored = true;
        outcome.why.clear();
        return outcome;
    }
    QString error;
    outcome.queued = queue.Append(record, error);
    if (!outcome.queued)
        outcome.why += QStringLiteral("; nor could it be queued: ") + error;
    return outcome;
}

QString KeepSentence(const KeepOutcome& outcome, const RecordKeeper& keeper)
{
    QString sent;
    if (outcome.sentFromQueue > 0)
        sent = QStringLiteral(" (and %1 queued record(s) sent)").arg(outcome.sentFromQueue);
    if (outcome.stored)
        return QStringLiteral("record stored in %1%2.").arg(keeper.Shown(), sent);
    if (outcome.queued)
        return QStringLiteral("record NOT stored in %1: %2; it waits in %3 and is sent with the next record.")
            .arg(keeper.Shown(), outcome.why, keeper.Queue().Path());
    return QStringLiteral("record NOT stored in %1: %2.").arg(keeper.Shown(), outcome.why);
}
