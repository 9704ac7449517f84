/*
 * Hands each store call to one detached worker thread and waits for it with a deadline. Append,
 * List and ClaimStation wrap their work in a lambda and pass it to Run, which places it in the
 * shared Line. Serve takes it from there, runs it on the wrapped store and counts it as ended.
 * Both sides hold the Line by shared_ptr, so a call that outlives its caller, or even this object,
 * still has valid state to finish in.
 */
#include "BoundedRecordStore.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// The mutex guards every field but store, which the worker uses unlocked while a call runs. The
// one condition variable serves both directions, so every wait needs its own predicate.
struct BoundedRecordStore::Line
{
    std::mutex mutex;
    std::condition_variable changed;
    std::unique_ptr<RecordStore> store;     // touched by the store's thread only, once it runs
    std::function<void(RecordStore&)> call; // given and not yet taken by the thread
    bool running = false;                   // a call is given and has not ended
    quint64 ended = 0;                      // how many calls have ended
    bool closing = false;
    bool finished = false; // the thread has closed the store and ended
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kGiveUpLook{50};

// The store's thread: runs the calls one at a time, then closes the store here.
void Serve(const std::shared_ptr<BoundedRecordStore::Line>& line)
{
    std::unique_lock lock(line->mutex);
    for (;;) {
        line->changed.wait(lock, [&] { return bool(line->call) || line->closing; });
        if (!line->call)
            break;
        // A moved-from std::function has no specified content, so it is emptied explicitly;
        // otherwise the wait above could wake for the same call again.
        const std::function<void(RecordStore&)> call = std::move(line->call);
        line->call = nullptr;
        // The lock is released for the call itself, so that a caller can time out, be refused or
        // close while the database is still busy.
        lock.unlock();
        call(*line->store);
        lock.lock();
        line->running = false;
        ++line->ended;
        line->changed.notify_all();
    }
    // The store is destroyed outside the lock because closing may block too, and the destructor's
    // timed wait must retake the mutex before it can return.
    std::unique_ptr<RecordStore> store = std::move(line->store);
    lock.unlock();
    store.reset();
    lock.lock();
    line->finished = true;
    line->changed.notify_all();
}

// Three significant digits without trailing zeros: 7000 gives "7", 1500 gives "1.5".
QString SecondsText(int ms) { return QString::number(ms / 1000.0, 'g', 3); }

} // namespace

BoundedRecordStore::BoundedRecordStore(std::unique_ptr<RecordStore> store, int boundMs)
    : line(std::make_shared<Line>()), boundMs(boundMs)
{
    line->store = std::move(store);
    std::thread([l = line] { Serve(l); }).detach();
}

BoundedRecordStore::~BoundedRecordStore()
{
    std::unique_lock lock(line->mutex);
    line->closing = true;
    line->changed.notify_all();
    // A store that answers closes at once; one still held by a call given up on
    // is left to its thread, which closes it when the call ends.
    if (!line->running)
        line->changed.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return line->finished; });
}

void BoundedRecordStore::SetGiveUp(std::function<bool()> g) { giveUp = std::move(g); }

// The mutex is held whenever giveUp is asked, so that callback must not call back into this store.
bool BoundedRecordStore::Run(const std::function<void(RecordStore&)>& call, QString& error)
{
    std::unique_lock lock(line->mutex);
    // After a wait was given up, running stays true until Serve sees that call end, which is what
    // refuses the calls in between.
    if (line->running) {
        error = QStringLiteral("the database has not answered for %1 s or more (an earlier call still waits on it)")
                    .arg(SecondsText(boundMs));
        return false;
    }
    if (giveUp && giveUp()) {
        error = QStringLiteral("the database was not tried (the job is stopping)");
        return false;
    }
    line->call = call;
    line->running = true;
    // Only one call can be outstanding, so this one has ended once the count goes up by one: with
    // 4 ended so far, it waits for 5.
    const quint64 mine = line->ended + 1;
    line->changed.notify_all();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    const auto ended = [&] { return line->ended >= mine; };
    while (!ended()) {
        if (giveUp) {
            // With a callback the wait is cut into slices of at most 50 ms, so a stop is noticed
            // soon; the last slice is shortened to the deadline.
            line->changed.wait_until(lock, std::min(deadline, Clock::now() + kGiveUpLook), ended);
            if (!ended() && giveUp()) {
                error = QStringLiteral("the database had not answered when the job was stopped");
                return false;
            }
        } else {
            line->changed.wait_until(lock, deadline, ended);
        }
        // Completion is checked before the clock, so a call that ends right at the deadline still
        // counts as answered.
        if (!ended() && Clock::now() >= deadline) {
            error = QStringLiteral("the database did not answer within %1 s").arg(SecondsText(boundMs));
            return false;
        }
    }
    return true;
}

bool BoundedRecordStore::Append(const ProductionRecord& record, QString& error)
{
    struct Result
    {
        bool stored = false;
        bool added = true;
        QString error;
    };
    // Result is shared and the record copied into the lambda, since the call may run on after this
    // function has returned. A record given up on here may therefore still be stored later.
    auto result = std::make_shared<Result>();
    if (!Run(
            [result, record](RecordStore& s) {
                result->stored = s.Append(record, result->error);
                // Read in the same call as the Append, on the worker, so no other call can come
                // between them.
                result->added = s.LastAppendAdded();
            },
            error))
        return false;
    if (!result->stored) {
        error = result->error;
        return false;
    }
    // Changed only by a successful Append; after a failure the previous answer stays.
    lastAdded = result->added;
    return true;
}

bool BoundedRecordStore::LastAppendAdded() const { return lastAdded; }

std::optional<QList<ProductionRecord>> BoundedRecordStore::List(const RecordFilter& filter, QString& error)
{
    struct Result
    {
        std::optional<QList<ProductionRecord>> records;
        QString error;
    };
    auto result = std::make_shared<Result>();
    if (!Run([result, filter](RecordStore& s) { result->records = s.List(filter, result->error); }, error))
        return std::nullopt;
    if (!result->records)
        error = result->error;
    return result->records;
}

std::optional<qint64> BoundedRecordStore::ClaimStation(const QString& batch, int station, qint64 moduleId,
                                                       QString& error)
{
    struct Result
    {
        std::optional<qint64> holder;
        QString error;
    };
    auto result = std::make_shared<Result>();
    if (!Run([result, batch, station,
              moduleId](RecordStore& s) { result->holder = s.ClaimStation(batch, station, moduleId, result->error); },
             error))
        return std::nullopt;
    if (!result->holder)
        error = result->error;
    return result->holder;
}
