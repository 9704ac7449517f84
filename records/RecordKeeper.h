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
    QString why; // why it was not stored (and not queued, when that failed too)
    int sentFromQueue = 0;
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
    KeepOutcome Keep(const ProductionRecord& record, const std::function<bool()>& mayTry = {});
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
