#pragma once
// What a job does with its record, the same from every front: the record is
// written to the queue file first, so that it outlasts a tool killed or closed
// while the database is slow, then the queue is sent in order (oldest records
// first, the new one last); a record the database cannot take stays in the
// queue, and the outcome says so with why, so the job's PASS or FAIL stands
// whatever happened to its record.

#include "RecordQueue.h"
#include "RecordStore.h"
#include "RecordsTarget.h"

#include <memory>

struct KeepOutcome
{
    bool stored = false;
    bool queued = false;
    QString why;           // why it was not stored (and not queued, when that failed too)
    int sentFromQueue = 0; // records of the queue stored anew (none counts twice)
    QString notice = {};   // news of the queue: lines that were not records, moved aside
    // Neither stored nor queued: the record is lost unless the job is done again.
    bool Lost() const { return !stored && !queued; }
};

class RecordKeeper
{
public:
    RecordKeeper(const RecordsTarget& target, const QString& queuePath);
    // For tests and other stores: any store with the queue.
    RecordKeeper(std::unique_ptr<RecordStore> store, const QString& queuePath, const QString& shown);
    ~RecordKeeper();

    // Writes the record to the queue, then sends the queue while mayTry() allows
    // (null: always), so that a record handed over is in the queue file before
    // any database is tried and records keep their order. A queue that cannot
    // be written leaves the database the only place: it is tried at once.
    // The database is tried once per call: a record it cannot take waits, and so
    // does the rest of the queue.
    KeepOutcome Keep(const ProductionRecord& record, const std::function<bool()>& mayTry = {});
    // Writes the record to the queue as begun, before the job writes to a
    // module: killed before its outcome, the job leaves it as interrupted
    // (RecordQueue.h). False with why when it could not be queued.
    bool Begin(const ProductionRecord& record, QString& error);
    // Sends what waits in the queue; how many were sent.
    int SendQueued(QString& error);
    RecordStore& Store() { return *store; }
    const RecordQueue& Queue() const { return queue; }
    QString Shown() const { return shown; }

private:
    // The queue could not be written: the record goes straight to the database.
    KeepOutcome KeepUnqueued(const ProductionRecord& record, const QString& queueError);

    std::unique_ptr<RecordStore> store;
    RecordQueue queue;
    QString shown;
};

// One sentence for stderr: "record stored in ...", or why it was not and where it waits.
QString KeepSentence(const KeepOutcome& outcome, const RecordKeeper& keeper);
