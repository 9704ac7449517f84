/*
 * Puts a job's record through the queue file and on to the store, and reports where it ended up.
 * Keep queues the record and drains the queue through a callback that appends to the store; when
 * queueing fails, KeepUnqueued goes to the store directly. KeepSentence turns the resulting
 * KeepOutcome into text for the user.
 */
#include "RecordKeeper.h"

RecordKeeper::RecordKeeper(std::unique_ptr<RecordStore> store, const QString& queuePath, const QString& shown)
    : store(std::move(store)), queue(queuePath), shown(shown)
{}

RecordKeeper::~RecordKeeper() = default;

int RecordKeeper::SendQueued(QString& error)
{
    int added = 0;
    queue.Drain(
        [&](const ProductionRecord& r, QString& why) {
            if (!store->Append(r, why))
                return false;
            // A record the store already had is reported to the queue as taken but not counted.
            // LastAppendAdded speaks of the latest Append only, so it must be read before the next
            // one.
            added += store->LastAppendAdded() ? 1 : 0;
            return true;
        },
        error);
    return added;
}

bool RecordKeeper::Begin(const ProductionRecord& record, QString& error) { return queue.AppendBegun(record, error); }

KeepOutcome RecordKeeper::Keep(const ProductionRecord& record, const std::function<bool()>& mayTry)
{
    // Set only when the drain reaches this very record, recognised by its UUID. With A and B
    // waiting and C new, where B is already in the database, storing all three gives stored = true
    // and sentFromQueue = 1.
    bool mine = false;
    int sent = 0, added = 0;
    const auto send = [&](const ProductionRecord& r, QString& error) {
        if (mayTry && !mayTry()) {
            error = QStringLiteral("the database was not tried (the tool was closing, or the job's last call to it had "
                                   "just failed)");
            return false;
        }
        if (!store->Append(r, error))
            return false;
        if (r.uuid == record.uuid)
            mine = true;
        else if (store->LastAppendAdded())
            ++added;
        return true;
    };
    QString queueError, why, notice;
    if (!queue.AppendAndDrain(record, send, sent, queueError, why, &notice))
        return KeepUnqueued(record, queueError);
    KeepOutcome outcome;
    outcome.stored = mine;
    // Queueing succeeded at this point, so a record that was not stored is still waiting in the
    // file, even if an older one stopped the drain.
    outcome.queued = !mine;
    outcome.sentFromQueue = added;
    outcome.notice = notice;
    if (!mine)
        outcome.why = why;
    return outcome;
}

KeepOutcome RecordKeeper::KeepUnqueued(const ProductionRecord& record, const QString& queueError)
{
    // The job's own record first: when the database cannot take it, the queue is not tried again.
    KeepOutcome outcome;
    if (store->Append(record, outcome.why)) {
        outcome.stored = true;
        // Append was given this string for its error, so anything left in it is removed before
        // success is reported.
        outcome.why.clear();
        QString sendError;
        outcome.sentFromQueue = SendQueued(sendError);
        return outcome;
    }
    // Both stored and queued stay false here, which makes Lost() true; the text carries both
    // reasons.
    outcome.why += QStringLiteral("; nor could it be queued: ") + queueError;
    return outcome;
}

QString KeepSentence(const KeepOutcome& outcome, const RecordKeeper& keeper)
{
    QString sent;
    if (outcome.sentFromQueue > 0)
        sent = QStringLiteral(" (and %1 queued record(s) sent)").arg(outcome.sentFromQueue);
    const QString notice = outcome.notice.isEmpty() ? QString() : u' ' + outcome.notice;
    if (outcome.stored)
        return QStringLiteral("record stored in %1%2.%3").arg(keeper.Shown(), sent, notice);
    // The multi-argument arg() substitutes in one pass, so a percent sign in the database's
    // message or the path is not taken for a placeholder.
    if (outcome.queued)
        return QStringLiteral("record NOT stored in %1: %2; it waits in %3 and is sent with the next record.%4")
            .arg(keeper.Shown(), outcome.why, keeper.Queue().Path(), notice);
    return QStringLiteral("record NOT stored in %1: %2.%3").arg(keeper.Shown(), outcome.why, notice);
}
