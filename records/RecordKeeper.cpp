#include "RecordKeeper.h"

RecordKeeper::RecordKeeper(std::unique_ptr<RecordStore> store, const QString& queuePath, const QString& shown)
    : store(std::move(store)), queue(queuePath), shown(shown)
{}

RecordKeeper::~RecordKeeper() = default;

int RecordKeeper::SendQueued(QString& error)
{
    return queue.Drain([this](const ProductionRecord& r, QString& why) { return store->Append(r, why); }, error);
}

KeepOutcome RecordKeeper::Keep(const ProductionRecord& record, const std::function<bool()>& mayTry)
{
    bool mine = false;
    const auto send = [&](const ProductionRecord& r, QString& error) {
        if (mayTry && !mayTry()) {
            error = QStringLiteral("the tool was closing and tried the database no more");
            return false;
        }
        if (!store->Append(r, error))
            return false;
        mine = mine || r.uuid == record.uuid;
        return true;
    };
    int sent = 0;
    QString queueError, why;
    if (!queue.AppendAndDrain(record, send, sent, queueError, why))
        return KeepUnqueued(record, queueError);
    KeepOutcome outcome;
    outcome.stored = mine;
    outcome.queued = !mine;
    outcome.sentFromQueue = sent - (mine ? 1 : 0);
    if (!mine)
        outcome.why = why;
    return outcome;
}

KeepOutcome RecordKeeper::KeepUnqueued(const ProductionRecord& record, const QString& queueError)
{
    KeepOutcome outcome;
    QString sendError;
    outcome.sentFromQueue = SendQueued(sendError);
    if (store->Append(record, outcome.why)) {
        outcome.stored = true;
        outcome.why.clear();
        return outcome;
    }
    outcome.why += QStringLiteral("; nor could it be queued: ") + queueError;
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
