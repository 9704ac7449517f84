#pragma once
// The records the database could not take, kept in a local file until it can:
// one JSON record per line, each appended whole and synced to the disk before
// the tool goes on, so a record survives a killed process or a power cut. A
// lock file keeps two tools from rewriting the queue under each other.

#include "ProductionRecord.h"

#include <functional>

class RecordQueue
{
public:
    explicit RecordQueue(const QString& path) : path(path) {}

    // Appends the record; false with why (a full disk, a folder that cannot be made).
    bool Append(const ProductionRecord& record, QString& error);
    // The records waiting, oldest first; a line that is not a whole record (the
    // tail of a write cut short) is skipped.
    QList<ProductionRecord> Waiting() const;
    // Sends the waiting records in order while send succeeds and keeps the rest;
    // returns how many were sent. A record sent but still in the file (the tool
    // killed between the two) is sent again later: its UUID keeps it single.
    int Drain(const std::function<bool(const ProductionRecord&, QString&)>& send, QString& error);
    // Appends the record, then drains, under one lock: no other tool sharing the
    // file takes the record in between (to a database of its own). False with
    // why (appendError) when the record could not be appended; nothing is sent then.
    bool AppendAndDrain(const ProductionRecord& record,
                        const std::function<bool(const ProductionRecord&, QString&)>& send, int& sent,
                        QString& appendError, QString& sendError);
    QString Path() const { return path; }

private:
    bool AppendLocked(const ProductionRecord& record, QString& error);
    int DrainLocked(const std::function<bool(const ProductionRecord&, QString&)>& send, QString& error);

    QString path;
};
