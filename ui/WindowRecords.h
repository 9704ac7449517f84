#pragma once
// The window's records: where they go is the settings' [Records] url (the same
// entry the command line reads), else the SQLite file in the data folder. The
// keeper is made on the first record or listing, not at the window's start, and
// its SQL store is loaded then (records/SqlStoreLoader.h), so that a window
// that keeps no record maps no Qt Sql. A bad entry or a store that cannot be
// loaded leaves the records in the local queue, with why; the window goes on,
// and a mended entry is taken on the next record.

#include "RecordKeeper.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

class WindowRecords
{
    Q_DECLARE_TR_FUNCTIONS(WindowRecords)
public:
    // What the keeper is made of, for tests: the settings' url, the queue file
    // and the store for a target (null with why).
    struct Places
    {
        std::function<std::optional<RecordsTarget>(QString& why)> target;
        QString queueFile;
        std::function<std::unique_ptr<RecordStore>(const RecordsTarget&, QString& why)> store;
    };
    // The window's settings, the data folder's queue, the loaded SQL store.
    WindowRecords();
    explicit WindowRecords(Places places);
    ~WindowRecords();
    WindowRecords(const WindowRecords&) = delete;
    WindowRecords& operator=(const WindowRecords&) = delete;

    // Sends what waits in the queue, then stores the record or queues it.
    KeepOutcome Keep(const ProductionRecord& record);
    // The records the filter lets through; none with why.
    std::optional<QList<ProductionRecord>> List(const RecordFilter& filter, QString& why);

    bool Opened() const { return keeper != nullptr; }
    // Where the records go, without a password; opens the keeper.
    QString Shown();
    QString QueueFile() const { return places.queueFile; }

    // "zrv7716 1.0": the tool a window's record names.
    static QString ToolName();
    // A record of a job the window does now.
    static ProductionRecord NewWindowRecord(const QString& job);
    // What became of a record, in the window's language.
    static QString OutcomeText(const KeepOutcome& outcome, const QString& shown, const QString& queueFile);
    // The same for this keeper's outcome.
    QString OutcomeText(const KeepOutcome& outcome);

private:
    RecordKeeper& Keeper();

    Places places;
    std::unique_ptr<RecordKeeper> keeper;
    bool entryRefused = false; // the keeper queues only: the settings' entry was refused
};
