// The store with a bound on every call: what the store answers passes through,
// all of it from one thread of the store's own; a call the database does not
// answer is given up on at the bound (or when the caller gives up), the calls
// after it are refused at once until it ends, and the end does not wait for it.
#include "BoundedRecordStore.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace {

// What the wrapped store saw, shared so that it outlives the store.
struct Seen
{
    std::mutex mutex;
    std::set<Qt::HANDLE> threads; // every thread a call or the end ran in
    QSemaphore entered;           // one per call begun
    QSemaphore answer;            // one per call let through (held stores only)
    std::atomic<bool> destroyed = false;
    QList<ProductionRecord> stored;

    qsizetype StoredCount()
    {
        std::lock_guard lock(mutex);
        return stored.size();
    }
    void Saw()
    {
        std::lock_guard lock(mutex);
        threads.insert(QThread::currentThreadId());
    }
};

// Stores what it is given (the second time a UUID comes, as stored already);
// a held one waits for a permit at every call.
class WatchedStore : public RecordStore
{
public:
    WatchedStore(std::shared_ptr<Seen> seen, bool held) : seen(std::move(seen)), held(held) {}
    ~WatchedStore() override
    {
        seen->Saw();
        seen->destroyed = true;
    }
    bool Append(const ProductionRecord& record, QString& error) override
    {
        Enter();
        if (record.uuid.isEmpty()) {
            error = QStringLiteral("a record without a UUID");
            return false;
        }
        std::lock_guard lock(seen->mutex);
        added = std::none_of(seen->stored.cbegin(), seen->stored.cend(),
                             [&](const ProductionRecord& r) { return r.uuid == record.uuid; });
        if (added)
            seen->stored << record;
        return true;
    }
    std::optional<QList<ProductionRecord>> List(const RecordFilter& filter, QString& error) override
    {
        Enter();
        if (filter.limit < 0) {
            error = QStringLiteral("a limit below nothing");
            return std::nullopt;
        }
        std::lock_guard lock(seen->mutex);
        return seen->stored;
    }
    bool LastAppendAdded() const override { return added; }
    std::optional<qint64> ClaimStation(const QString&, int station, qint64 moduleId, QString& error) override
    {
        Enter();
        if (station == 0) {
            error = QStringLiteral("station 0 is no module's");
            return std::nullopt;
        }
        return moduleId + 1000;
    }

private:
    void Enter()
    {
        seen->Saw();
        seen->entered.release();
        if (held)
            seen->answer.acquire();
    }

    std::shared_ptr<Seen> seen;
    bool held;
    bool added = true;
};

ProductionRecord Sample(const QString& uuid)
{
    ProductionRecord r;
    r.uuid = uuid;
    r.job = QStringLiteral("write");
    return r;
}

constexpr int kNeverReached = 600000; // a bound no passing test waits out

} // namespace

class TestBoundedRecordStore : public QObject
{
    Q_OBJECT

private slots:
    // Every answer, and every failure's reason, is the wrapped store's; the calls
    // and the store's end run in one thread, not the caller's.
    void callsAnswerAsTheStoreDoes()
    {
        auto seen = std::make_shared<Seen>();
        {
            BoundedRecordStore store(std::make_unique<WatchedStore>(seen, false), kNeverReached);
            QString error;
            QVERIFY2(store.Append(Sample(QStringLiteral("a")), error), qPrintable(error));
            QVERIFY(store.LastAppendAdded());
            QVERIFY2(store.Append(Sample(QStringLiteral("a")), error), qPrintable(error));
            QVERIFY(!store.LastAppendAdded()); // its UUID was there already
            QVERIFY(!store.Append(Sample(QString()), error));
            QCOMPARE(error, QStringLiteral("a record without a UUID"));
            QVERIFY(!store.LastAppendAdded()); // a failed Append leaves what the last stored one said

            const std::optional<QList<ProductionRecord>> listed = store.List({}, error);
            QVERIFY(listed);
            QCOMPARE(listed->size(), 1);
            RecordFilter below;
            below.limit = -1;
            QVERIFY(!store.List(below, error));
            QCOMPARE(error, QStringLiteral("a limit below nothing"));

            QCOMPARE(store.ClaimStation(QStringLiteral("B"), 7, 5, error), std::optional<qint64>(1005));
            QVERIFY(!store.ClaimStation(QStringLiteral("B"), 0, 5, error));
            QCOMPARE(error, QStringLiteral("station 0 is no module's"));
        }
        QVERIFY(seen->destroyed); // the end waited for a store that answers to close
        QCOMPARE(seen->threads.size(), std::size_t(1));
        QVERIFY(*seen->threads.begin() != QThread::currentThreadId());
    }

    // A call the database does not answer ends at the bound; until it ends, the
    // calls after it are refused without reaching the database; then they pass.
    void aCallNotAnsweredIsGivenUpOnAtTheBound()
    {
        auto seen = std::make_shared<Seen>();
        BoundedRecordStore store(std::make_unique<WatchedStore>(seen, true), 20);
        QString error;
        QVERIFY(!store.Append(Sample(QStringLiteral("held")), error));
        QVERIFY2(error.contains(u"did not answer within"), qPrintable(error));
        QVERIFY(seen->entered.tryAcquire(1, 0));

        QVERIFY(!store.List({}, error));
        QVERIFY2(error.contains(u"earlier call still waits"), qPrintable(error));
        QVERIFY(!store.ClaimStation(QStringLiteral("B"), 7, 5, error));
        QCOMPARE(seen->entered.available(), 0); // neither reached the database

        // The database answers the call given up on, and every call after it (a
        // loaded machine may let one of them outlast the short bound too).
        seen->answer.release(1000);
        QTRY_COMPARE(seen->StoredCount(), 1);
        QTRY_VERIFY2(store.ClaimStation(QStringLiteral("B"), 7, 5, error).has_value(), qPrintable(error));
    }

    // The caller giving up (a stop signal) ends the wait at once, before the
    // bound; given up before the call, the database is not tried.
    void aCallerThatGivesUpEndsTheWait()
    {
        auto seen = std::make_shared<Seen>();
        BoundedRecordStore store(std::make_unique<WatchedStore>(seen, true), kNeverReached);
        std::atomic<bool> stop = false;
        store.SetGiveUp([&] { return stop.load(); });
        std::thread stopper([&] {
            seen->entered.acquire(); // the call is in the database
            stop = true;
        });
        QString error;
        QVERIFY(!store.Append(Sample(QStringLiteral("held")), error));
        stopper.join();
        QVERIFY2(error.contains(u"stopped"), qPrintable(error));

        seen->answer.release();
        QTRY_COMPARE(seen->StoredCount(), 1);
        QTRY_VERIFY(!store.List({}, error) && error.contains(u"not tried"));
        QCOMPARE(seen->entered.available(), 0);
    }

    // The end does not wait for a call the database holds: the store is closed,
    // in its own thread, once that call ends.
    void theEndDoesNotWaitForAHeldCall()
    {
        auto seen = std::make_shared<Seen>();
        {
            BoundedRecordStore store(std::make_unique<WatchedStore>(seen, true), 20);
            QString error;
            QVERIFY(!store.Append(Sample(QStringLiteral("held")), error));
        }
        QVERIFY(!seen->destroyed);
        seen->answer.release();
        QTRY_VERIFY(seen->destroyed.load());
        std::lock_guard lock(seen->mutex);
        QCOMPARE(seen->stored.size(), 1);
        QCOMPARE(seen->threads.size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestBoundedRecordStore)
#include "tst_bounded_record_store.moc"
