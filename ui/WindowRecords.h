#pragma once
// The window's records: where they go is the settings' [Records] url (the same
// entry the command line reads), else the SQLite file in the data folder. A
// database that does not answer (a PostgreSQL server on the network, a slow
// disk) must not hold the window: the records are kept and listed by one worker
// thread, made on the first record or listing, and their outcomes come back to
// the window's thread as queued calls, in the order the jobs were given. The
// keeper and its SQL store (records/SqlStoreLoader.h) are made in that thread
// and used only there, as Qt Sql's connections are per thread; a window that
// keeps no record maps no Qt Sql. A bad entry or a store that cannot be loaded
// leaves the records in the local queue, with why; the window goes on, and a
// mended entry is taken on the next record.
//
// A record handed over is written to the queue file before the database is
// tried, so that it outlasts a window closed while the database is slow: at
// the end the worker finishes the jobs it was given, and the window waits for
// it at most ExitWaitMs(); what it has not sent by then stays in the queue
// file, sent with the next record. Each database call is bounded
// (BoundedRecordStore.h), and no call is begun once what is left of the exit's
// wait is shorter than that bound: a server that stops answering holds the
// worker seconds, never past the exit's wait, so the records handed over behind
// the call it holds still reach the queue file before the window is gone.

#include "BoundedRecordStore.h"
#include "RecordKeeper.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QThread;

class WindowRecords
{
    Q_DECLARE_TR_FUNCTIONS(WindowRecords)
public:
    // What the keeper is made of, for tests: the settings' url, the queue file
    // and the store for a target (null with why). They are called in the
    // worker's thread.
    struct Places
    {
        std::function<std::optional<RecordsTarget>(QString& why)> target;
        QString queueFile;
        std::function<std::unique_ptr<RecordStore>(const RecordsTarget&, QString& why)> store;
        int databaseBoundMs = kDatabaseCallBoundMs; // the longest one call to the store is waited for
    };
    // A record's outcome and where the records go (without a password).
    struct Kept
    {
        KeepOutcome outcome;
        QString shown;
    };
    // A listing: the records, or none with why; and where they came from.
    struct Listed
    {
        std::optional<QList<ProductionRecord>> records;
        QString why;
        QString shown;
    };

    // The window's settings, the data folder's queue, the loaded SQL store.
    WindowRecords();
    explicit WindowRecords(Places places);
    // Lets the worker finish what it was given, waiting at most ExitWait().
    ~WindowRecords();
    WindowRecords(const WindowRecords&) = delete;
    WindowRecords& operator=(const WindowRecords&) = delete;

    // Queues the record behind the jobs given before and returns at once; done
    // is called on the window's thread with the outcome, unless context is gone
    // by then. The record is kept whatever becomes of context.
    void KeepLater(const ProductionRecord& record, QObject* context, std::function<void(const Kept&)> done);
    // Lists the records the filter lets through, the same way.
    void ListLater(const RecordFilter& filter, QObject* context, std::function<void(const Listed&)> done);

    // The same, waiting for the outcome (the command-line-like callers: tests,
    // the screenshots' seed). Never from a window's button.
    KeepOutcome Keep(const ProductionRecord& record);
    std::optional<QList<ProductionRecord>> List(const RecordFilter& filter, QString& why);
    // Where the records go, without a password; opens the keeper.
    QString Shown();

    // Waits until the worker has done every job given so far, then delivers
    // their outcomes (for tests: "let the records' jobs run").
    void Settle();

    bool Opened() const;
    QString QueueFile() const { return places.queueFile; }
    int ExitWaitMs() const { return exitWaitMs; }
    // For tests: how long the end waits for the worker (kExitWaitMs unless set).
    void SetExitWaitMs(int ms) { exitWaitMs = ms; }
    static constexpr int kExitWaitMs = 10000;
    // For tests: waits for workers that the end of a WindowRecords left still
    // busy; true when none is left.
    static bool JoinLeftWorkers(int ms);

    // Why the window's settings file cannot be read as settings; none when it
    // can (or is not there). While it cannot, the records wait in the queue.
    static std::optional<QString> SettingsProblem();

    // "zrv7716 1.0": the tool a window's record names.
    static QString ToolName();
    // A record of a job the window does now.
    static ProductionRecord NewWindowRecord(const QString& job);
    // What became of a record, in the window's language.
    static QString OutcomeText(const KeepOutcome& outcome, const QString& shown, const QString& queueFile);
    static QString OutcomeText(const Kept& kept, const QString& queueFile)
    {
        return OutcomeText(kept.outcome, kept.shown, queueFile);
    }
    // The same for this keeper's outcome.
    QString OutcomeText(const KeepOutcome& outcome);

    struct Shared; // what the window's thread and the worker both see
private:
    class Worker;
    // Queues a job for the worker (making it on first use).
    void Post(std::function<void(Worker&)> job);
    // Runs a job on the worker and waits for it.
    void RunAndWait(const std::function<void(Worker&)>& job);
    // Calls back on the window's thread, unless this or context is gone.
    static void Deliver(const std::shared_ptr<Shared>& shared, QPointer<QObject> context, std::function<void()> call);

    Places places;
    std::shared_ptr<Shared> shared;
    QObject receiver; // the window thread's end of the outcomes
    QThread* thread = nullptr;
    Worker* worker = nullptr;
    int exitWaitMs = kExitWaitMs;
};
