// The scan engine over a memory serial line and a fake clock.
#include "ScriptedModule.h"
#include "cAutoComm.h"
#include "cComm.h"

#include <QTest>

using namespace scan_test;

namespace {

// The order expected on a port that opens: 11 rates, 10 of which send a probe, since 56000 has no
// line code.
const QList<int32_t> kRates{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200};

// Events are compared as text, for example "start 2 9600" and "end 2 9600 timeout".
QString startEvent(int port, int rate) { return QStringLiteral("start %1 %2").arg(port).arg(rate); }
QString endEvent(int port, int rate, bool ok)
{
    return QStringLiteral("end %1 %2 %3").arg(port).arg(rate).arg(QLatin1String(ok ? "ok" : "timeout"));
}
const QString kRecv = QStringLiteral("recv");
const QString kAllOK = QStringLiteral("allok");

// Every port after `from` is absent: one attempt at 300 each.
QStringList absentPortsFrom(int from)
{
    QStringList events;
    // From 2 this gives 30 events, a start and an end for each of the ports 2 to 16.
    for (int p = from; p <= 16; ++p)
        events << startEvent(p, 300) << endEvent(p, 300, false);
    return events;
}

// The engine as its owner uses it: a port object on its own poll timer, and a lent
// timer whose owner's handler, connected first, stops it on every tick.
struct EngineFixture
{
    // Declared before the timers and the port object, so it is destroyed after them.
    ManualClock clock;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    std::unique_ptr<ITimer> pollTimer = clock.NewTimer();
    std::unique_ptr<ITimer> ownerTimer = clock.NewTimer();
    // Added to the time the port object reads; the timers on the clock do not move with it.
    uint32_t tickSkew = 0; // lets a test make the port object see silence at once
    std::unique_ptr<cComm> comm;
    // Looked up at each call, so a test can set it after the engine is built.
    std::function<void()> onDoEvents;
    std::unique_ptr<cAutoComm> engine;

    // Record appends to events and times together, and TimeOf relies on equal indexes, so clear
    // both or neither.
    QStringList events;
    QList<uint32_t> times; // of each event, since Start()
    QList<QByteArray> replies;
    // The owner's answer to a reply: true asks the engine to go on scanning.
    bool continueScan = false;
    uint32_t startedAt = 0;

    // The memory backend is installed before the port object exists. The stop handler is connected
    // before InitComm because Qt calls slots in connection order: the timer is stopped first, and
    // a start made by the engine in the same tick survives.
    EngineFixture()
    {
        PComm::UseBackend(backend);
        comm = std::make_unique<cComm>([this] { return clock.Now() + tickSkew; });
        comm->InitObject(pollTimer.get());
        QObject::connect(ownerTimer.get(), &ITimer::Timer, [this] { ownerTimer->stop(); });
        engine = std::make_unique<cAutoComm>([this] {
            if (onDoEvents)
                onDoEvents();
        });
        // The engine is also the context object, so these connections go away with it.
        cAutoComm* e = engine.get();
        QObject::connect(e, &cAutoComm::StartDetect, e,
                         [this](int32_t port, int32_t rate) { Record(startEvent(port, rate)); });
        QObject::connect(e, &cAutoComm::EndDetect, e,
                         [this](int32_t port, int32_t rate, bool ok) { Record(endEvent(port, rate, ok)); });
        QObject::connect(e, &cAutoComm::RecvData, e, [this](QByteArray& data, bool& isContinue) {
            Record(kRecv);
            replies << data;
            // The flag has to arrive false, so that an owner who leaves it alone ends the scan. It
            // is a reference, and the assignment below is how the answer gets back to the engine.
            QVERIFY(!isContinue);
            isContinue = continueScan;
        });
        QObject::connect(e, &cAutoComm::AllOK, e, [this] { Record(kAllOK); });
        engine->InitComm(comm.get(), ownerTimer.get(), kProbe);
    }
    ~EngineFixture()
    {
        // The engine was given a raw pointer to the port object, so it goes first. The port object
        // goes before the backend is withdrawn, because the backend setting is shared by the whole
        // process.
        engine.reset();
        comm.reset();
        PComm::UseBackend(nullptr);
    }
    void Record(const QString& event)
    {
        events << event;
        times << clock.Now() - startedAt;
    }
    void Start()
    {
        startedAt = clock.Now();
        engine->StartAutoDetect();
    }
    bool RunToEnd(int limitMs = 60000)
    {
        // The limit is in fake milliseconds. A log that still holds an old "allok" ends the run at
        // once, so clear it before a second one.
        return clock.AdvanceUntil([this] { return events.contains(kAllOK); }, limitMs);
    }
    // Gives the first occurrence. For an event that is missing, indexOf returns -1 and the result
    // is 0.
    uint32_t TimeOf(const QString& event) const { return times.value(events.indexOf(event)); }
};

} // namespace

// Tests that run the engine build their own EngineFixture, so each begins with a fresh clock and
// log. A failed check returns from the test function, and the fixture's destructor still withdraws
// the backend. A function ending in _data supplies the rows for the test of the same name.
class tst_autocomm : public QObject
{
    Q_OBJECT
private slots:
    void withNoPortOpenEveryPortIsTriedOnceAt300()
    {
        EngineFixture f;
        f.Start();
        QVERIFY(f.RunToEnd());
        QCOMPARE(f.events, absentPortsFrom(1) << kAllOK);
        // The first tick comes after the 300 ms interval set by InitComm. An absent port ends at
        // once, so the next starts one pause later: port 3 starts at 300 + 2 * PauseMs.
        for (int p = 1; p <= 16; ++p)
            QCOMPARE(f.TimeOf(startEvent(p, 300)), uint32_t(300 + (p - 1) * cAutoComm::PauseMs));
        // Port 16 is followed by one more pause before the end is reported.
        QCOMPARE(f.TimeOf(kAllOK), uint32_t(300 + 16 * cAutoComm::PauseMs));

        f.clock.Advance(5000);
        // A tick after the end must not wake the engine. The owner's handler stops the timer, and
        // the log stays at 16 * 2 + 1 = 33 events.
        f.ownerTimer->start();
        f.clock.Advance(1000);
        QCOMPARE(f.events.size(), 33);
        QVERIFY(!f.ownerTimer->isActive());
        QVERIFY(!f.engine->Running());
    }

    void aSecondStartBeginsAtPortOneAfterTheLastInterval()
    {
        EngineFixture f;
        f.Start();
        QVERIFY(f.RunToEnd());
        // Without this RunToEnd would find the first scan's "allok" and return immediately.
        f.events.clear();
        f.times.clear();
        f.Start();
        QVERIFY(f.RunToEnd());
        QCOMPARE(f.events, absentPortsFrom(1) << kAllOK);
        // Starting does not reset the interval. The first scan left it at PauseMs, so port 1 is
        // tried after that and not after 300 ms.
        QCOMPARE(f.TimeOf(startEvent(1, 300)), uint32_t(cAutoComm::PauseMs));
    }

    void initCommClosesThePortAndStopsTheTimer()
    {
        EngineFixture f;
        f.backend->AddPort(1);
        QCOMPARE(f.comm->OpenComm(1, 9600, 0, 0), 0);
        // An interval other than 300 and a running timer, so that both changes made by InitComm
        // show.
        f.ownerTimer->setInterval(50);
        f.ownerTimer->start();
        f.engine->InitComm(f.comm.get(), f.ownerTimer.get(), kProbe);
        QVERIFY(!f.comm->PortOpen());
        QVERIFY(!f.ownerTimer->isActive());
        QCOMPARE(f.ownerTimer->interval(), 300);
        f.clock.Advance(5000);
        QVERIFY(f.events.isEmpty()); // not started
    }

    void replyWindow_data()
    {
        QTest::addColumn<int>("probeBytes");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("windowMs");
        // The rows follow bytes * 45000 / rate with a floor of 100. For 8 bytes, 2400 gives 150,
        // while 4800 gives 75 and is raised to 100.
        QTest::newRow("300") << 8 << 300 << 1200;
        QTest::newRow("600") << 8 << 600 << 600;
        QTest::newRow("1200") << 8 << 1200 << 300;
        QTest::newRow("2400") << 8 << 2400 << 150;
        QTest::newRow("4800 raised to the floor") << 8 << 4800 << 100;
        QTest::newRow("9600 raised to the floor") << 8 << 9600 << 100;
        QTest::newRow("115200 raised to the floor") << 8 << 115200 << 100;
        QTest::newRow("1 byte at 300") << 1 << 300 << 150;
        // Exact halves in binary floating point: 562.5 and 1687.5.
        QTest::newRow("half goes down to even") << 1 << 80 << 562;
        QTest::newRow("half goes up to even") << 3 << 80 << 1688;
    }
    void replyWindow()
    {
        QFETCH(int, probeBytes);
        QFETCH(int, rate);
        QFETCH(int, windowMs);
        QCOMPARE(cAutoComm::ReplyWindowMs(probeBytes, rate), windowMs);
        QCOMPARE(cAutoComm::ReplyWaitMs(probeBytes, rate), windowMs + cAutoComm::ReportDelayMs);
    }

    // Every listed rate is tried, 57600 and 115200 included; 56000, which has no line
    // code, ends at once without touching the port and does not end the port.
    void aSilentPortIsTriedAtEveryRateInOrder()
    {
        // The port opens but has no onWrite peer, so each attempt runs its full wait.
        EngineFixture f;
        MemorySerialBackend::Port& port = f.backend->AddPort(1);
        f.Start();
        QVERIFY(f.RunToEnd());

        QStringList expected;
        for (int32_t rate : kRates)
            expected << startEvent(1, rate) << endEvent(1, rate, false);
        QCOMPARE(f.events, expected + absentPortsFrom(2) << kAllOK);

        // Walks the expected timeline. At 300 the 8-byte probe waits 1200 + ReportDelayMs, so the
        // attempt at 600 starts at 1500 + ReportDelayMs + PauseMs.
        uint32_t due = 300;
        for (int32_t rate : kRates) {
            QCOMPARE(f.TimeOf(startEvent(1, rate)), due);
            const uint32_t waited = rate == 56000 ? 0 : uint32_t(cAutoComm::ReplyWaitMs(kProbe.size(), rate));
            QCOMPARE(f.TimeOf(endEvent(1, rate, false)), due + waited);
            due += waited + cAutoComm::PauseMs;
        }
        // Ten probes and ten opens for eleven rates: the port is opened anew for each rate that
        // has a line code.
        QCOMPARE(port.written, kProbe.repeated(kRates.size() - 1));
        QCOMPARE(port.openCalls, kRates.size() - 1);
        QCOMPARE(port.baudCode, Global::GetBaudCode(115200));
        QVERIFY(!port.isOpen);
    }

    // The wait after the probe covers the port object's report delay, so a reply is
    // credited to the rate it answers and not to the next one.
    void moduleIsFoundAtItsOwnRate_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("delayMs");
        // These rows check the rates with an immediate answer; the ones below delay it, yet leave
        // enough of the wait for the frame to be reported.
        for (int rate : {300, 2400, 9600, 38400, 57600, 115200})
            QTest::addRow("%d at once", rate) << rate << 0;
        QTest::newRow("9600 after 5 ms") << 9600 << 5;
        QTest::newRow("9600 after 20 ms") << 9600 << 20;
        QTest::newRow("9600 after 50 ms") << 9600 << 50;
        QTest::newRow("2400 after 40 ms") << 2400 << 40;
        QTest::newRow("115200 after 50 ms") << 115200 << 50;
        QTest::newRow("300 after 200 ms") << 300 << 200;
    }
    void moduleIsFoundAtItsOwnRate()
    {
        QFETCH(int, rate);
        QFETCH(int, delayMs);
        EngineFixture f;
        ScriptedModule module(f.clock, f.backend->AddPort(2), rate, delayMs);
        f.Start();
        QVERIFY(f.RunToEnd());

        // The module hears the probes sent at lower rates too, but answers only the one at its
        // own.
        QCOMPARE(module.probesAnswered, 1);
        QCOMPARE(f.replies, QList<QByteArray>{kReply});
        // The events before these four are port 1 and the lower rates on port 2, which time out.
        QCOMPARE(f.events.mid(f.events.size() - 4),
                 (QStringList{startEvent(2, rate), kRecv, endEvent(2, rate, true), kAllOK}));
        QVERIFY(!f.events.contains(endEvent(2, rate, false)));
        f.clock.Advance(5000);
        QCOMPARE(f.events.last(), kAllOK);
        QVERIFY(!f.ownerTimer->isActive());
        QVERIFY(!f.comm->PortOpen());
    }

    void anOwnerThatStopsEndsTheScanAtTheFirstReply()
    {
        EngineFixture f;
        ScriptedModule module(f.clock, f.backend->AddPort(1), kAnyRate);
        f.Start();
        QVERIFY(f.RunToEnd());
        QCOMPARE(f.events, (QStringList{startEvent(1, 300), kRecv, endEvent(1, 300, true), kAllOK}));
        f.clock.Advance(10000);
        QCOMPARE(f.events.size(), 4);
        f.ownerTimer->start(); // the owner's own use of its timer is no business of the ended scan
        f.clock.Advance(1000);
        QCOMPARE(f.events.size(), 4);
        // The interval used after a reply is still set, because the scan ended there.
        QCOMPARE(f.ownerTimer->interval(), cAutoComm::SettleMs);
    }

    void anOwnerThatGoesOnHasTheScanRunToPort16()
    {
        EngineFixture f;
        f.continueScan = true;
        ScriptedModule module(f.clock, f.backend->AddPort(1), kAnyRate);
        f.Start();
        QVERIFY(f.RunToEnd());

        QStringList expected;
        for (int32_t rate : kRates) {
            expected << startEvent(1, rate);
            // Even a module that answers at every rate gives nothing here, since no probe is
            // written at 56000.
            if (rate == 56000)
                expected << endEvent(1, rate, false);
            else
                expected << kRecv << endEvent(1, rate, true);
        }
        QCOMPARE(f.events, expected + absentPortsFrom(2) << kAllOK);
        QCOMPARE(f.replies.size(), kRates.size() - 1);
        f.clock.Advance(10000);
        QCOMPARE(f.events.last(), kAllOK);
        // The scan ended on absent ports this time, so the pause is the last interval set.
        QCOMPARE(f.ownerTimer->interval(), cAutoComm::PauseMs);
    }

    // Bytes that arrive too late for their attempt are dropped before the next
    // probe and are no reply to it.
    void bytesLeftFromAnAttemptAreNoReplyToTheNext()
    {
        EngineFixture f;
        // The reply arrives 60 ms before the wait is over, which is too short for the port object
        // to see the silence and report the frame.
        const int late = cAutoComm::ReplyWaitMs(kProbe.size(), 300) - 60;
        ScriptedModule straggler(f.clock, f.backend->AddPort(1), 300, late);
        f.Start();
        QVERIFY(f.RunToEnd());
        QCOMPARE(straggler.probesAnswered, 1);
        QVERIFY2(!f.events.contains(kRecv), qPrintable(f.events.join(QLatin1Char('\n'))));
        // 11 rates on port 1 and one attempt on each of 15 absent ports, two events each, plus the
        // end: 2 * 26 + 1 = 53.
        QCOMPARE(f.events.count(), 2 * (kRates.size() + 15) + 1);
    }

    void aFrameFromBeforeTheScanIsNoReply()
    {
        EngineFixture f;
        MemorySerialBackend::Port& port = f.backend->AddPort(1);
        QCOMPARE(f.comm->OpenComm(1, 9600, 0, 0), 0);
        port.Feed(kReply);
        // One poll takes the bytes into the port object's buffer, but the silence that completes a
        // frame has not passed yet.
        f.clock.Advance(cComm::PollIntervalMs);
        QCOMPARE(f.comm->DataLen(), kReply.size());
        f.engine->InitComm(f.comm.get(), f.ownerTimer.get(), kProbe);
        f.Start();
        QVERIFY(f.RunToEnd());
        // Nothing on port 1 answers probes, so a reply here could come only from the old frame.
        QVERIFY(!f.events.contains(kRecv));
        QCOMPARE(f.events.first(), startEvent(1, 300)); // each event once: InitComm again connects once
        QCOMPARE(f.events.count(startEvent(1, 300)), 1);
    }

    // A reply that the port object reports while pending events run right after the
    // probe is sent belongs to that attempt.
    void aReplyReportedRightAfterTheProbeIsKept()
    {
        EngineFixture f;
        MemorySerialBackend::Port& port = f.backend->AddPort(1);
        bool reported = false;
        f.onDoEvents = [&] {
            // Waits until the probe has been written, then acts once; later calls must not feed a
            // second reply.
            if (reported || port.written.isEmpty())
                return;
            reported = true;
            port.Feed(kReply);
            emit f.pollTimer->Timer(); // the port object reads the reply
            f.tickSkew += 101;         // and sees the silence that ends it
            emit f.pollTimer->Timer();
        };
        f.Start();
        QVERIFY(f.RunToEnd());
        QVERIFY(reported);
        QCOMPARE(f.events, (QStringList{startEvent(1, 300), kRecv, endEvent(1, 300, true), kAllOK}));
        // The frame is complete at 300, in the tick that sent the probe, but is handed over after
        // the settling time.
        QCOMPARE(f.TimeOf(kRecv), uint32_t(300 + cAutoComm::SettleMs));
        QCOMPARE(f.replies, QList<QByteArray>{kReply});
    }

    void noEventFollowsAllOK()
    {
        EngineFixture f;
        // Port 16 answers at its last rate, too late for the wait: the frame is reported after AllOK.
        ScriptedModule late(f.clock, f.backend->AddPort(16), 115200,
                            cAutoComm::ReplyWaitMs(kProbe.size(), 115200) - 70);
        f.Start();
        QVERIFY(f.RunToEnd());
        QCOMPARE(late.probesAnswered, 1);
        const int count = f.events.size();
        // Steps of 1 ms catch even a brief start of the timer, which one long Advance would hide.
        for (int ms = 0; ms < 3000; ++ms) {
            f.clock.Advance(1);
            QVERIFY(!f.ownerTimer->isActive()); // the shared timer is the owner's alone again
        }
        QCOMPARE(f.events.size(), count);
        QCOMPARE(f.events.mid(count - 3), (QStringList{startEvent(16, 115200), endEvent(16, 115200, false), kAllOK}));
    }
};

// Nothing here uses widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_autocomm)
#include "tst_autocomm.moc"
