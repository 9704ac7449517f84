#pragma once
// A records database that does not answer until the test lets it: each Append
// says it has begun (entered), then waits for a permit (answer), then stores.
// The gate is shared, so that it outlives a worker the end of a window left
// behind.

#include "RecordStore.h"
#include "WindowRecords.h"

#include <QMutex>
#include <QSemaphore>
#include <memory>

struct RecordGate
{
    QSemaphore entered; // one per Append begun
    QSemaphore answer;  // one per Append let through
    QMutex mutex;
    QList<ProductionRecord> stored;

    QList<ProductionRecord> Stored()
    {
        QMutexLocker lock(&mutex);
        return stored;
    }
};

class HeldRecordStore : public RecordStore
{
public:
    explicit HeldRecordStore(std::shared_ptr<RecordGate> gate) : gate(std::move(gate)) {}

    bool Append(const ProductionRecord& record, QString&) override
    {
        gate->entered.release();
        gate->answer.acquire();
        QMutexLocker lock(&gate->mutex);
        gate->stored << record;
        return true;
    }
    std::optional<QList<ProductionRecord>> List(const RecordFilter&, QString&) override { return gate->Stored(); }

private:
    std::shared_ptr<RecordGate> gate;
};

// Where a window's records go when the database is held by the gate.
inline WindowRecords::Places HeldPlaces(const std::shared_ptr<RecordGate>& gate, const QString& queueFile)
{
    return {[](QString&) { return std::optional<RecordsTarget>(RecordsTarget{}); }, queueFile,
            [gate](const RecordsTarget&, QString&) { return std::make_unique<HeldRecordStore>(gate); }};
}
