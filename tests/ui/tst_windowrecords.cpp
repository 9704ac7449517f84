// The window's records keeper: the settings' [Records] url gives the target the
// command line would use (a bad one a clear sentence, never its password); the
// keeper and its SQL module are made on the first record, not before; a
// database that cannot be opened leaves the record in the queue, with why.
#include "HeldRecordStore.h"
#include "RecordsSettings.h"
#include "SettingsStore.h"
#include "SqlStoreLoader.h"
#include "WindowRecords.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <thread>

namespace {

ProductionRecord Sample(qint64 id)
{
    ProductionRecord r = WindowRecords::NewWindowRecord(QStringLiteral("restore"));
    r.moduleId = id;
    r.station = 3;
    r.line = QStringLiteral("9600 8N1");
    r.passed = true;
    r.timeUtc = QDateTime::fromMSecsSinceEpoch(r.timeUtc.toMSecsSinceEpoch(), Qt::UTC);
    return r;
}

// A settings file holding the given [Records] lines.
std::unique_ptr<QSettings> SettingsWith(const QTemporaryDir& dir, const QByteArray& lines)
{
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    f.write(lines);
    f.close();
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// The program's own settings (this test's), as the window reads its own.
void StoreRecordsUrl(const QString& url)
{
    std::unique_ptr<QSettings> store = OpenSettingsStore();
    store->setValue(QLatin1String(kRecordsUrlKey), url);
    store->sync();
}

} // namespace

class WindowRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { StoreRecordsUrl(QString()); }

    void settingsEntryGivesTarget_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("shown");     // the target shown, or a part of the message
        QTest::addColumn<QString>("neverSaid"); // text neither the message nor the target shows

        // clang-format off
        QTest::newRow("no entry") << QByteArray("[Config]\nLanguage=en\n") << true << "QSQLITE"
                                  << DefaultRecordsFile() << "";
        QTest::newRow("empty url") << QByteArray("[Records]\nurl=\n") << true << "QSQLITE"
                                   << DefaultRecordsFile() << "";
        QTest::newRow("sqlite file") << QByteArray("[Records]\nurl=sqlite:///srv/bench/records.sqlite\n") << true
                                     << "QSQLITE" << "/srv/bench/records.sqlite" << "";
        QTest::newRow("postgresql with password")
            << QByteArray("[Records]\nurl=postgresql://bench:s3cret@db.example:5433/records\n") << true << "QPSQL"
            << "postgresql://bench@db.example:5433/records" << "s3cret";
        QTest::newRow("postgresql socket") << QByteArray("[Records]\nurl=postgres:///records?host=/run/pg\n") << true
                                           << "QPSQL" << "postgresql:///records?host=/run/pg" << "";
        QTest::newRow("comma in the url") << QByteArray("[Records]\nurl=postgresql://bench:a,b@db/records\n") << true
                                          << "QPSQL" << "postgresql://bench@db/records" << "a,b";
        QTest::newRow("unknown scheme") << QByteArray("[Records]\nurl=mysql://db/records\n") << false << ""
                                        << "The [Records] url of the settings" << "";
        QTest::newRow("no database") << QByteArray("[Records]\nurl=postgresql://bench:pw9@db/\n") << false << ""
                                     << "one database" << "pw9";
        QTest::newRow("unknown option") << QByteArray("[Records]\nurl=postgresql://u:pw7@db/r?sslmode=x\n") << false
                                        << "" << "sslmode" << "pw7";
        QTest::newRow("relative sqlite") << QByteArray("[Records]\nurl=sqlite:records.sqlite\n") << false << ""
                                         << "absolute file" << "";
        // clang-format on
    }
    void settingsEntryGivesTarget()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, valid);
        QFETCH(QString, driver);
        QFETCH(QString, shown);
        QFETCH(QString, neverSaid);
        QTemporaryDir dir;
        const std::unique_ptr<QSettings> settings = SettingsWith(dir, lines);
        QVERIFY(settings);
        QString error;
        const std::optional<RecordsTarget> target = RecordsTargetOfSettings(*settings, error);
        QCOMPARE(target.has_value(), valid);
        if (valid) {
            QCOMPARE(target->driver, driver);
            QCOMPARE(target->Shown(), shown);
        } else {
            QVERIFY2(error.contains(shown), qPrintable(error));
            QVERIFY2(error.startsWith(u"The [Records] url of the settings: "), qPrintable(error));
        }
        if (!neverSaid.isEmpty()) {
            QVERIFY(!error.contains(neverSaid));
            QVERIFY(!target || !target->Shown().contains(neverSaid));
        }
    }

    // Nothing is read, loaded or opened until the first record, and only once.
    void opensOnFirstRecordOnly()
    {
        QTemporaryDir dir;
        int targetsRead = 0, storesMade = 0;
        WindowRecords records({[&](QString&) {
                                   ++targetsRead;
                                   QString error;
                                   return ParseRecordsUrl(
                                       QStringLiteral("sqlite://") + dir.filePath(QStringLiteral("r.sqlite")), error);
                               },
                               dir.filePath(QStringLiteral("queue.jsonl")),
                               [&](const RecordsTarget& t, QString& why) {
                                   ++storesMade;
                                   return LoadSqlRecordStore(t, why);
                               }});
        QVERIFY(!records.Opened());
        QCOMPARE(targetsRead, 0);
        QCOMPARE(storesMade, 0);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("r.sqlite"))));

        const KeepOutcome first = records.Keep(Sample(14975));
        QVERIFY2(first.stored, qPrintable(first.why));
        QVERIFY(records.Opened());
        const KeepOutcome second = records.Keep(Sample(14976));
        QVERIFY2(second.stored, qPrintable(second.why));
        QCOMPARE(targetsRead, 1);
        QCOMPARE(storesMade, 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("queue.jsonl"))));
    }

    // A settings file that does not read as settings is told with the record, not
    // taken for the defaults: the record waits in the queue.
    void unreadableSettingsAreToldNotTakenForTheDefaults()
    {
        const QString settingsFile = OpenSettingsStore()->fileName();
        {
            QFile f(settingsFile);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[Records\nurl=sqlite:///srv/bench.sqlite\n");
        }
        KeepOutcome outcome;
        {
            WindowRecords records;
            outcome = records.Keep(Sample(3));
        }
        QFile::remove(DefaultQueueFile());
        QFile::remove(settingsFile);
        QVERIFY(!outcome.stored && outcome.queued);
        QVERIFY2(outcome.why.contains(u"lacks its") && outcome.why.contains(settingsFile), qPrintable(outcome.why));
    }

    // The window's own settings and the SQL module beside the program, as the window runs.
    void storesThroughTheSettingsAndTheModule()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
        StoreRecordsUrl(QStringLiteral("sqlite://") + file);
        WindowRecords records;
        const ProductionRecord older = Sample(14975);
        ProductionRecord newer = Sample(14975);
        newer.timeUtc = older.timeUtc.addSecs(60);
        QVERIFY(records.Keep(older).stored);
        const KeepOutcome outcome = records.Keep(newer);
        QVERIFY2(outcome.stored, qPrintable(outcome.why));
        QCOMPARE(records.Shown(), file);
        QVERIFY(records.OutcomeText(outcome).contains(file));

        RecordFilter filter;
        filter.moduleId = 14975;
        filter.newestFirst = true;
        QString why;
        const std::optional<QList<ProductionRecord>> listed = records.List(filter, why);
        QVERIFY2(listed, qPrintable(why));
        QCOMPARE(*listed, (QList<ProductionRecord>{newer, older}));
        QCOMPARE(listed->first().tool, QStringLiteral("zrv7716 " ZRV7716_VERSION));
    }

    // A database that cannot be opened, a bad entry, a missing module: the record
    // waits in the queue, the outcome says why, and nothing says a password.
    void unreachableDatabaseQueuesWithWhy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loadModule");
        QTest::addColumn<QString>("whyPart");

        // clang-format off
        QTest::newRow("folder cannot be made") << "sqlite:///proc/zrv7716-no/records.sqlite" << true << "cannot make the folder";
        QTest::newRow("not a database") << "sqlite:///proc/self/status" << true << "";
        QTest::newRow("bad entry") << "mysql://root:hunter2@db/records" << true << "The [Records] url of the settings";
        QTest::newRow("no server") << "postgresql://bench:hunter2@127.0.0.1:1/records" << true << "";
        QTest::newRow("module missing") << "sqlite:///tmp/never.sqlite" << false << "not installed";
        // clang-format on
    }
    void unreachableDatabaseQueuesWithWhy()
    {
        QFETCH(QString, url);
        QFETCH(bool, loadModule);
        QFETCH(QString, whyPart);
        QTemporaryDir dir;
        const QString queueFile = dir.filePath(QStringLiteral("queue.jsonl"));
        WindowRecords records({[&](QString& why) {
                                   QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
                                   settings.setValue(QLatin1String(kRecordsUrlKey), url);
                                   return RecordsTargetOfSettings(settings, why);
                               },
                               queueFile,
                               [&](const RecordsTarget& t, QString& why) -> std::unique_ptr<RecordStore> {
                                   if (loadModule)
                                       return LoadSqlRecordStore(t, why);
                                   why = QStringLiteral("the records module libzrv7716-records-sql.so is not "
                                                        "installed (looked in /nowhere)");
                                   return nullptr;
                               }});
        const ProductionRecord record = Sample(14975);
        const KeepOutcome outcome = records.Keep(record);
        QVERIFY(!outcome.stored);
        QVERIFY(outcome.queued);
        QVERIFY(!outcome.why.isEmpty());
        QVERIFY2(outcome.why.contains(whyPart), qPrintable(outcome.why));
        const QString text = records.OutcomeText(outcome);
        QVERIFY2(text.contains(queueFile), qPrintable(text));
        QVERIFY(!text.contains(u"hunter2"));
        QVERIFY(!records.Shown().contains(u"hunter2"));
        QCOMPARE(RecordQueue(queueFile).Waiting(), QList<ProductionRecord>{record});

        QString why;
        QVERIFY(!records.List({}, why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!why.contains(u"hunter2"));
    }

    // A bad entry mended while the window runs is taken on the next record, which
    // sends the queued one first.
    void mendedEntryIsTakenWithoutRestart()
    {
        QTemporaryDir dir;
        const QString queueFile = dir.filePath(QStringLiteral("queue.jsonl"));
        StoreRecordsUrl(QStringLiteral("mysql://db/records"));
        WindowRecords records({[](QString& why) { return RecordsTargetOfSettings(*OpenSettingsStore(), why); },
                               queueFile, LoadSqlRecordStore});
        const ProductionRecord first = Sample(1);
        QVERIFY(records.Keep(first).queued);
        StoreRecordsUrl(QStringLiteral("sqlite://") + dir.filePath(QStringLiteral("r.sqlite")));
        const KeepOutcome outcome = records.Keep(Sample(2));
        QVERIFY2(outcome.stored, qPrintable(outcome.why));
        QCOMPARE(outcome.sentFromQueue, 1);
        QCOMPARE(records.Shown(), dir.filePath(QStringLiteral("r.sqlite")));
        QString why;
        QCOMPARE(records.List({}, why)->size(), 2);
    }

    // The queue a down database left is sent with the next record once it is back.
    void queueSentWhenTheDatabaseIsBack()
    {
        QTemporaryDir dir;
        const QString queueFile = dir.filePath(QStringLiteral("queue.jsonl"));
        const ProductionRecord waiting = Sample(1);
        QString error;
        QVERIFY(RecordQueue(queueFile).Append(waiting, error));
        StoreRecordsUrl(QStringLiteral("sqlite://") + dir.filePath(QStringLiteral("r.sqlite")));
        WindowRecords records({[](QString& why) { return RecordsTargetOfSettings(*OpenSettingsStore(), why); },
                               queueFile, LoadSqlRecordStore});
        const KeepOutcome outcome = records.Keep(Sample(2));
        QVERIFY(outcome.stored);
        QCOMPARE(outcome.sentFromQueue, 1);
        QVERIFY(RecordQueue(queueFile).Waiting().isEmpty());
        QVERIFY(records.OutcomeText(outcome).contains(u"1"));
    }
    // A database that does not answer holds the worker, never the window's
    // thread: its events run and its timers fire while the record is being
    // stored, the record is in the queue file before the database is tried, and
    // the outcome comes back to the window's thread when the database answers.
    void windowGoesOnWhileARecordIsStored()
    {
        QTemporaryDir dir;
        const QString queueFile = dir.filePath(QStringLiteral("queue.jsonl"));
        auto gate = std::make_shared<RecordGate>();
        QThread* storeThread = nullptr;
        WindowRecords::Places places = HeldPlaces(gate, queueFile);
        places.store = [gate, &storeThread](const RecordsTarget&, QString&) {
            storeThread = QThread::currentThread();
            return std::make_unique<HeldRecordStore>(gate);
        };
        WindowRecords records(places);
        QObject window;
        QList<WindowRecords::Kept> outcomes;
        QList<QThread*> outcomeThreads;
        const ProductionRecord record = Sample(14975);
        records.KeepLater(record, &window, [&](const WindowRecords::Kept& kept) {
            outcomes << kept;
            outcomeThreads << QThread::currentThread();
        });
        gate->entered.acquire(); // the worker is in the database's call

        QCOMPARE(RecordQueue(queueFile).Waiting(), QList<ProductionRecord>{record});
        bool timerFired = false;
        QTimer::singleShot(0, &window, [&] { timerFired = true; });
        bool eventRan = false;
        QMetaObject::invokeMethod(
            &window, [&] { eventRan = true; }, Qt::QueuedConnection);
        QVERIFY(QTest::qWaitFor([&] { return timerFired && eventRan; }));
        QVERIFY(outcomes.isEmpty());

        gate->answer.release();
        records.Settle();
        QCOMPARE(outcomes.size(), 1);
        QVERIFY2(outcomes[0].outcome.stored, qPrintable(outcomes[0].outcome.why));
        QCOMPARE(outcomeThreads, QList<QThread*>{QThread::currentThread()});
        QVERIFY(storeThread && storeThread != QThread::currentThread());
        QCOMPARE(gate->Stored(), QList<ProductionRecord>{record});
        QVERIFY(RecordQueue(queueFile).Waiting().isEmpty());
        QVERIFY(WindowRecords::OutcomeText(outcomes[0], queueFile).contains(u"记录已存入"));
    }

    // Records and listings are done in the order they were given: a listing
    // asked for between two records sees the first and not the second.
    void jobsKeepTheirOrder()
    {
        QTemporaryDir dir;
        auto gate = std::make_shared<RecordGate>();
        WindowRecords records(HeldPlaces(gate, dir.filePath(QStringLiteral("queue.jsonl"))));
        QObject window;
        QStringList done;
        const QList<ProductionRecord> given{Sample(1), Sample(2), Sample(3)};
        QList<int> listedBetween;
        for (int i = 0; i < given.size(); ++i) {
            records.KeepLater(given[i], &window, [&done, i](const WindowRecords::Kept& kept) {
                done << QStringLiteral("kept %1 %2").arg(i + 1).arg(kept.outcome.stored);
            });
            if (i == 1)
                records.ListLater({}, &window, [&](const WindowRecords::Listed& listed) {
                    done << QStringLiteral("listed");
                    for (const ProductionRecord& r : listed.records.value())
                        listedBetween << int(r.moduleId.value_or(0));
                });
        }
        gate->answer.release(3);
        records.Settle();
        QCOMPARE(done, (QStringList{"kept 1 1", "kept 2 1", "listed", "kept 3 1"}));
        QCOMPARE(listedBetween, (QList<int>{1, 2}));
        QCOMPARE(gate->Stored(), given);
    }

    // A window closed with a record in flight keeps it: the database answering
    // during the end's wait stores it and the one handed over behind it; a
    // database that does not answer within the wait leaves the record in the
    // queue file, and the one behind it goes there too, never to the database
    // once the end has given up on it, so each is kept once.
    void closeWithARecordInFlightKeepsIt_data()
    {
        QTest::addColumn<int>("exitWaitMs");
        QTest::addColumn<bool>("answersDuringTheEnd");
        QTest::addColumn<QList<int>>("stored"); // module IDs
        QTest::addColumn<QList<int>>("queued");
        QTest::newRow("answers within the wait") << 10000 << true << QList<int>{1, 2} << QList<int>{};
        QTest::newRow("does not answer") << 0 << false << QList<int>{1} << QList<int>{2};
    }
    void closeWithARecordInFlightKeepsIt()
    {
        QFETCH(int, exitWaitMs);
        QFETCH(bool, answersDuringTheEnd);
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, queued);
        QTemporaryDir dir;
        const QString queueFile = dir.filePath(QStringLiteral("queue.jsonl"));
        auto gate = std::make_shared<RecordGate>();
        {
            auto records = std::make_unique<WindowRecords>(HeldPlaces(gate, queueFile));
            records->SetExitWaitMs(exitWaitMs);
            auto window = std::make_unique<QObject>();
            int outcomes = 0;
            records->KeepLater(Sample(1), window.get(), [&](const WindowRecords::Kept&) { ++outcomes; });
            gate->entered.acquire();
            records->KeepLater(Sample(2), window.get(), [&](const WindowRecords::Kept&) { ++outcomes; });
            window.reset(); // the window goes first, then the records' end
            std::thread answering;
            if (answersDuringTheEnd)
                answering = std::thread([gate] { gate->answer.release(2); });
            records.reset();
            if (answering.joinable())
                answering.join();
            QCoreApplication::processEvents();
            QCOMPARE(outcomes, 0); // no outcome reaches a window that is gone
            if (!answersDuringTheEnd) {
                // At the end's return the record in flight is in the queue file.
                QCOMPARE(RecordQueue(queueFile).Waiting().size(), 1);
                QCOMPARE(RecordQueue(queueFile).Waiting().first().moduleId, std::optional<qint64>(1));
                gate->answer.release(2);
            }
        }
        QVERIFY(WindowRecords::JoinLeftWorkers(30000));
        QList<int> storedIds, queuedIds;
        for (const ProductionRecord& r : gate->Stored())
            storedIds << int(r.moduleId.value_or(0));
        for (const ProductionRecord& r : RecordQueue(queueFile).Waiting())
            queuedIds << int(r.moduleId.value_or(0));
        QCOMPARE(storedIds, stored);
        QCOMPARE(queuedIds, queued);
    }

    // A database call that never answers holds the window's end no longer than
    // the call's bound, well inside the exit's wait: the worker ends (none is
    // left behind), and the records handed over behind the held call are in
    // the queue file, never tried on the database, so none is lost.
    void aCallThatNeverAnswersDoesNotHoldTheExit()
    {
        QVERIFY(WindowRecords::JoinLeftWorkers(30000)); // none left by an earlier case
        QTemporaryDir dir;
        const QString queueFile = dir.filePath(QStringLiteral("queue.jsonl"));
        auto gate = std::make_shared<RecordGate>();
        WindowRecords::Places places = HeldPlaces(gate, queueFile);
        places.databaseBoundMs = 100;
        QElapsedTimer exit;
        {
            auto records = std::make_unique<WindowRecords>(places);
            records->SetExitWaitMs(20000); // only the bound can end the end's wait before this
            QObject window;
            for (int id : {1, 2, 3}) {
                records->KeepLater(Sample(id), &window, {});
                if (id == 1)
                    gate->entered.acquire(); // the worker is in the call that never answers
            }
            exit.start();
            records.reset();
        }
        qInfo("the end waited %lld ms for a database that never answers", exit.elapsed());
        QVERIFY(WindowRecords::JoinLeftWorkers(0));
        QList<int> queuedIds;
        for (const ProductionRecord& r : RecordQueue(queueFile).Waiting())
            queuedIds << int(r.moduleId.value_or(0));
        QCOMPARE(queuedIds, (QList<int>{1, 2, 3}));
        QCOMPARE(gate->entered.available(), 0); // the records behind it never reached the database

        gate->answer.release(); // the held call ends in the thread it was left to
        QTRY_COMPARE(gate->Stored().size(), 1);
    }
};

QTEST_GUILESS_MAIN(WindowRecordsTest)
#include "tst_windowrecords.moc"
