#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "Prompt.h"
#include "RequestCycleWindow.h"

#include <QTest>

namespace {

// The cycle with a decode step that only records what it was given.
class RecordingWindow final : public RequestCycleWindow
{
public:
    using RequestCycleWindow::RequestCycleWindow;
    struct Decoded { int32_t code; QByteArray reply; };
    QList<Decoded> decoded;

protected:
    void DecodeReply() override { decoded.append({PendingCmd, ReplyBytes}); }
};

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

const QString kStart = QStringLiteral("log\r\n");

struct CycleFixture
{
    ManualClock clock;
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    MemorySerialBackend::Port& port = backend->AddPort(1);
    std::unique_ptr<RecordingWindow> window;

    CycleFixture()
    {
        PComm::UseBackend(backend);
        window = std::make_unique<RecordingWindow>(clock.MakeSeams(&prompt));
        window->AllowMonitor = true;
        window->SetMonitorText(kStart);
        window->CreatePortObject();
    }
    ~CycleFixture()
    {
        window.reset();
        PComm::UseBackend(nullptr);
    }
    void Open() { QCOMPARE(window->oComm->OpenComm(1, 9600, 0, 0), 0); }
    // Bytes arrive now; returns after the port object reported them and the settle delay ran.
    void Arrive(const QByteArray& bytes, int settleMs = 300 + 200)
    {
        port.Feed(bytes);
        clock.Advance(settleMs);
    }
};

} // namespace

class tst_requestcycle : public QObject
{
    Q_OBJECT
private slots:
    void sentFrameIsLogged()
    {
        CycleFixture f;
        f.Open();
        f.window->SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(f.port.written, hex("0103002800010402"));
        QCOMPARE(f.window->MonitorText(), kStart + QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02\r\n"));
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void lowerCaseTextIsSentAndLoggedUpperCase()
    {
        CycleFixture f;
        f.Open();
        f.window->SendCommand(QStringLiteral("01 03 00 3c 00 02"));
        QCOMPARE(f.port.written, hex("0103003C00020407"));
        QVERIFY(f.window->MonitorText().endsWith(QStringLiteral("01 03 00 3C 00 02 04 07\r\n")));
    }

    void closedPortShowsMessageAndSendsNothing()
    {
        CycleFixture f;
        f.window->SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(f.prompt.messages.size(), 1);
        QCOMPARE(f.prompt.messages[0].text, QStringLiteral("串口未打开!"));
        QCOMPARE(f.prompt.messages[0].title, QStringLiteral("温度测试仪数据读"));
        QCOMPARE(f.prompt.messages[0].icon, PromptIcon::Information);
        QCOMPARE(f.window->MonitorText(), kStart);
        QVERIFY(f.backend->AllWritten().isEmpty());
    }

    void textThatDoesNotConvertDoesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("not hex") << QStringLiteral("01 03 0x");
        QTest::newRow("double space") << QStringLiteral("01  03");
    }
    void textThatDoesNotConvertDoesNothing()
    {
        QFETCH(QString, text);
        CycleFixture f;
        f.Open();
        f.window->SendCommand(text);
        QVERIFY(f.backend->AllWritten().isEmpty());
        QCOMPARE(f.window->MonitorText(), kStart);
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void monitorOffSendsWithoutLogging()
    {
        CycleFixture f;
        f.Open();
        f.window->AllowMonitor = false;
        f.window->SendCommand(QStringLiteral("01 03 00 28 00 01"));
        f.window->PendingCmd = 2;
        f.Arrive(hex("01030200FD79C5"));
        QCOMPARE(f.port.written.size(), 8);
        QCOMPARE(f.window->decoded.size(), 1);
        QCOMPARE(f.window->MonitorText(), kStart);
    }

    void replyAcceptance_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("good reply") << hex("01030200FD79C5") << true;
        QTest::newRow("exception reply") << WithCRC(hex("018302")) << true;
        QTest::newRow("wrong CRC") << hex("01030200FD79C4") << false;
        QTest::newRow("two bytes") << hex("0102") << false;
        QTest::newRow("one byte") << hex("01") << false;
    }
    void replyAcceptance()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        CycleFixture f;
        f.Open();
        f.window->PendingCmd = 2;
        f.Arrive(reply);
        QCOMPARE(f.window->decoded.size(), accepted ? 1 : 0);
        const QString logged = QStringLiteral("接收: \r\n") + GetHEXString(reply) + QStringLiteral("\r\n");
        QCOMPARE(f.window->MonitorText(), accepted ? kStart + logged : kStart);
        QVERIFY(f.prompt.messages.isEmpty());
        if (accepted) {
            QCOMPARE(f.window->decoded[0].code, 2);
            QCOMPARE(f.window->decoded[0].reply, reply);
        }
        QCOMPARE(f.window->oComm->DataLen(), 0);
    }

    void replyIsTakenAfterTheSettleDelay()
    {
        CycleFixture f;
        f.Open();
        f.window->PendingCmd = 2;
        f.port.Feed(hex("01030200FD79C5"));
        f.clock.Advance(50); // read
        f.clock.Advance(100);
        QVERIFY(!f.window->Timer1->isActive());
        f.clock.Advance(50); // frame reported at t=200
        QVERIFY(f.window->Timer1->isActive());
        f.clock.Advance(299);
        QVERIFY(f.window->decoded.isEmpty());
        f.clock.Advance(1);
        QCOMPARE(f.window->decoded.size(), 1);
        QVERIFY(!f.window->Timer1->isActive());
    }

    void framesWithin300msAreTestedAsOne()
    {
        CycleFixture f;
        f.Open();
        f.window->PendingCmd = 6;
        // Halves of one frame, reported as two frames 250 ms apart: taken together, valid.
        f.port.Feed(hex("01030409C4"));
        f.clock.Advance(250);
        f.port.Feed(hex("F800FB92"));
        f.clock.Advance(600);
        QCOMPARE(f.window->decoded.size(), 1);
        QCOMPARE(f.window->decoded[0].reply, hex("01030409C4F800FB92"));

        // Two whole frames close together fail the CRC as one and are dropped.
        f.port.Feed(hex("01030200FD79C5"));
        f.clock.Advance(250);
        f.port.Feed(hex("01030200FD79C5"));
        f.clock.Advance(600);
        QCOMPARE(f.window->decoded.size(), 1);
    }

    void framesAreIgnoredDuringAutoSearch()
    {
        CycleFixture f;
        f.Open();
        f.window->PendingCmd = -1;
        f.Arrive(hex("01030200FD79C5"), 1000);
        QVERIFY(f.window->decoded.isEmpty());
        QCOMPARE(f.window->MonitorText(), kStart);
        QCOMPARE(f.window->oComm->DataLen(), 7); // left for the search engine
        f.window->Timer1->start();
        f.clock.Advance(300);
        QVERIFY(!f.window->Timer1->isActive());
        QCOMPARE(f.window->oComm->DataLen(), 7);
    }

    void frameWithoutRequestIsLoggedUnderCodeZero()
    {
        CycleFixture f;
        f.Open();
        f.Arrive(hex("01030200FD79C5"));
        QCOMPARE(f.window->decoded.size(), 1);
        QCOMPARE(f.window->decoded[0].code, 0);
        QVERIFY(f.window->MonitorText().endsWith(QStringLiteral("接收: \r\n01 03 02 00 FD 79 C5\r\n")));
    }

    void logAppendsAfterWhatItHolds()
    {
        CycleFixture f;
        f.window->SetMonitorText(QStringLiteral(" "));
        f.window->AddMonitorLine(QStringLiteral("a"));
        f.window->AddMonitorLine(QStringLiteral("b\r\nc"));
        QCOMPARE(f.window->MonitorText(), QStringLiteral(" a\r\nb\r\nc\r\n"));
    }
};

QTEST_MAIN(tst_requestcycle)
#include "tst_requestcycle.moc"
