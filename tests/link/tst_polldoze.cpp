// The poll timer sleeps while the port is quiet and wakes when bytes come: the
// port object then reads and reports exactly what, and when, an unsleeping poll
// would have, over a fake clock and a port in memory that tells of its bytes.
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "RecordingPrompt.h"
#include "RequestCycle.h"
#include "cComm.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Arrivals = QList<QPair<int, QByteArray>>; // at what ms after the open, which bytes

struct Timeline
{
    QStringList events; // reads and frames, each with its tick
    int pollTicks = 0;  // ticks that reached the poll's receivers
};

struct DozeFixture
{
    ManualClock clock{7}; // the tick count does not start on the poll's grid
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    MemorySerialBackend::Port& port = backend->AddPort(1);
    std::unique_ptr<RequestCycle> cycle;

    explicit DozeFixture(bool tellsActivity)
    {
        backend->tellsActivity = tellsActivity;
        PComm::UseBackend(backend);
        cycle = std::make_unique<RequestCycle>(clock.MakeSeams(&prompt));
        cycle->CreatePortObject();
    }
    ~DozeFixture()
    {
        cycle.reset();
        PComm::UseBackend(nullptr);
    }
    void Open() { QCOMPARE(cycle->oComm()->OpenComm(1, 9600, 0, 0), 0); }
};

Timeline Run(bool tellsActivity, const Arrivals& arrivals, int untilMs)
{
    DozeFixture f(tellsActivity);
    Timeline t;
    cComm* comm = f.cycle->oComm();
    QObject::connect(f.cycle->timerPCComm(), &ITimer::Timer, [&t] { ++t.pollTicks; });
    QObject::connect(comm, &cComm::BytesRead, [&t](const QByteArray& bytes, uint32_t tick) {
        t.events << QStringLiteral("%1 read %2").arg(tick).arg(QString::fromLatin1(bytes.toHex()));
    });
    QObject::connect(comm, &cComm::OnComm, [&] {
        t.events << QStringLiteral("%1 frame %2").arg(f.clock.Now()).arg(QString::fromLatin1(comm->GetData().toHex()));
    });
    f.Open();
    int now = 0;
    for (const auto& [at, bytes] : arrivals) {
        f.clock.Advance(at - now);
        f.port.Feed(bytes);
        now = at;
    }
    f.clock.Advance(untilMs - now);
    return t;
}

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

} // namespace

class tst_polldoze : public QObject
{
    Q_OBJECT
private slots:
    void readsAndFramesAsIfThePollNeverSlept_data()
    {
        QTest::addColumn<Arrivals>("arrivals");
        QTest::addColumn<int>("untilMs");
        QTest::newRow("one reply") << Arrivals{{1234, hex("01030200FD79C5")}} << 3000;
        QTest::newRow("a reply in pieces")
            << Arrivals{{1007, hex("0103")}, {1060, hex("0200FD")}, {1145, hex("79C5")}} << 3000;
        QTest::newRow("bytes just after a tick") << Arrivals{{1000, hex("01")}} << 2000;
        QTest::newRow("a silence splits two frames") << Arrivals{{1000, hex("0103")}, {1160, hex("0200")}} << 2000;
        QTest::newRow("two replies apart") << Arrivals{{1000, hex("0103")}, {1700, hex("0200")}} << 3000;
        QTest::newRow("before the first tick") << Arrivals{{10, hex("01")}} << 1000;
        QTest::newRow("after a minute's silence") << Arrivals{{60001, hex("0103")}} << 61000;
    }
    void readsAndFramesAsIfThePollNeverSlept()
    {
        QFETCH(Arrivals, arrivals);
        QFETCH(int, untilMs);
        const Timeline awake = Run(false, arrivals, untilMs);
        const Timeline dozing = Run(true, arrivals, untilMs);
        QVERIFY(!awake.events.isEmpty());
        QCOMPARE(dozing.events, awake.events);
        // A quiet port wakes the program a few times a frame, not twenty times a second.
        QCOMPARE(awake.pollTicks, untilMs / cComm::PollIntervalMs);
        QVERIFY2(dozing.pollTicks <= 1 + 6 * arrivals.size(), qPrintable(QString::number(dozing.pollTicks)));
    }

    // A tool that gives a reply up is answered at the next poll, and the line is
    // listened out: the sleeping poll wakes for both.
    void aGivenUpReplyIsListenedOut()
    {
        DozeFixture f(true);
        f.Open();
        QSignalSpy ticks(f.cycle->timerPCComm(), &ITimer::Timer);
        f.cycle->SendToolRequest(9100, QByteArray::fromHex("01 03 00 28 00 01"));
        f.clock.Advance(200);
        QCOMPARE(ticks.size(), 1); // asleep since the first tick
        QVERIFY(f.cycle->GiveUpToolReply(40));
        f.clock.Advance(50);
        QVERIFY(f.cycle->ListeningOut());
        QSignalSpy overdue(f.cycle.get(), &RequestCycle::ReplyOverdue);
        QVERIFY(f.clock.AdvanceUntil([&] { return !f.cycle->ReplyAwaited(); }, 1000));
        QCOMPARE(overdue.size(), 1);
    }

    // The device going away under a sleeping poll is noticed at the next tick.
    void anUnpluggedDeviceIsNoticed()
    {
        DozeFixture f(true);
        f.Open();
        QSignalSpy lost(f.cycle->oComm(), &cComm::LineLost);
        f.clock.Advance(500);
        f.port.Unplug();
        f.clock.Advance(cComm::PollIntervalMs);
        QCOMPARE(lost.size(), 1);
    }

    void nextGridTick_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<int>("interval");
        QTest::addColumn<qint64>("wait");
        QTest::newRow("just started") << qint64(0) << 50 << qint64(50);
        QTest::newRow("within the first") << qint64(20) << 50 << qint64(30);
        QTest::newRow("on a point") << qint64(150) << 50 << qint64(50);
        QTest::newRow("just past a point") << qint64(151) << 50 << qint64(49);
        QTest::newRow("long after") << qint64(3600049) << 50 << qint64(1);
        QTest::newRow("no interval") << qint64(10) << 0 << qint64(0);
    }
    void nextGridTick()
    {
        QFETCH(qint64, elapsed);
        QFETCH(int, interval);
        QFETCH(qint64, wait);
        QCOMPARE(NextGridTickMs(elapsed, interval), wait);
    }
};

QTEST_GUILESS_MAIN(tst_polldoze)
#include "tst_polldoze.moc"
