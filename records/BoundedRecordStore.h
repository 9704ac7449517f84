#pragma once
// A store whose every call returns within a bound, whatever the database does.
// The server's own time-outs (a statement's, a lock's) bound what a server that
// answers does; a server that stops answering after the connection (a stopped
// process, a host that hangs while its kernel still acknowledges TCP) leaves the
// database client waiting inside its call with no end. So the store it wraps is
// made to work in a thread of its own, and each call waits for it at most the
// bound: a call that does not return by then is left to end in that thread, and
// the caller hears that the database did not answer. Until the call left behind
// ends, every further call is refused at once, so a job meets one bound, not one
// for each record of the queue. The wrapped store is used and destroyed in that
// thread only (Qt Sql's connections belong to the thread that made them); a
// thread still held by the database at the end is left to end by itself.

#include "RecordStore.h"

#include <functional>
#include <memory>

// The longest a server that answers takes for one call: a connection and a
// statement, each at its time-out (SqlRecordStore's kConnectTimeoutS and
// kDatabaseWaitMs).
inline constexpr int kDatabaseCallBoundMs = 7000;

class BoundedRecordStore final : public RecordStore
{
public:
    BoundedRecordStore(std::unique_ptr<RecordStore> store, int boundMs = kDatabaseCallBoundMs);
    ~BoundedRecordStore() override;
    BoundedRecordStore(const BoundedRecordStore&) = delete;
    BoundedRecordStore& operator=(const BoundedRecordStore&) = delete;

    bool Append(const ProductionRecord& record, QString& error) override;
    std::optional<QList<ProductionRecord>> List(const RecordFilter& filter, QString& error) override;
    bool LastAppendAdded() const override;
    std::optional<qint64> ClaimStation(const QString& batch, int station, qint64 moduleId, QString& error) override;

    // Asked while a call waits (null: never): true ends the wait at once, as if
    // the bound were reached (a stop signal, a tool that is closing).
    void SetGiveUp(std::function<bool()> giveUp);
    int BoundMs() const { return boundMs; }

    struct Line; // what the caller and the store's thread share

private:
    // Runs the call in the store's thread and waits for it; false with why when
    // it did not end within the bound (or was refused: one is still running).
    bool Run(const std::function<void(RecordStore&)>& call, QString& error);

    std::shared_ptr<Line> line;
    int boundMs;
    std::function<bool()> giveUp;
    bool lastAdded = true;
};
