#pragma once
// What a job does with its record: sends the queue first (oldest records first),
// then stores the new record; a record the database cannot take goes to the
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

    KeepOutcome Keep(const ProductionRecord& record);
    // The same for a caller that may be stopped while the database is slow: the
    // record is written to the queue first, then the queue is sent in order
    // while mayTry() allows (null: always), so that a record handed over is in
    // the queue file before any database is tried, and records keep their
    // order. A queue that cannot be written falls back to Keep().
    KeepOutcome KeepQueuedFirst(const ProductionRecord& record, const std::function<bool()>& mayTry = {});
    // Sends what waits in the queue; how many were sent.
    int SendQueued(QString& error);
    RecordStore& Store() { return *store; }
    const RecordQueue& Queue() const { return queue; }
    QString Shown() const { return shown; }

private:
    std::unique_ptr<RecordStore> store;
    RecordQueue queue;
    QString shown;
};

// One sentence for stderr: "record stored in ...", or why it was not and where it waits.
QString KeepSentence(const KeepOutcome& outcome, const RecordKeeper& keeper);
