// The command line's RTU master as a request line: each outcome of a
// transaction reaches the sender as the window's cycle would hand it on, a
// core job runs on it end to end against a scripted module, and over a serial
// port the transaction waits for its reply on the event loop without holding it.

#include "CalibrationRun.h"
#include "ManualClock.h"
#include "MasterRequestLine.h"
#include "Module1.h"
#include "PseudoTerminal.h"
#include "RecordingPrompt.h"
#include "RegisterMap.h"
#include "RtuFrame.h"
#include "ScriptedRtuWire.h"

#include <QCoreApplication>
#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// A module on the scripted line: reads of its registers and single writes,
// answered 10 ms after the request.
class ScriptedModule
{
public:
    QMap<uint16_t, uint16_t> registers{{Reg::Offset1, 0}, {Reg::TemperatureTenths1, 253}};

    std::vector<ScriptedRtuWire::Chunk> Answer(const QByteArray& request)
    {
        const auto word = [&](int at) { return uint16_t(uint8_t(request[at]) << 8 | uint8_t(request[at + 1])); };
        const uint8_t station = uint8_t(request[0]);
        if (uint8_t(request[1]) == ModbusFunction::WriteSingle) {
            registers[word(2)] = word(4);
            return {{10000, request}};
        }
        QByteArray body;
        body.append(char(station)).append(char(ModbusFunction::ReadHolding)).append(char(2 * word(4)));
        for (uint16_t a = word(2); a < word(2) + word(4); ++a)
            body.append(char(registers.value(a) >> 8)).append(char(registers.value(a) & 0xFF));
        return {{10000, WithCRC(body)}};
    }
};

RtuLine Line(int retries)
{
    RtuLine line;
    line.timeoutMs = 100;
    line.retries = retries;
    return line;
}

const QByteArray kReadTemp1 = QByteArray::fromHex("010300280001");

// A master on a pseudo-terminal whose other end the test plays: a serial port
// with real waits, 2 s for a reply.
struct MasterOnPty
{
    PseudoTerminal pty;
    RtuMaster master;
    bool Open()
    {
        RtuLine settings = Line(0);
        settings.device = pty.path();
        settings.timeoutMs = 2000;
        return !pty.path().isEmpty() && master.Open(settings).kind == SerialErrorKind::None;
    }
};

} // namespace

class tst_masterrequestline : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: silent; "hang": the line hangs up
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("gone");

        const QByteArray reply = WithCRC(QByteArray::fromHex("01030200fd"));
        QByteArray damaged = reply;
        damaged[4] = char(damaged[4] ^ 0x01);
        QTest::newRow("reply") << reply << "accepted" << 1 << false;
        QTest::newRow("exception reply is handed on") << ExceptionReply(1, 0x03, 2) << "accepted" << 1 << false;
        QTest::newRow("damaged reply, tried again") << damaged << "dropped" << 2 << false;
        QTest::newRow("silent, tried again") << QByteArray() << "overdue" << 2 << false;
        QTest::newRow("hung up") << QByteArray("hang") << "overdue" << 1 << true;
    }
    void outcomes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, signal);
        QFETCH(int, attempts);
        QFETCH(bool, gone);

        auto wire = std::make_unique<ScriptedRtuWire>([&](int, const QByteArray&) {
            if (answer == "hang")
                return std::vector<ScriptedRtuWire::Chunk>{{1000, {}, true}};
            if (answer.isEmpty())
                return std::vector<ScriptedRtuWire::Chunk>{};
            return std::vector<ScriptedRtuWire::Chunk>{{10000, answer}};
        });
        ScriptedRtuWire& played = *wire;
        RtuMaster master;
        QCOMPARE(master.Attach(std::move(wire), Line(1)).kind, SerialErrorKind::None);
        MasterRequestLine line(master);
        QSignalSpy sent(&line, &RequestLine::FrameSent);
        QSignalSpy accepted(&line, &RequestLine::ReplyAccepted);
        QSignalSpy dropped(&line, &RequestLine::FrameDropped);
        QSignalSpy overdue(&line, &RequestLine::ReplyOverdue);

        line.Send(7, kReadTemp1);
        // Announced inside Send, with its CRC; the reply is awaited until the loop runs the transaction.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0][0].toByteArray(), WithCRC(QByteArray::fromHex("010300280001")));
        QVERIFY(line.ReplyAwaited());
        QVERIFY(played.sent.empty());

        QTRY_VERIFY(!line.ReplyAwaited());
        QCOMPARE(accepted.size() + dropped.size() + overdue.size(), 1);
        QCOMPARE(signal == "accepted", accepted.size() == 1);
        QCOMPARE(signal == "dropped", dropped.size() == 1);
        QCOMPARE(signal == "overdue", overdue.size() == 1);
        if (signal == "accepted") {
            QCOMPARE(accepted[0][0].toInt(), 7);
            QCOMPARE(accepted[0][1].toByteArray(), answer);
        }
        QCOMPARE(line.LastReply().attempts, attempts);
        QCOMPARE(int(played.sent.size()), attempts);
        QCOMPARE(line.DeviceGone(), gone);

        // A line gone sends nothing more, and the sender still hears that no reply came.
        if (gone) {
            line.Send(8, kReadTemp1);
            QTRY_COMPARE(overdue.size(), 2);
            QCOMPARE(int(played.sent.size()), attempts);
        }
    }

    // No request sends nothing, and its sender is not left waiting.
    void emptyRequest()
    {
        auto wire = std::make_unique<ScriptedRtuWire>(
            [](int, const QByteArray&) { return std::vector<ScriptedRtuWire::Chunk>{}; });
        ScriptedRtuWire& played = *wire;
        RtuMaster master;
        QCOMPARE(master.Attach(std::move(wire), Line(0)).kind, SerialErrorKind::None);
        MasterRequestLine line(master);
        QSignalSpy overdue(&line, &RequestLine::ReplyOverdue);
        line.Send(1, QByteArray());
        QTRY_COMPARE(overdue.size(), 1);
        QVERIFY(played.sent.empty());
    }

    // The window's one-point calibration, run on the command line's master against a module.
    void calibrationRunsOnTheMaster()
    {
        ScriptedModule module;
        auto wire =
            std::make_unique<ScriptedRtuWire>([&](int, const QByteArray& request) { return module.Answer(request); });
        ScriptedRtuWire& played = *wire;
        RtuMaster master;
        QCOMPARE(master.Attach(std::move(wire), Line(1)).kind, SerialErrorKind::None);
        MasterRequestLine line(master);

        RecordingPrompt prompt;
        CalibrationRun run({&line, Seams::Real(&prompt), [] { return QStringLiteral("1"); }, [] { return false; }});
        QStringList done;
        QList<CalibrationRun::Failure> failures;
        connect(&run, &CalibrationRun::Done, [&](const QString& offset, const Reading&) { done << offset; });
        connect(&run, &CalibrationRun::Failed,
                [&](CalibrationRun::Failure f, const CalibrationResult&) { failures << f; });
        JobLoop loop;
        loop.EndOn(&run, &CalibrationRun::Done);
        loop.EndOn(&run, &CalibrationRun::Failed);
        run.Start(1, QStringLiteral("25.00"), 3);
        loop.Run();

        QCOMPARE(failures, QList<CalibrationRun::Failure>{});
        QCOMPARE(done, QStringList{QStringLiteral("-0.3")});
        QCOMPARE(module.registers[Reg::Offset1], uint16_t(-30));
        // Offset, three readings, the write, the read-back, the reading after it: one try each.
        QCOMPARE(int(played.sent.size()), 7);
        QCOMPARE(line.Transactions(), 7);
    }

    // On a serial port the transaction waits for its reply on the event loop:
    // other timers run meanwhile, and the module here is such a timer, so a
    // wait that held the loop would hear nothing before its time-out.
    void waitsOnTheEventLoop()
    {
        MasterOnPty on;
        QVERIFY(on.Open());
        PseudoTerminal& pty = on.pty;
        RtuMaster& master = on.master;
        MasterRequestLine line(master);
        QSignalSpy accepted(&line, &RequestLine::ReplyAccepted);
        QSignalSpy overdue(&line, &RequestLine::ReplyOverdue);

        const QByteArray request = WithCRC(QByteArray::fromHex("010300280001"));
        const QByteArray reply = WithCRC(QByteArray::fromHex("01030200fd"));
        int ticksWhileAwaited = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ticksWhileAwaited += line.ReplyAwaited() ? 1 : 0; });
        ticker.start(5);
        QByteArray heard;
        QTimer module;
        module.setSingleShot(true);
        connect(&module, &QTimer::timeout, [&] {
            heard = pty.Received();
            pty.Write(reply);
        });

        line.Send(3, kReadTemp1);
        module.start(60);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size() + overdue.size(), 1, 5000);
        QCOMPARE(heard, request);
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(accepted[0][1].toByteArray(), reply);
        QVERIFY2(ticksWhileAwaited >= 3, qPrintable(QString::number(ticksWhileAwaited)));
        QVERIFY(!line.ReplyAwaited());
    }

    // A request sent while another is on the line waits its turn: one
    // transaction at a time, the newest request next.
    void requestWaitsForTheOneOnTheLine()
    {
        MasterOnPty on;
        QVERIFY(on.Open());
        PseudoTerminal& pty = on.pty;
        RtuMaster& master = on.master;
        MasterRequestLine line(master);
        QList<int> codes;
        connect(&line, &RequestLine::ReplyAccepted, [&](int32_t code, const QByteArray&) { codes << int(code); });

        line.Send(1, kReadTemp1);
        QTRY_VERIFY(master.Busy());
        line.Send(2, QByteArray::fromHex("010300290001"));
        QTest::qWait(30);
        // The first request alone is on the line.
        QCOMPARE(pty.Received(), WithCRC(QByteArray::fromHex("010300280001")));
        pty.Forget();
        pty.Write(WithCRC(QByteArray::fromHex("01030200fd")));
        QTRY_COMPARE_WITH_TIMEOUT(pty.Received(), WithCRC(QByteArray::fromHex("010300290001")), 3000);
        pty.Write(WithCRC(QByteArray::fromHex("01030200fe")));
        QTRY_COMPARE_WITH_TIMEOUT(codes, (QList<int>{1, 2}), 3000);
        QCOMPARE(line.Transactions(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_masterrequestline)
#include "tst_masterrequestline.moc"
