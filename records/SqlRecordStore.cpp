/*
 * Stores, lists and claims through one named Qt SQL connection, to SQLite or PostgreSQL. Append,
 * ClaimStation and List each call Open first, which connects when needed and brings the schema up
 * to date before the store counts as ready. When a statement fails, these calls drop the
 * connection, so the next call starts with a fresh one. Writes run in a transaction, so a failed
 * one leaves no half-stored state.
 */
#include "SqlRecordStore.h"

#include "BoundedRecordStore.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Qt keeps connections by name for the whole program, so each store takes a number of its own; two
// stores with one name would share or replace each other's connection.
QAtomicInt connectionCount;

// A call that opens the connection and runs a statement, each at its time-out,
// still ends within the bound that callers put around the store.
static_assert(SqlRecordStore::kConnectTimeoutS * 1000 + SqlRecordStore::kDatabaseWaitMs <= kDatabaseCallBoundMs);

// An empty text is stored as '' (a null QString would bind NULL).
QString Text(const QString& s) { return s.isNull() ? QString::fromLatin1("") : s; }

// A LIKE pattern that finds the text anywhere, in lower case, its own % _ and !
// escaped with ! (the same in SQLite and PostgreSQL).
QString LikePattern(const QString& text)
{
    // The search text "A_50%" becomes "%a!_50!%%": the inner _ and % match only themselves, the
    // outer % match whatever stands around them. The columns are lowered in the query to match.
    QString escaped;
    for (const QChar c : text.toLower()) {
        if (c == u'%' || c == u'_' || c == u'!')
            escaped += u'!';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// Gives the caller a sentence even when the driver left its error text empty.
QString ErrorText(const QSqlError& e)
{
    const QString text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("the database gave no reason") : text;
}

// clang-format off
const char* const kCreateRecords =
    "CREATE TABLE IF NOT EXISTS production_records ("
    " uuid TEXT PRIMARY KEY,"
    " time_utc TEXT NOT NULL,"
    " host TEXT NOT NULL,"
    " operator TEXT NOT NULL,"
    " tool TEXT NOT NULL,"
    " job TEXT NOT NULL,"
    " module_id BIGINT,"
    " station INTEGER NOT NULL,"
    " line TEXT NOT NULL,"
    " batch TEXT NOT NULL,"
    " value_changes TEXT NOT NULL,"
    " result TEXT NOT NULL,"
    " reason TEXT NOT NULL)";
// The primary key allows one module for each station of a batch; ClaimStation relies on it to
// settle who came first.
const char* const kCreateClaims =
    "CREATE TABLE IF NOT EXISTS station_claims ("
    " batch TEXT NOT NULL,"
    " station INTEGER NOT NULL,"
    " module_id BIGINT NOT NULL,"
    " PRIMARY KEY (batch, station))";
// Old records may show two modules with one station, while the claims table takes one row for
// each. MIN picks it: of modules 12 and 7 the claim goes to 7.
const char* const kClaimsOfVersion1 =
    "INSERT INTO station_claims (batch, station, module_id)"
    " SELECT batch, station, MIN(module_id) FROM production_records"
    " WHERE job = 'provision' AND result = 'PASS' AND module_id IS NOT NULL GROUP BY batch, station";
// The order is shared: Append binds its values and List reads its columns by these positions, so a
// change here must be made in both.
const char* const kColumns =
    "uuid, time_utc, host, operator, tool, job, module_id, station, line, batch, value_changes, result, reason";
// clang-format on

} // namespace

// Only picks the connection's name; nothing is opened until the first call that needs the
// database.
SqlRecordStore::SqlRecordStore(const RecordsTarget& target)
    : target(target), connection(QStringLiteral("zrv-records-%1").arg(connectionCount.fetchAndAddRelaxed(1)))
{}

SqlRecordStore::~SqlRecordStore()
{
    if (QSqlDatabase::contains(connection)) {
        // The handle is a temporary that is gone before removeDatabase runs, as Qt requires that
        // no handle be in use then. The false keeps Qt from opening the connection just to close
        // it.
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }
}

// Closes the connection but keeps its name registered. With ready cleared, the next Open connects
// again and checks the schema anew.
void SqlRecordStore::Drop()
{
    ready = false;
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::database(connection, false).close();
}

bool SqlRecordStore::Open(QString& error)
{
    // Both are needed: ready says that the schema was checked on this connection, isOpen that the
    // connection has not been closed since.
    if (ready && QSqlDatabase::database(connection, false).isOpen())
        return true;
    if (!QSqlDatabase::isDriverAvailable(target.driver)) {
        error = target.driver == u"QPSQL"
                    ? QStringLiteral("Qt's PostgreSQL driver (QPSQL) is not installed (on Debian: libqt6sql6-psql).")
                    : QStringLiteral("Qt's SQLite driver (QSQLITE) is not installed (on Debian: libqt6sql6-sqlite).");
        return false;
    }
    // A dropped connection is still registered under its name, so it is taken up again;
    // addDatabase is for the first time only.
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase(target.driver, connection);
    db.setDatabaseName(target.database);
    if (target.driver == u"QSQLITE") {
        // SQLite creates a missing file but not a missing folder.
        if (!QDir().mkpath(QFileInfo(target.database).absolutePath())) {
            error = QStringLiteral("cannot make the folder of %1").arg(target.database);
            return false;
        }
        // Two tools writing at once wait for each other a while instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kDatabaseWaitMs));
    } else {
        db.setHostName(target.host);
        db.setPort(target.port);
        db.setUserName(target.user);
        db.setPassword(target.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutS));
    }
    if (!db.open()) {
        error = ErrorText(db.lastError());
        db.close();
        return false;
    }
    if (target.driver == u"QPSQL") {
        // A statement that waits (on a lock another connection holds, or on a
        // server that is stuck) gives up instead of holding the job.
        QSqlQuery q(db);
        // Both limits are in milliseconds and belong to the session, so they are set again after
        // each connect.
        for (const QString& s : {QStringLiteral("SET statement_timeout = %1").arg(kDatabaseWaitMs),
                                 QStringLiteral("SET lock_timeout = %1").arg(kDatabaseWaitMs)})
            if (!q.exec(s)) {
                error = ErrorText(q.lastError());
                db.close();
                return false;
            }
    }
    // ready is set only after this succeeds, so no statement of the other methods runs on a schema
    // that was not checked.
    if (!EnsureSchema(error)) {
        Drop();
        return false;
    }
    ready = true;
    return true;
}

// Makes or upgrades the tables in one transaction, so that a failure at any step rolls back the
// tables, the copied claims and the version row together. Each statement can run again on a
// finished database without changing it.
bool SqlRecordStore::EnsureSchema(QString& error)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    const bool postgres = target.driver == u"QPSQL";
    if (!db.transaction()) {
        error = ErrorText(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    // Two benches starting on an empty database at once make the schema one after the other.
    const QStringList statements = {
        postgres ? QStringLiteral("SELECT pg_advisory_xact_lock(7716001)") : QString(),
        // "relation already exists, skipping" is no news on every start.
        postgres ? QStringLiteral("SET LOCAL client_min_messages = warning") : QString(),
        QStringLiteral("CREATE TABLE IF NOT EXISTS zrv_records_schema (version INTEGER NOT NULL)"),
        QString::fromLatin1(kCreateRecords),
        QStringLiteral("CREATE INDEX IF NOT EXISTS production_records_module ON production_records (module_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS production_records_batch ON production_records (batch, station)"),
        QString::fromLatin1(kCreateClaims)};
    for (const QString& s : statements) {
        // The two PostgreSQL-only entries are empty for SQLite and skipped. The advisory lock
        // comes first in the list, so it covers all that follows, and it ends with the
        // transaction.
        if (!s.isEmpty() && !q.exec(s)) {
            error = ErrorText(q.lastError());
            db.rollback();
            return false;
        }
    }
    if (!q.exec(QStringLiteral("SELECT MAX(version) FROM zrv_records_schema"))) {
        error = ErrorText(q.lastError());
        db.rollback();
        return false;
    }
    // MAX over an empty table gives one row holding NULL, so a new database counts as version 0.
    const int version = q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 0;
    // A newer schema may follow rules that this code does not know, so the store refuses to open
    // instead of writing to it.
    if (version > kSchemaVersion) {
        error = QStringLiteral("the records database has schema version %1, newer than this tool's %2; use a newer "
                               "tool")
                    .arg(version)
                    .arg(kSchemaVersion);
        db.rollback();
        return false;
    }
    // Version 1 kept no claims: the stations its PASSed provisions gave are claimed now.
    if (version == 1 && !q.exec(QString::fromLatin1(kClaimsOfVersion1))) {
        error = ErrorText(q.lastError());
        db.rollback();
        return false;
    }
    // An upgrade adds a row and leaves the old one: a database at version 1 then holds two rows,
    // which is why the version is read with MAX.
    if (version < kSchemaVersion) {
        q.prepare(QStringLiteral("INSERT INTO zrv_records_schema (version) VALUES (?)"));
        q.addBindValue(kSchemaVersion);
        if (!q.exec()) {
            error = ErrorText(q.lastError());
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        error = ErrorText(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

// Reports on an open store only and does not connect by itself; none means not opened yet,
// dropped, or a failed query.
std::optional<int> SqlRecordStore::SchemaVersion()
{
    if (!ready)
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(QStringLiteral("SELECT MAX(version) FROM zrv_records_schema")) || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

bool SqlRecordStore::Append(const ProductionRecord& r, QString& error)
{
    if (!Open(error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.transaction()) {
        error = ErrorText(db.lastError());
        Drop();
        return false;
    }
    QSqlQuery q(db);
    // A record sent again (from the queue, after a crash between storing it and
    // clearing it there) meets its own UUID and is left as it is.
    q.prepare(QStringLiteral("INSERT INTO production_records (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT (uuid) DO NOTHING")
                  .arg(QLatin1String(kColumns)));
    q.addBindValue(Text(r.uuid));
    q.addBindValue(RecordTimeText(r.timeUtc));
    q.addBindValue(Text(r.host));
    q.addBindValue(Text(r.operatorName));
    q.addBindValue(Text(r.tool));
    q.addBindValue(Text(r.job));
    // A record without a module id binds a typed null, so the column holds NULL and not 0, which
    // would read as an id.
    q.addBindValue(r.moduleId ? QVariant(*r.moduleId) : QVariant(QMetaType::fromType<qint64>()));
    q.addBindValue(r.station);
    q.addBindValue(Text(r.line));
    q.addBindValue(Text(r.batch));
    q.addBindValue(ValuesText(r.values));
    q.addBindValue(r.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
    q.addBindValue(Text(r.reason));
    if (!q.exec()) {
        error = ErrorText(q.lastError());
        db.rollback();
        Drop();
        return false;
    }
    // 0 rows means that the UUID was there already. That still counts as success, so the queue can
    // clear the record.
    const bool added = q.numRowsAffected() != 0;
    if (!db.commit()) {
        error = ErrorText(db.lastError());
        db.rollback();
        Drop();
        return false;
    }
    // Set only after the commit, so a failed Append leaves the answer of the last one that
    // succeeded.
    lastAdded = added;
    return true;
}

// Inserts the claim, then reads back who holds the station. If module 10 claims station 5 of a
// batch, its row goes in and 10 is returned; when module 11 asks next, its insert does nothing and
// the read gives 10 again. A module that asks twice gets its own id both times.
std::optional<qint64> SqlRecordStore::ClaimStation(const QString& batch, int station, qint64 moduleId, QString& error)
{
    if (!Open(error))
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    // The error text is passed in before the rollback and the drop, which could otherwise replace
    // the connection's last error.
    const auto failed = [&](const QSqlError& e) -> std::optional<qint64> {
        error = ErrorText(e);
        db.rollback();
        Drop();
        return std::nullopt;
    };
    if (!db.transaction())
        return failed(db.lastError());
    QSqlQuery q(db);
    // The primary key makes the claim and its check one step: of two benches
    // claiming at once, one inserts and the other meets its row.
    q.prepare(QStringLiteral("INSERT INTO station_claims (batch, station, module_id) VALUES (?, ?, ?) "
                             "ON CONFLICT (batch, station) DO NOTHING"));
    q.addBindValue(Text(batch));
    q.addBindValue(station);
    q.addBindValue(moduleId);
    if (!q.exec())
        return failed(q.lastError());
    q.prepare(QStringLiteral("SELECT module_id FROM station_claims WHERE batch = ? AND station = ?"));
    q.addBindValue(Text(batch));
    q.addBindValue(station);
    // A missing row is a failure as well: after the insert one must exist, whether from this call
    // or an earlier one.
    if (!q.exec() || !q.next())
        return failed(q.lastError());
    qint64 holder = q.value(0).toLongLong();
    // Only a claim that seems to be the module's own is checked against the records; if another
    // module holds the station, the answer is known.
    if (holder == moduleId) {
        // A record a tool of schema version 1 stored after the migration claimed nothing.
        q.prepare(QStringLiteral("SELECT module_id FROM production_records WHERE batch = ? AND station = ? AND "
                                 "job = 'provision' AND result = 'PASS' AND module_id IS NOT NULL AND module_id <> ? "
                                 "LIMIT 1"));
        q.addBindValue(Text(batch));
        q.addBindValue(station);
        q.addBindValue(moduleId);
        if (!q.exec())
            return failed(q.lastError());
        if (q.next()) {
            holder = q.value(0).toLongLong();
            // The SELECT is ended first, since a statement still being read can stand in the way
            // of the rollback.
            q.finish();
            // Takes back the claim if this call inserted it, so that the table does not name a
            // module that was refused the station.
            db.rollback();
            return holder;
        }
    }
    // Until the commit the claim is not settled, so its failure gives none and not the holder.
    if (!db.commit())
        return failed(db.lastError());
    return holder;
}

std::optional<QList<ProductionRecord>> SqlRecordStore::List(const RecordFilter& filter, QString& error)
{
    if (!Open(error))
        return std::nullopt;
    // Conditions and values grow side by side: each ? added to where needs its value added to
    // binds at the same moment, because they are matched by position alone.
    QStringList where;
    QVariantList binds;
    if (filter.moduleId) {
        where << QStringLiteral("module_id = ?");
        binds << QVariant(*filter.moduleId);
    }
    if (filter.batch) {
        where << QStringLiteral("batch = ?");
        binds << *filter.batch;
    }
    if (filter.station) {
        where << QStringLiteral("station = ?");
        binds << *filter.station;
    }
    if (filter.passedOnly)
        where << QStringLiteral("result = 'PASS'");
    // Joined by AND with passedOnly: asking for passedOnly and for FAIL together finds nothing.
    if (filter.passed)
        where << (*filter.passed ? QStringLiteral("result = 'PASS'") : QStringLiteral("result = 'FAIL'"));
    if (!filter.toolContains.isEmpty()) {
        where << QStringLiteral("LOWER(tool) LIKE ? ESCAPE '!'");
        binds << LikePattern(filter.toolContains);
    }
    if (!filter.text.isEmpty()) {
        QStringList any;
        // The pattern is bound once for each column, since each has its own ?. The names come from
        // this fixed list, so only the pattern carries the caller's text.
        for (const char* column : {"host", "operator", "tool", "job", "line", "batch", "value_changes", "reason"}) {
            any << QStringLiteral("LOWER(%1) LIKE ? ESCAPE '!'").arg(QLatin1String(column));
            binds << LikePattern(filter.text);
        }
        where << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    QSqlQuery q(QSqlDatabase::database(connection, false));
    // The rows are read once from first to last, so the driver need not keep them for going back.
    q.setForwardOnly(true);
    // The UUID breaks ties between records of the same time, so that the order, and with it what a
    // limit cuts off, is the same on each call.
    const QString order = filter.newestFirst ? QStringLiteral(" ORDER BY time_utc DESC, uuid DESC")
                                             : QStringLiteral(" ORDER BY time_utc, uuid");
    // The limit applies after the ordering: 10 with newestFirst gives the 10 newest. 0 or less
    // sets no limit.
    const QString limit = filter.limit > 0 ? QStringLiteral(" LIMIT %1").arg(filter.limit) : QString();
    q.prepare(QStringLiteral("SELECT %1 FROM production_records%2%3%4")
                  .arg(QLatin1String(kColumns),
                       where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                       order, limit));
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        error = ErrorText(q.lastError());
        Drop();
        return std::nullopt;
    }
    QList<ProductionRecord> records;
    while (q.next()) {
        ProductionRecord r;
        r.uuid = q.value(0).toString();
        r.timeUtc = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs).toUTC();
        r.host = q.value(2).toString();
        r.operatorName = q.value(3).toString();
        r.tool = q.value(4).toString();
        r.job = q.value(5).toString();
        // toLongLong would turn NULL into 0, so a NULL leaves moduleId without a value.
        if (!q.value(6).isNull())
            r.moduleId = q.value(6).toLongLong();
        r.station = q.value(7).toInt();
        r.line = q.value(8).toString();
        r.batch = q.value(9).toString();
        // Values that cannot be parsed give an empty list, so one bad text does not keep the
        // record out of the listing.
        r.values = ValuesFromText(q.value(10).toString()).value_or(QList<ValueChange>{});
        r.passed = q.value(11).toString() == u"PASS";
        r.reason = q.value(12).toString();
        records << r;
    }
    return records;
}
