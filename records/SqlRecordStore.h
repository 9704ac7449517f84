#pragma once
// The records in an SQL database through Qt SQL: SQLite (QSQLITE) or
// PostgreSQL (QPSQL). The schema is created on first use and carries its
// version in a table of its own; a database made by a newer tool (a higher
// version) is refused rather than written to. A connection that failed is
// opened again on the next call, so a server back after a stop is used again.
// No call waits on the database for long: a connection, a statement and a lock
// each have their time-out (kDatabaseWaitMs and kConnectTimeoutS), so a server
// that hangs (another connection holding a table's lock) costs a job seconds.
// A server that stops answering altogether once connected is beyond these: the
// tools call the store through BoundedRecordStore, which bounds each call.
// Version 2 adds the stations a batch gave, one module each (station_claims).

#include "RecordStore.h"
#include "RecordsTarget.h"

class SqlRecordStore : public RecordStore
{
public:
    static constexpr int kSchemaVersion = 2;
    static constexpr int kDatabaseWaitMs = 3000; // a statement, a lock, SQLite's busy wait
    static constexpr int kConnectTimeoutS = 4;

    explicit SqlRecordStore(const RecordsTarget& target);
    ~SqlRecordStore() override;
    SqlRecordStore(const SqlRecordStore&) = delete;
    SqlRecordStore& operator=(const SqlRecordStore&) = delete;

    bool Append(const ProductionRecord& record, QString& error) override;
    std::optional<QList<ProductionRecord>> List(const RecordFilter& filter, QString& error) override;
    bool LastAppendAdded() const override { return lastAdded; }
    std::optional<qint64> ClaimStation(const QString& batch, int station, qint64 moduleId, QString& error) override;

    // Opens the database and makes or checks the schema; false with why.
    bool Open(QString& error);
    // The version the database's schema carries; none when not open or unreadable.
    std::optional<int> SchemaVersion();

private:
    bool EnsureSchema(QString& error);
    void Drop(); // closes a failed connection so that the next call opens anew

    RecordsTarget target;
    QString connection;
    bool ready = false;
    bool lastAdded = true;
};
