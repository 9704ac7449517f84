// The monitor log widget: what it holds after appends, and that it shows what
// the request cycle reports, "发送: " and "接收: " entries in their order.
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "MonitorLog.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "RequestCycle.h"

#include <QTest>

class tst_monitorlog : public QObject
{
    Q_OBJECT
private slots:
    void logAppendsAfterWhatItHolds()
    {
        MonitorLog log;
        log.SetMonitorText(QStringLiteral(" "));
        log.AddMonitorLine(QStringLiteral("a"));
        log.AddMonitorLine(QStringLiteral("b\r\nc"));
        QCOMPARE(log.MonitorText(), QStringLiteral(" a\r\nb\r\nc\r\n"));
    }

    void logShowsWhatTheCycleReports()
    {
        ManualClock clock;
        RecordingPrompt prompt;
        auto backend = std::make_shared<MemorySerialBackend>();
        MemorySerialBackend::Port& port = backend->AddPort(1);
        port.onWrite = [](MemorySerialBackend::Port& p, const QByteArray&) {
            p.Feed(QByteArray::fromHex("01030200FD79C5"));
        };
        PComm::UseBackend(backend);
        {
            RequestCycle cycle(clock.MakeSeams(&prompt));
            MonitorLog log;
            log.SetMonitorText(QStringLiteral("log\r\n"));
            connect(&cycle, &RequestCycle::MonitorLine, &log, &MonitorLog::AddMonitorLine);
            cycle.SetAllowMonitor(true);
            cycle.CreatePortObject();
            QCOMPARE(cycle.oComm()->OpenComm(1, 9600, 0, 0), 0);
            cycle.SetPendingCmd(2);
            cycle.SendCommand(QStringLiteral("01 03 00 28 00 01"));
            clock.Advance(600);
            QCOMPARE(log.MonitorText(), QStringLiteral("log\r\n发送: \r\n01 03 00 28 00 01 04 02\r\n"
                                                       "接收: \r\n01 03 02 00 FD 79 C5\r\n"));
        }
        PComm::UseBackend(nullptr);
    }
};

QTEST_MAIN(tst_monitorlog)
#include "tst_monitorlog.moc"
