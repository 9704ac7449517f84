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
