#include "WindowRecords.h"

#include "FailingRecordStore.h"
#include "RecordsSettings.h"
#include "SettingsStore.h"
#include "SqlStoreLoader.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <vector>

struct WindowRecords::Shared
{
    QMutex mutex;
    QObject* receiver = nullptr; // null once the WindowRecords is gone
    std::atomic<bool> opened = false;
    std::atomic<bool> closing = false;
    std::atomic<bool> databaseBarred = false; // the end's wait has no room for another call: queue only
};

// Lives in the worker's thread: the keeper and its store are made and used only there.
class WindowRecords::Worker : public QObject
{
public:
    Worker(Places p, std::shared_ptr<Shared> s) : places(std::move(p)), shared(std::move(s)) {}

    RecordKeeper& Keeper()
    {
        // A bad entry is read again on every use, so that mending it needs no restart.
        if (keeper && !entryRefused)
            return *keeper;
        QString why;
        const std::optional<RecordsTarget> target = places.target(why);
        entryRefused = !target;
        if (!target) {
            // The records wait in the queue until the entry is mended.
            keeper = std::make_unique<RecordKeeper>(std::make_unique<FailingRecordStore>(why), places.queueFile,
                                                    WindowRecords::tr("（设置中的记录数据库有误）"));
        } else {
            std::unique_ptr<RecordStore> store = places.store(*target, why);
            if (store)
                store = std::make_unique<BoundedRecordStore>(std::move(store), places.databaseBoundMs);
            else
                store = std::make_unique<FailingRecordStore>(why);
            keeper = std::make_unique<RecordKeeper>(std::move(store), places.queueFile, target->Shown());
        }
        shared->opened = true;
        return *keeper;
    }

    Kept Keep(const ProductionRecord& record)
    {
        RecordKeeper& k = Keeper();
        const KeepOutcome outcome = k.Keep(record, [this] { return !shared->databaseBarred; });
        return {outcome, k.Shown()};
    }

    Listed List(const RecordFilter& filter)
    {
        Listed listed;
        RecordKeeper& k = Keeper();
        listed.shown = k.Shown();
        if (shared->databaseBarred)
            listed.why = WindowRecords::tr("窗口正在关闭");
        else
            listed.records = k.Store().List(filter, listed.why);
        return listed;
    }

    // Closes the store, here: Qt Sql's connections belong to their thread.
    void Close() { keeper.reset(); }

private:
    Places places;
    std::shared_ptr<Shared> shared;
    std::unique_ptr<RecordKeeper> keeper;
    bool entryRefused = false; // the keeper queues only: the settings' entry was refused
};

static_assert(kDatabaseCallBoundMs < WindowRecords::kExitWaitMs, "a database call fits in the exit's wait");

namespace {

// Workers still busy when their WindowRecords ended: left running (a thread
// cannot be ended inside a database call), reachable from here until they end.
std::vector<QThread*>& LeftWorkers()
{
    static auto* left = new std::vector<QThread*>;
    return *left;
}

QMutex& LeftWorkersMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

WindowRecords::WindowRecords()
    : WindowRecords(Places{[](QString& why) -> std::optional<RecordsTarget> {
                               // A settings file that does not read as settings is told, not taken for the defaults.
                               if (const std::optional<QString> problem = SettingsProblem()) {
                                   why = *problem;
                                   return std::nullopt;
                               }
                               return RecordsTargetOfSettings(*OpenSettingsStore(), why);
                           },
                           DefaultQueueFile(), LoadSqlRecordStore})
{}

std::optional<QString> WindowRecords::SettingsProblem() { return SettingsFileProblem(OpenSettingsStore()->fileName()); }

WindowRecords::WindowRecords(Places p) : places(std::move(p)), shared(std::make_shared<Shared>())
{
    shared->receiver = &receiver;
}

WindowRecords::~WindowRecords()
{
    {
        QMutexLocker lock(&shared->mutex);
        shared->receiver = nullptr; // no outcome comes back any more
    }
    shared->closing = true;
    if (!thread)
        return;
    // The worker ends after the jobs it was given; its store closes in its own thread.
    Post([](Worker& w) {
        w.Close();
        QThread::currentThread()->quit();
    });
    // A call begun while the database may still be tried ends, at its bound,
    // within the exit's wait.
    const int mayTryMs = std::max(0, exitWaitMs - places.databaseBoundMs);
    if (!thread->wait(QDeadlineTimer(mayTryMs))) {
        // The database is slow: what is left goes to the queue file only.
        shared->databaseBarred = true;
        if (!thread->wait(QDeadlineTimer(exitWaitMs - mayTryMs))) {
            // A database call that does not return: the records handed over are
            // in the queue file; the thread is left to end by itself.
            QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
            QMutexLocker lock(&LeftWorkersMutex());
            LeftWorkers().push_back(thread);
            return;
        }
    }
    delete worker;
    delete thread;
}

bool WindowRecords::JoinLeftWorkers(int ms)
{
    const QDeadlineTimer deadline(ms);
    QMutexLocker lock(&LeftWorkersMutex());
    std::vector<QThread*>& left = LeftWorkers();
    while (!left.empty()) {
        if (!left.back()->wait(deadline))
            return false;
        // Its worker was deleted as the thread ended.
        delete left.back();
        left.pop_back();
    }
    return true;
}

void WindowRecords::Post(std::function<void(Worker&)> job)
{
    if (!thread) {
        thread = new QThread;
        thread->setObjectName(QStringLiteral("records"));
        worker = new Worker(places, shared);
        worker->moveToThread(thread);
        thread->start();
    }
    Worker* w = worker;
    QMetaObject::invokeMethod(
        worker, [w, job = std::move(job)] { job(*w); }, Qt::QueuedConnection);
}

void WindowRecords::RunAndWait(const std::function<void(Worker&)>& job)
{
    // Shared: the worker may still be inside release() when acquire() returns here.
    auto done = std::make_shared<QSemaphore>();
    Post([&job, done](Worker& w) {
        job(w);
        done->release();
    });
    done->acquire();
}

void WindowRecords::Deliver(const std::shared_ptr<Shared>& shared, QPointer<QObject> context,
                            std::function<void()> call)
{
    QMutexLocker lock(&shared->mutex);
    if (!shared->receiver)
        return;
    QMetaObject::invokeMethod(
        shared->receiver,
        [context, call = std::move(call)] {
            if (context)
                call();
        },
        Qt::QueuedConnection);
}

void WindowRecords::KeepLater(const ProductionRecord& record, QObject* context, std::function<void(const Kept&)> done)
{
    Post([s = shared, record, context = QPointer<QObject>(context), done = std::move(done)](Worker& w) {
        const Kept kept = w.Keep(record);
        if (done)
            Deliver(s, context, [done, kept] { done(kept); });
    });
}

void WindowRecords::ListLater(const RecordFilter& filter, QObject* context, std::function<void(const Listed&)> done)
{
    Post([s = shared, filter, context = QPointer<QObject>(context), done = std::move(done)](Worker& w) {
        const Listed listed = w.List(filter);
        if (done)
            Deliver(s, context, [done, listed] { done(listed); });
    });
}

KeepOutcome WindowRecords::Keep(const ProductionRecord& record)
{
    KeepOutcome outcome;
    RunAndWait([&](Worker& w) { outcome = w.Keep(record).outcome; });
    return outcome;
}

std::optional<QList<ProductionRecord>> WindowRecords::List(const RecordFilter& filter, QString& why)
{
    Listed listed;
    RunAndWait([&](Worker& w) { listed = w.List(filter); });
    why = listed.why;
    return listed.records;
}

QString WindowRecords::Shown()
{
    QString shown;
    RunAndWait([&](Worker& w) { shown = w.Keeper().Shown(); });
    return shown;
}

void WindowRecords::Settle()
{
    if (!thread)
        return;
    RunAndWait([](Worker&) {});
    QCoreApplication::sendPostedEvents(&receiver);
}

bool WindowRecords::Opened() const { return shared->opened; }

QString WindowRecords::ToolName() { return QStringLiteral("zrv7716 " ZRV7716_VERSION); }

ProductionRecord WindowRecords::NewWindowRecord(const QString& job) { return NewRecord(job, ToolName()); }

QString WindowRecords::OutcomeText(const KeepOutcome& outcome, const QString& shown, const QString& queueFile)
{
    const QString sent =
        outcome.sentFromQueue > 0 ? tr("（另有 %n 条排队的记录已送出）", "", outcome.sentFromQueue) : QString();
    if (outcome.stored)
        return tr("记录已存入 %1%2。").arg(shown, sent);
    if (outcome.queued)
        return tr("记录未存入 %1：%2；它在 %3 中排队，随下一条记录送出。").arg(shown, outcome.why, queueFile);
    return tr("记录未存入 %1，也未能排队：%2。").arg(shown, outcome.why);
}

QString WindowRecords::OutcomeText(const KeepOutcome& outcome)
{
    return OutcomeText(outcome, Shown(), places.queueFile);
}
