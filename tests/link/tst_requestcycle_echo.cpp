// The request cycle behind an adapter that hands every request back before the
// module's reply, over a port in memory and a fake clock: the echo is taken off
// before the length and CRC test, the reply is accepted under its code and logged
// alone, and the echo counts neither as a reply nor as a dropped frame. Rows
// without an echo show what the cycle does on a plain line, unchanged.
#include "CycleRecorder.h"
#include "LineCounters.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "RecordingPrompt.h"
#include "RequestCycle.h"
#include "RtuFrame.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
const QByteArray kRead = WithCRC(Hex("0103002800 01"));     // station 1, channel 1
const QByteArray kReadReply = WithCRC(Hex("010302 00FD"));  // 25.3
const QByteArray kReadBoth = WithCRC(Hex("0103002800 02")); // both channels
const QByteArray kReadBothReply = WithCRC(Hex("010304 00FD 00FE"));
const QByteArray kWrite = WithCRC(Hex("010600 2C0005")); // a single write; its reply is a copy
const QByteArray kRefusal = ExceptionReply(1, 3, 2);
const QByteArray kDamaged = Hex("0103020102");
const QString kStart = QStringLiteral("log\r\n");

QString Logged(const QString& label, const QByteArray& frame)
{
    return label + QStringLiteral("\r\n") + GetHEXString(frame) + QStringLiteral("\r\n");
}

// How the adapter hands a request back.
enum class Echo {
    None,      // a plain line
    Ahead,     // the copy, then the module's reply, in one piece
    TwoFrames, // the copy at once, the reply reported as a frame of its own within the settle delay
};

struct Fixture
{
    ManualClock clock;
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    MemorySerialBackend::Port& port = backend->AddPort(1);
    std::unique_ptr<RequestCycle> cycle;
    std::unique_ptr<CycleRecorder> seen;
    std::unique_ptr<LineCounters> counters;
    QList<std::pair<uint32_t, QByteArray>> due; // when, what reaches the port
    Echo echo = Echo::None;
    QMap<QByteArray, QByteArray> answers; // the module's reply to each request; none: silent

    Fixture()
    {
        PComm::UseBackend(backend);
        cycle = std::make_unique<RequestCycle>(clock.MakeSeams(&prompt));
        seen = std::make_unique<CycleRecorder>(*cycle, kStart);
        // Fed as the status bar's counters are.
        counters = std::make_unique<LineCounters>(clock.NewTimer());
        counters->SetReplyWait([this](qsizetype bytes) { return cycle->ReplyWaitMs(bytes); });
        QObject::connect(cycle.get(), &RequestCycle::FrameSent, counters.get(), &LineCounters::FrameSent);
        QObject::connect(cycle.get(), &RequestCycle::ReplyAccepted, counters.get(), &LineCounters::ReplyAccepted);
        QObject::connect(cycle.get(), &RequestCycle::FrameDropped, counters.get(), &LineCounters::FrameDropped);
        cycle->SetAllowMonitor(true);
        cycle->CreatePortObject();
        [&] { QCOMPARE(cycle->oComm()->OpenComm(1, 9600, 0, 0), 0); }();
        port.onWrite = [this](MemorySerialBackend::Port&, const QByteArray& frame) { OnWrite(frame); };
    }
    ~Fixture()
    {
        counters.reset();
        seen.reset();
        cycle.reset();
        PComm::UseBackend(nullptr);
    }
    void OnWrite(const QByteArray& frame)
    {
        const QByteArray reply = answers.value(frame);
        switch (echo) {
        case Echo::None:
            if (!reply.isEmpty())
                due.append({clock.Now() + 30, reply});
            break;
        case Echo::Ahead: due.append({clock.Now() + 30, frame + reply}); break;
        case Echo::TwoFrames:
            due.append({clock.Now() + 12, frame});
            if (!reply.isEmpty())
                due.append({clock.Now() + 250, reply});
            break;
        }
    }
    // A button's request, and the clock on until its reply is taken or its wait has passed.
    void Press(int32_t code, const QByteArray& frame)
    {
        cycle->SetPendingCmd(code);
        cycle->SendCommand(GetHEXString(frame.left(frame.size() - 2)));
        for (int ms = 0; ms < 5000 && (cycle->ReplyAwaited() || !due.isEmpty()); ++ms) {
            for (qsizetype i = 0; i < due.size();) {
                if (clock.Now() >= due[i].first)
                    port.Feed(due.takeAt(i).second);
                else
                    ++i;
            }
            clock.Advance(1);
        }
        clock.Advance(1000); // anything still gathered is taken
    }
    // What the line has shown of its echo before: a read answered with (1) or without (0) its echo.
    void Teach(int echoes)
    {
        if (echoes < 0)
            return;
        const Echo was = echo;
        echo = echoes == 1 ? Echo::Ahead : Echo::None;
        answers.insert(kReadBoth, kReadBothReply);
        Press(6, kReadBoth);
        echo = was;
        seen->decoded.clear();
        seen->log = kStart;
        counters->Reset();
    }
};

} // namespace

Q_DECLARE_METATYPE(Echo)

class tst_requestcycle_echo : public QObject
{
    Q_OBJECT
private slots:
    void replyBehindTheEcho_data()
    {
        QTest::addColumn<Echo>("echo");
        QTest::addColumn<int>("knownBefore"); // -1 not known, 0 no echo, 1 echoes
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");   // the module's; empty: silent
        QTest::addColumn<QByteArray>("accepted"); // empty: none
        QTest::addColumn<QByteArray>("dropped");  // empty: none
        QTest::addColumn<int>("learnt");          // -1 not known, 0 no echo, 1 echoes
        const QByteArray none;
        // clang-format off
        QTest::newRow("plain: read")                 << Echo::None  << -1 << kRead  << kReadReply << kReadReply << none     << 0;
        QTest::newRow("plain: damaged")              << Echo::None  << -1 << kRead  << kDamaged   << none       << kDamaged << -1;
        QTest::newRow("plain: refusal")              << Echo::None  << -1 << kRead  << kRefusal   << kRefusal   << none     << -1;
        QTest::newRow("plain: write")                << Echo::None  << -1 << kWrite << kWrite     << kWrite     << none     << -1;
        QTest::newRow("plain: write, known plain")   << Echo::None  <<  0 << kWrite << kWrite     << kWrite     << none     << 0;
        QTest::newRow("echo: read")                  << Echo::Ahead << -1 << kRead  << kReadReply << kReadReply << none     << 1;
        QTest::newRow("echo: read, known")           << Echo::Ahead <<  1 << kRead  << kReadReply << kReadReply << none     << 1;
        QTest::newRow("echo: two registers")         << Echo::Ahead << -1 << kReadBoth << kReadBothReply << kReadBothReply << none << 1;
        QTest::newRow("echo: refusal")               << Echo::Ahead << -1 << kRead  << kRefusal   << kRefusal   << none     << 1;
        QTest::newRow("echo: damaged reply")         << Echo::Ahead << -1 << kRead  << kDamaged   << none       << kDamaged << -1;
        QTest::newRow("echo: read, silent module")   << Echo::Ahead << -1 << kRead  << none       << none       << none     << 1;
        QTest::newRow("echo: read, two frames")      << Echo::TwoFrames << -1 << kRead << kReadReply << kReadReply << none << 1;
        QTest::newRow("echo: write, echo and reply") << Echo::Ahead << -1 << kWrite << kWrite     << kWrite     << none     << 1;
        QTest::newRow("echo: write, lone copy, known")   << Echo::Ahead << 1 << kWrite << none   << none       << none     << 1;
        QTest::newRow("echo: write, two frames, known")  << Echo::TwoFrames << 1 << kWrite << kWrite << kWrite << none << 1;
        // Not known to echo, a write's lone copy is its reply, as on a plain line.
        QTest::newRow("echo: write, lone copy, not known") << Echo::Ahead << -1 << kWrite << none << kWrite    << none     << -1;
        // clang-format on
    }
    void replyBehindTheEcho()
    {
        QFETCH(Echo, echo);
        QFETCH(int, knownBefore);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, accepted);
        QFETCH(QByteArray, dropped);
        QFETCH(int, learnt);
        Fixture f;
        f.Teach(knownBefore);
        f.echo = echo;
        if (!answer.isEmpty())
            f.answers.insert(request, answer);
        QSignalSpy overdue(f.cycle.get(), &RequestCycle::ReplyOverdue);
        f.Press(2, request);

        QCOMPARE(f.seen->decoded.size(), accepted.isEmpty() ? 0 : 1);
        if (!accepted.isEmpty()) {
            QCOMPARE(f.seen->decoded[0].code, 2);
            QCOMPARE(f.seen->decoded[0].reply, accepted);
            QCOMPARE(f.cycle->ReplyBytes(), accepted);
        }
        QCOMPARE(f.seen->dropped, dropped.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{dropped});
        // The log shows the request and the reply, never the echo.
        QString log = kStart + Logged(RequestCycle::SentLabel, request);
        if (!accepted.isEmpty())
            log += Logged(RequestCycle::ReceivedLabel, accepted);
        QCOMPARE(f.seen->log, log);
        // The counters as the status bar shows them: the echo is neither a reply nor dropped.
        const bool answered = !accepted.isEmpty() || !dropped.isEmpty();
        const LineCounts counts{1, accepted.isEmpty() ? 0 : 1, dropped.isEmpty() ? 0 : 1, accepted == kRefusal ? 1 : 0,
                                accepted.isEmpty() ? 1 : 0};
        QCOMPARE(f.counters->Counts(), counts);
        QCOMPARE(overdue.size(), answered ? 0 : 1);
        QCOMPARE(f.cycle->LineEchoes(), learnt < 0 ? std::nullopt : std::optional<bool>(learnt == 1));
        QVERIFY(!f.cycle->ReplyAwaited());
        QCOMPARE(f.cycle->oComm()->DataLen(), 0);
        QVERIFY(f.prompt.messages.isEmpty());
    }

    // Behind the echo the reply is taken exactly when it is on a plain line: the
    // settle delay after the port object reported the frame.
    void theReplyIsTakenWhenThePortObjectReportedIt_data()
    {
        QTest::addColumn<bool>("echo");
        QTest::newRow("plain") << false;
        QTest::newRow("echo") << true;
    }
    void theReplyIsTakenWhenThePortObjectReportedIt()
    {
        QFETCH(bool, echo);
        Fixture f;
        f.cycle->SetPendingCmd(2);
        f.cycle->SendCommand(QStringLiteral("01 03 00 28 00 01"));
        f.port.Feed(echo ? kRead + kReadReply : kReadReply);
        f.clock.Advance(50); // read
        f.clock.Advance(100);
        QVERIFY(!f.cycle->Timer1()->isActive());
        f.clock.Advance(50); // frame reported at t=200
        QVERIFY(f.cycle->Timer1()->isActive());
        f.clock.Advance(299);
        QVERIFY(f.seen->decoded.isEmpty());
        f.clock.Advance(1);
        QCOMPARE(f.seen->decoded.size(), 1);
        QCOMPARE(f.seen->decoded[0].reply, kReadReply);
    }

    // A write's lone copy on a line known to echo is its echo: taken off, the
    // reply is still awaited, and a copy that comes after it is the reply.
    void aCopyAfterTheEchoTakenAloneIsTheReply()
    {
        Fixture f;
        f.Teach(1);
        f.cycle->SetPendingCmd(0);
        f.cycle->SendCommand(QStringLiteral("01 06 00 2C 00 05"));
        f.port.Feed(kWrite);
        // Reported, then taken after the settle delay: the echo alone.
        QVERIFY(f.clock.AdvanceUntil([&] { return f.cycle->Timer1()->isActive(); }, 1000));
        QVERIFY(f.clock.AdvanceUntil([&] { return !f.cycle->Timer1()->isActive(); }, 1000));
        QCOMPARE(f.cycle->oComm()->DataLen(), 0);
        QVERIFY(f.cycle->ReplyAwaited());
        QVERIFY(f.seen->decoded.isEmpty());
        f.port.Feed(kWrite);
        f.clock.Advance(1000);
        QCOMPARE(f.seen->decoded.size(), 1);
        QCOMPARE(f.seen->decoded[0].reply, kWrite);
        QVERIFY(f.seen->dropped.isEmpty());
    }

    // Two requests out before anything was taken: the bytes cannot be told apart
    // as echo and reply, and are tested whole, as on a plain line.
    void afterTwoRequestsNoEchoIsTold()
    {
        Fixture f;
        f.cycle->SetPendingCmd(2);
        f.cycle->SendCommand(QStringLiteral("01 06 00 2C 00 05"));
        f.cycle->SendCommand(QStringLiteral("01 06 00 2C 00 05"));
        f.port.Feed(kWrite + kWrite);
        f.clock.Advance(1000);
        QVERIFY(f.seen->decoded.isEmpty());
        QCOMPARE(f.seen->dropped, QList<QByteArray>{kWrite + kWrite});
        QCOMPARE(f.cycle->LineEchoes(), std::nullopt);
    }

    // The newest button replaces an older one behind the echo too: the reply
    // taken is decoded under the code set last.
    void theNewestButtonsCodeTakesTheReply()
    {
        Fixture f;
        f.cycle->SetPendingCmd(2);
        f.cycle->SendCommand(QStringLiteral("01 03 00 28 00 01"));
        f.cycle->SetPendingCmd(3);
        f.port.Feed(kRead + kReadReply);
        f.clock.Advance(1000);
        QCOMPARE(f.seen->decoded.size(), 1);
        QCOMPARE(f.seen->decoded[0].code, 3);
        QCOMPARE(f.seen->decoded[0].reply, kReadReply);
    }

    // A button pressed while a tool's reply is awaited is held, and goes out once
    // the tool's reply is in: each reply behind its echo under its own code.
    void aHeldButtonGoesOutAfterTheToolsReply()
    {
        Fixture f;
        f.echo = Echo::Ahead;
        f.answers.insert(kRead, kReadReply);
        f.answers.insert(kReadBoth, kReadBothReply);
        f.cycle->SendToolRequest(9100, QByteArray::fromHex("01 03 00 28 00 02"));
        f.Press(2, kRead);
        QCOMPARE(f.seen->sent, (QList<QByteArray>{kReadBoth, kRead}));
        QCOMPARE(f.seen->decoded.size(), 2);
        QCOMPARE(f.seen->decoded[0].code, 9100);
        QCOMPARE(f.seen->decoded[0].reply, kReadBothReply);
        QCOMPARE(f.seen->decoded[1].code, 2);
        QCOMPARE(f.seen->decoded[1].reply, kReadReply);
        QVERIFY(f.seen->dropped.isEmpty());
        QVERIFY(!f.cycle->ButtonHeld());
    }

    // What the frames taught is forgotten when the port is opened again.
    void aReopenedPortForgetsTheEcho()
    {
        Fixture f;
        QSignalSpy changed(f.cycle.get(), &RequestCycle::LineEchoesChanged);
        f.Teach(1);
        QCOMPARE(f.cycle->LineEchoes(), std::optional(true));
        f.cycle->oComm()->CloseComm();
        QCOMPARE(f.cycle->oComm()->OpenComm(1, 9600, 0, 0), 0);
        f.answers.insert(kWrite, kWrite);
        f.Press(0, kWrite); // a plain line now: the write's lone copy is its reply
        QCOMPARE(f.cycle->LineEchoes(), std::nullopt);
        QCOMPARE(f.seen->decoded.size(), 1);
        QCOMPARE(changed.size(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_requestcycle_echo)
#include "tst_requestcycle_echo.moc"
