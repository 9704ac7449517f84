// The sweep's early end for silent stations, through the main window's own
// request cycle over a port in memory, on a fake clock: a silent station is
// given up well before the line's wait but the line is listened out first; a
// reply that comes in the listen-out is dropped, never taken for the next
// station's, and its station is asked again with the whole wait; a reply that
// begins at the last moment a reply may begin is taken at once. On a line whose
// adapter echoes every request the same holds: the echo is no reply's start.

#include "BusSweep.h"
#include "CycleRequestLine.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "RecordingPrompt.h"
#include "RegisterMap.h"
#include "RequestCycle.h"

#include <QMap>
#include <QSignalSpy>
#include <QTest>

using IdReads = QMap<int, int>; // ID requests per station

namespace {

constexpr int kRate = 9600;
const LineShape kShape{kRate, false, LineCode::StopBits::One};
constexpr int kProbeBytes = 8;
// When an echoing adapter has handed a request's copy back: its 8 characters and the hand-over.
constexpr int kEchoAfterMs = 12;

// How a module at one station answers.
struct Answer
{
    int afterMs = 5;   // from the request written to the reply's bytes at the port
    bool late = false; // instead: just after the line has given the reply up (else afterMs)
};

struct Fixture
{
    ManualClock clock;
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    MemorySerialBackend::Port& port = backend->AddPort(1);
    std::unique_ptr<RequestCycle> cycle;
    std::unique_ptr<CycleRequestLine> line;
    BusModules modules;
    std::unique_ptr<BusSweep> sweep;
    QMap<int, Answer> answers;
    struct Due
    {
        uint32_t at;
        QByteArray bytes;
        bool whenGivenUp;
    };
    QList<Due> due;
    QList<std::pair<uint32_t, QByteArray>> writes; // when, what
    IdReads idReads;
    int ends = 0;
    bool echo = false; // the adapter hands every request back

    Fixture()
    {
        PComm::UseBackend(backend);
        cycle = std::make_unique<RequestCycle>(clock.MakeSeams(&prompt));
        cycle->CreatePortObject();
        line = std::make_unique<CycleRequestLine>(*cycle);
        sweep = std::make_unique<BusSweep>(*line, clock.MakeSeams(&prompt), modules);
        sweep->SetLineShape([] { return kShape; });
        QObject::connect(sweep.get(), &BusSweep::Ended, sweep.get(), [this] { ++ends; });
        port.onWrite = [this](MemorySerialBackend::Port&, const QByteArray& frame) { OnWrite(frame); };
        [&] { QCOMPARE(cycle->oComm()->OpenComm(1, kRate, 0, 0), 0); }();
    }
    ~Fixture()
    {
        sweep.reset();
        line.reset();
        cycle.reset();
        PComm::UseBackend(nullptr);
    }

    void OnWrite(const QByteArray& frame)
    {
        writes.append({clock.Now(), frame});
        if (echo)
            due.append({clock.Now() + kEchoAfterMs, frame, false});
        const int station = static_cast<uint8_t>(frame[0]);
        if (!answers.contains(station) || frame.size() < 8)
            return;
        const uint16_t first =
            static_cast<uint16_t>((static_cast<uint8_t>(frame[2]) << 8) | static_cast<uint8_t>(frame[3]));
        const int count = static_cast<uint8_t>(frame[5]);
        if (first == Reg::HardwareId)
            ++idReads[station];
        QByteArray body;
        body += static_cast<char>(station);
        body += '\x03';
        body += static_cast<char>(2 * count);
        for (int i = 0; i < count; ++i) {
            const uint16_t v = first + i == Reg::HardwareId ? static_cast<uint16_t>(1000 + station) : 0;
            body += static_cast<char>(v >> 8);
            body += static_cast<char>(v & 0xFF);
        }
        const Answer& a = answers[station];
        due.append({clock.Now() + static_cast<uint32_t>(a.afterMs), WithCRC(body), a.late});
    }

    // A millisecond on: replies whose time has come reach the port.
    void Step()
    {
        for (qsizetype i = 0; i < due.size();) {
            const bool now =
                due[i].whenGivenUp ? cycle->ListeningOut() || clock.Now() >= due[i].at : clock.Now() >= due[i].at;
            if (now) {
                port.Feed(due[i].bytes);
                due.removeAt(i);
            } else {
                ++i;
            }
        }
        clock.Advance(1);
    }
    bool Sweep(int first, int last, int limitMs = 600'000)
    {
        if (!sweep->Start(first, last))
            return false;
        for (int t = 0; t < limitMs; ++t) {
            Step();
            if (ends > 0 && due.isEmpty() && !cycle->ReplyAwaited())
                return true;
        }
        return false;
    }
    QList<int> Found() const
    {
        QList<int> found;
        for (const BusModule& m : modules.Modules())
            if (m.id)
                found.append(m.station);
        return found;
    }
};

} // namespace

class TestBusSweepEarlyEnd : public QObject
{
    Q_OBJECT
private slots:
    void probeDeadline_data();
    void probeDeadline();
    void silentStationsEndEarlyButListenOut_data();
    void silentStationsEndEarlyButListenOut();
    void afterAReplyTheWaitIsWhatItMeasured();
    void replies_data();
    void replies();
    void buttonWaitsForTheListenOut();
};

void TestBusSweepEarlyEnd::probeDeadline_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("parity");
    QTest::addColumn<LineCode::StopBits>("stop");
    QTest::addColumn<int>("ms");
    // 8 characters and 3.5 of silence on the wire, 10 ms module, 16 ms hand-over, 4 ms margin.
    QTest::newRow("9600 8N1") << 9600 << false << LineCode::StopBits::One << 12 + 30;
    QTest::newRow("9600 8E1") << 9600 << true << LineCode::StopBits::One << 14 + 30;
    QTest::newRow("1200 8N1") << 1200 << false << LineCode::StopBits::One << 96 + 30;
    QTest::newRow("115200 8N1") << 115200 << false << LineCode::StopBits::One << 3 + 30;
}

void TestBusSweepEarlyEnd::probeDeadline()
{
    QFETCH(int, baud);
    QFETCH(bool, parity);
    QFETCH(LineCode::StopBits, stop);
    QFETCH(int, ms);
    QCOMPARE(ProbeSilentAfterMs(kProbeBytes, LineShape{baud, parity, stop}), ms);
}

void TestBusSweepEarlyEnd::silentStationsEndEarlyButListenOut_data()
{
    QTest::addColumn<bool>("echo");
    QTest::newRow("plain line") << false;
    QTest::newRow("echoing line") << true;
}

void TestBusSweepEarlyEnd::silentStationsEndEarlyButListenOut()
{
    QFETCH(bool, echo);
    Fixture f;
    f.echo = echo;
    QVERIFY(f.Sweep(1, 12));
    QCOMPARE(f.writes.size(), 12);
    const int silentAfter = ProbeSilentAfterMs(kProbeBytes, kShape);
    for (qsizetype i = 1; i < f.writes.size(); ++i) {
        const int gap = static_cast<int>(f.writes[i].first - f.writes[i - 1].first);
        // Each station is given up and listened out before the next is asked,
        QVERIFY2(gap >= 2 * silentAfter, qPrintable(QString::number(gap)));
        // and long before the line's own wait for a reply would have passed.
        QVERIFY2(gap < f.cycle->ReplyWaitMs(kProbeBytes) / 2, qPrintable(QString::number(gap)));
    }
    QVERIFY(f.modules.Modules().isEmpty());
}

// A sweep measures how late its probes' replies were taken; the early end then
// allows that (a line handing over at once: the wire time, the reply's first
// character and the scheduling margin), never more than the first guess: the
// window's cycle takes bytes up on its own poll, which is no hand-over.
void TestBusSweepEarlyEnd::afterAReplyTheWaitIsWhatItMeasured()
{
    Fixture f;
    f.answers.insert(4, Answer{});
    QVERIFY(f.Sweep(4, 8));
    QCOMPARE(f.Found(), QList<int>{4});
    QVERIFY(f.sweep->HandOver().Measured());
    QVERIFY(ProbeSilentAfterMs(kProbeBytes, kShape, f.sweep->HandOver()) <= ProbeSilentAfterMs(kProbeBytes, kShape));
    HandOverEstimate atOnce;
    atOnce.Observe(0);
    QCOMPARE(ProbeSilentAfterMs(kProbeBytes, kShape, atOnce), 14 + 4);
    HandOverEstimate slow;
    slow.Observe(100'000);
    QCOMPARE(ProbeSilentAfterMs(kProbeBytes, kShape, slow), ProbeSilentAfterMs(kProbeBytes, kShape));
    QCOMPARE(ProbeSilentAfterMs(kProbeBytes, kShape, HandOverEstimate{}), ProbeSilentAfterMs(kProbeBytes, kShape));
}

void TestBusSweepEarlyEnd::replies_data()
{
    QTest::addColumn<QString>("bus"); // station:kind, kind: ok, late, edge (ms from the deadline)
    QTest::addColumn<QList<int>>("found");
    QTest::addColumn<IdReads>("idReads");
    QTest::addColumn<int>("lateDropped");
    QTest::addColumn<bool>("echo");
    const int edge = ProbeSilentAfterMs(kProbeBytes, kShape);
    QTest::newRow("late, next silent") << "5:late" << QList<int>{5} << IdReads{{5, 2}} << 1 << false;
    QTest::newRow("late, next answers") << "5:late 6:ok" << QList<int>{5, 6} << IdReads{{5, 2}, {6, 1}} << 1 << false;
    QTest::newRow("late twice in a row") << "5:late 6:late 7:ok" << QList<int>{5, 6, 7}
                                         << IdReads{{5, 2}, {6, 2}, {7, 1}} << 2 << false;
    QTest::newRow("at the last moment") << QStringLiteral("5:%1").arg(edge) << QList<int>{5} << IdReads{{5, 1}} << 0
                                        << false;
    QTest::newRow("just before it") << QStringLiteral("5:%1 6:ok").arg(edge - 1) << QList<int>{5, 6}
                                    << IdReads{{5, 1}, {6, 1}} << 0 << false;
    // An echo comes back 12 ms after each request, before any reply.
    QTest::newRow("echo: two answer") << "5:20 6:20" << QList<int>{5, 6} << IdReads{{5, 1}, {6, 1}} << 0 << true;
    QTest::newRow("echo: late, next answers")
        << "5:late 6:20" << QList<int>{5, 6} << IdReads{{5, 2}, {6, 1}} << 1 << true;
    QTest::newRow("echo: at the last moment")
        << QStringLiteral("5:%1").arg(edge) << QList<int>{5} << IdReads{{5, 1}} << 0 << true;
}

void TestBusSweepEarlyEnd::replies()
{
    QFETCH(QString, bus);
    QFETCH(QList<int>, found);
    QFETCH(IdReads, idReads);
    QFETCH(int, lateDropped);
    QFETCH(bool, echo);
    Fixture f;
    f.echo = echo;
    for (const QString& item : bus.split(QLatin1Char(' '))) {
        const QStringList parts = item.split(QLatin1Char(':'));
        Answer a;
        if (parts[1] == QLatin1String("late")) {
            a.late = true;
            a.afterMs = 200; // when the line does not give it up: within its whole wait
        } else if (parts[1] != QLatin1String("ok")) {
            a.afterMs = parts[1].toInt();
        }
        f.answers.insert(parts[0].toInt(), a);
    }
    QSignalSpy late(f.cycle.get(), &RequestCycle::LateReplyDropped);
    QVERIFY(f.Sweep(4, 9));
    QCOMPARE(f.Found(), found);
    QCOMPARE(f.idReads, idReads);
    QCOMPARE(late.size(), lateDropped);
    for (const BusModule& m : f.modules.Modules()) {
        // Each ID is the station's own: no late reply was taken for another station.
        QCOMPARE(m.id, std::optional<uint16_t>(static_cast<uint16_t>(1000 + m.station)));
        QCOMPARE(m.damagedReplies, 0);
        QVERIFY(m.cleanReplies >= 5);
    }
    // One request at a time: each went out after the one before had its reply or was listened out.
    QVERIFY(f.prompt.messages.isEmpty());
}

void TestBusSweepEarlyEnd::buttonWaitsForTheListenOut()
{
    Fixture f;
    QVERIFY(f.sweep->Start(1, 1));
    QVERIFY(f.clock.AdvanceUntil([&] { return f.cycle->ListeningOut(); }, 1000));
    f.cycle->SetPendingCmd(2);
    f.cycle->SendCommand(QStringLiteral("01 03 00 28 00 01"));
    QCOMPARE(f.writes.size(), 1); // held while the line listens out
    QVERIFY(f.clock.AdvanceUntil([&] { return f.writes.size() == 2; }, 1000));
    QVERIFY(!f.cycle->ListeningOut());
    QCOMPARE(f.writes[1].second, QByteArray::fromHex("0103002800010402"));
}

QTEST_GUILESS_MAIN(TestBusSweepEarlyEnd)
#include "tst_bussweep_earlyend.moc"
