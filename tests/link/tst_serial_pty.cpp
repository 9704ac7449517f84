// The serial spine over a real pseudo-terminal: the test holds the master side and
// plays the module; the window reaches the terminal side as COM3 through
// ZRV7716_PORTS and Qt Serial Port, with real timers.
#include "Module1.h"
#include "PComm.h"
#include "Prompt.h"
#include "QtSerialBackend.h"
#include "PseudoTerminal.h"
#include "RequestCycleWindow.h"

#include <QTest>


namespace {

class RecordingWindow final : public RequestCycleWindow
{
public:
    using RequestCycleWindow::RequestCycleWindow;
    QList<QByteArray> decoded;

protected:
    void DecodeReply() override { decoded.append(ReplyBytes); }
};

} // namespace

class tst_serial_pty : public QObject
{
    Q_OBJECT
private slots:
    void requestAndReplyOverAPseudoTerminal()
    {
        PseudoTerminal master;
        QVERIFY2(!master.path().isEmpty(), "no pseudo-terminal");
        qputenv("ZRV7716_PORTS", ("COM3=" + master.path()).toLocal8Bit());
        PComm::UseBackend(std::make_shared<QtSerialBackend>());

        RecordingPrompt prompt;
        RecordingWindow window(Seams::Real(&prompt));
        window.AllowMonitor = true;
        window.CreatePortObject();
        QList<int32_t> ports;
        const int32_t count = window.oComm->GetComPortList(ports);
        QVERIFY(ports.first(count).contains(3));
        // The terminal has no modem-control lines; raising DTR and RTS must not stop the open.
        QCOMPARE(window.oComm->OpenComm(3, 9600, 0, 0), 0);

        window.PendingCmd = 2;
        window.SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QTRY_COMPARE_WITH_TIMEOUT(master.Received(), QByteArray::fromHex("0103002800010402"), 2000);

        // The reply holds bytes a cooked line would eat or translate.
        const QByteArray reply = WithCRC(QByteArray::fromHex("0103040A0D1113"));
        QVERIFY(master.Write(reply));
        QTRY_COMPARE_WITH_TIMEOUT(window.decoded.size(), 1, 3000);
        QCOMPARE(window.decoded[0], reply);
        QVERIFY(window.MonitorText().contains(QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02\r\n")));
        QVERIFY(window.MonitorText().endsWith(QStringLiteral("接收: \r\n") + GetHEXString(reply) + QStringLiteral("\r\n")));
        QVERIFY(prompt.messages.isEmpty());

        window.oComm->CloseComm();
        window.ReleasePortObject();
        PComm::UseBackend(nullptr);
        qunsetenv("ZRV7716_PORTS");
    }
};

QTEST_MAIN(tst_serial_pty)
#include "tst_serial_pty.moc"
