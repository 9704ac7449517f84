#pragma once
// The records the database has not taken yet, kept in a local file until it
// can: one JSON record per line. Every change writes the whole file anew beside
// it, syncs it and renames it over the old one, so the file holds each line
// whole or not at all, whatever stops the tool (a kill, a full disk, a power
// cut). A lock file keeps two tools from rewriting the queue under each other.
//
// A job writes its record twice: once marked as begun before it writes to a
// module, and once with its outcome. A begun record whose process is gone and
// that no outcome followed is sent as a FAIL that says the job was interrupted,
// so that a write that may have reached a module always leaves a record.

#include "ProductionRecord.h"

#include <functional>
#include <sys/types.h>

class RecordQueue
{
public:
    using Send = std::function<bool(const ProductionRecord&, QString&)>;

    explicit RecordQueue(const QString& path) : path(path) {}

    // Appends the record (a job's outcome); false with why (a full disk, a
    // folder that cannot be made), the file then as it was.
    bool Append(const ProductionRecord& record, QString& error);
    // Appends the record marked as begun by this process.
    bool AppendBegun(const ProductionRecord& record, QString& error);
    // The records waiting, oldest first: outcomes, the interrupted jobs, and the
    // jobs still running (as begun). Lines that are not records are left out.
    QList<ProductionRecord> Waiting() const;
    // Sends the waiting records in order while send succeeds and keeps the rest;
    // returns how many were sent. A job still running is not sent. A record sent
    // but still in the file (the tool killed between the two) is sent again
    // later: its UUID keeps it single. Lines that are not records are moved to
    // JunkPath() and notice says so (once: they are gone from the queue then).
    int Drain(const Send& send, QString& error, QString* notice = nullptr);
    // Appends the record, then drains, under one lock: no other tool sharing the
    // file takes the record in between (to a database of its own). False with
    // why (appendError) when the record could not be appended; nothing is sent then.
    bool AppendAndDrain(const ProductionRecord& record, const Send& send, int& sent, QString& appendError,
                        QString& sendError, QString* notice = nullptr);
    QString Path() const { return path; }
    QString JunkPath() const { return path + QStringLiteral(".junk"); }

    // The reason an interrupted job's record carries.
    static QString InterruptedReason();

    // The write(2) the queue's files are written with, for tests that fill the disk.
    using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
    static void SetWriteFunctionForTests(WriteFunction write);

private:
    bool AppendLocked(const QByteArray& line, QString& error);
    int DrainLocked(const Send& send, QString& error, QString* notice);

    QString path;
};
