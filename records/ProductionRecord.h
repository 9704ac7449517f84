#pragma once
// One job done to one module: who did it where and when, with which tool, to
// which module at which station and line settings, each value before and after,
// and whether it passed. Records are written once and never changed; the UUID
// makes a record sent twice (from the queue after a crash) stored once.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct ValueChange
{
    QString name;   // "station", "offset1" ... in the command line's names
    QString before; // in the user's units; empty when it could not be read
    QString after;
    bool operator==(const ValueChange&) const = default;
};

struct ProductionRecord
{
    QString uuid; // without braces
    QDateTime timeUtc;
    QString host;
    QString operatorName; // the system user running the tool
    QString tool;         // "zrv7716-cli 1.0"
    QString job;          // "provision", "restore", "write", "calibrate"
    std::optional<qint64> moduleId;
    int station = 0;
    QString line; // "9600 8N1"
    QString batch;
    QList<ValueChange> values;
    bool passed = false;
    QString reason; // why it failed; empty on PASS
    bool operator==(const ProductionRecord&) const = default;
};

// A record of a job starting now: a new UUID, the time, host and operator filled in.
ProductionRecord NewRecord(const QString& job, const QString& tool);

// The system user's login name (from the password database, else $USER).
QString SystemUserName();

// The record as one JSON object and back; none for an object that is not a whole record.
QJsonObject RecordJson(const ProductionRecord& record);
std::optional<ProductionRecord> RecordFromJson(const QJsonObject& object);

// The values as the database keeps them: a JSON array of {name, before, after}.
QString ValuesText(const QList<ValueChange>& values);
std::optional<QList<ValueChange>> ValuesFromText(const QString& text);

// "2026-12-31T15:20:01.250Z": how records spell their time everywhere (it sorts as text).
QString RecordTimeText(const QDateTime& time);
