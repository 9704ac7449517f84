// A flood of noise on the line, with real timers: 1 MiB of random bytes at the
// window's open port leaves it answering, its memory bounded and silent, and the
// next request and its reply work. Its bounds (a second of delay, tens of
// megabytes) hold on a loaded machine, so it needs no real-time lock and runs
// beside the others; the window reads a tick's worth of bytes at a time, so the
// flood takes most of a minute.
#include "ProcessMemory.h"
#include "PseudoTerminal.h"
#include "WindowOnDevice.h"
#include "frmMain.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QTimer>

class tst_noise_flood : public QObject
{
    Q_OBJECT
private slots:
    void floodOfNoiseThenAGoodReply()
    {
        PseudoTerminal master;
        QVERIFY(!master.path().isEmpty());
        WindowOnDevice tool(master.path());
        frmMain& w = *tool.window;
        QVERIFY(tool.Open(QStringLiteral("115200")));

        // Measure how late a 10 ms timer fires while the noise arrives.
        qint64 worstLateMs = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout,
                         [&] { worstLateMs = std::max(worstLateMs, sinceTick.restart() - 10); });
        probe.start(10);

        QByteArray noise(1024 * 1024, '\0');
        QRandomGenerator rng(7716);
        for (char& c : noise)
            c = static_cast<char>(rng.bounded(256));
        const long before = ResidentKb();
        long peak = before;
        std::unique_ptr<QThread> writer(QThread::create([&] { master.Write(noise); }));
        writer->start();
        while (!writer->isFinished()) {
            QTest::qWait(50);
            peak = std::max(peak, ResidentKb());
        }
        // The flood ends; its bytes fail the CRC and go without a message.
        QTRY_VERIFY_WITH_TIMEOUT(w.oComm()->DataLen() == 0 && !w.Timer1()->isActive(), 10000);
        probe.stop();
        qInfo("1 MiB of noise: worst event-loop delay %lld ms, resident memory +%ld kB", worstLateMs, peak - before);
#ifndef __SANITIZE_ADDRESS__
        // Under AddressSanitizer freed memory waits in its quarantine, so resident
        // memory follows every allocation made and freed: the bound holds for the plain build.
        QVERIFY2(peak - before < 32 * 1024, "memory grew with the noise");
#endif
        QVERIFY2(worstLateMs < 1000, "the window stopped answering");
        QVERIFY(tool.prompt.messages.isEmpty());
        QVERIFY(!w.MonitorText().contains(QStringLiteral("接收")));

        master.Forget();
        w.Command8_Click();
        QTRY_COMPARE_WITH_TIMEOUT(master.Received(), QByteArray::fromHex("0103002800010402"), 2000);
        master.Write(OneRegisterReply(251));
        QTRY_COMPARE_WITH_TIMEOUT(w.CH1->text(), QStringLiteral("25.1"), 3000);
    }
};

QTEST_MAIN(tst_noise_flood)
#include "tst_noise_flood.moc"
