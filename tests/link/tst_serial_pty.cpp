// The serial spine over a real pseudo-terminal: the test holds the master side and
// plays the module; the request cycle reaches the terminal side as COM3 through
// ZRV7716_PORTS and Qt Serial Port, with real timers.
#include "CycleRecorder.h"
#include "Module1.h"
#include "PComm.h"
#include "Prompt.h"
#include "PseudoTerminal.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "RequestCycle.h"

#include <QTest>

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
        RequestCycle cycle(Seams::Real(&prompt));
        CycleRecorder seen(cycle);
        cycle.SetAllowMonitor(true);
        cycle.CreatePortObject();
        QList<int32_t> ports;
        const int32_t count = cycle.oComm()->GetComPortList(ports);
        QVERIFY(ports.first(count).contains(3));
        // The terminal has no modem-control lines; raising DTR and RTS must not stop the open.
        QCOMPARE(cycle.oComm()->OpenComm(3, 9600, 0, 0), 0);

        cycle.SetPendingCmd(2);
        cycle.SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QTRY_COMPARE_WITH_TIMEOUT(master.Received(), QByteArray::fromHex("0103002800010402"), 2000);

        // The reply holds bytes a cooked line would eat or translate.
        const QByteArray reply = WithCRC(QByteArray::fromHex("0103040A0D1113"));
        QVERIFY(master.Write(reply));
        QTRY_COMPARE_WITH_TIMEOUT(seen.decoded.size(), 1, 3000);
        QCOMPARE(seen.decoded[0].reply, reply);
        QVERIFY(seen.log.contains(QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02\r\n")));
        QVERIFY(seen.log.endsWith(QStringLiteral("接收: \r\n") + GetHEXString(reply) + QStringLiteral("\r\n")));
        QVERIFY(prompt.messages.isEmpty());

        cycle.oComm()->CloseComm();
        cycle.ReleasePortObject();
        PComm::UseBackend(nullptr);
        qunsetenv("ZRV7716_PORTS");
    }
};

QTEST_MAIN(tst_serial_pty)
#include "tst_serial_pty.moc"
