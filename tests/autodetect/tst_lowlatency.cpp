// The adapter's hand-over as the scan learns it: from the driver's low-latency
// flag and FTDI's latency timer in sysfs, and the worst where neither tells.
#include "LowLatency.h"
#include "PseudoTerminal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_lowlatency : public QObject
{
    Q_OBJECT
private slots:
    void handOver_data()
    {
        QTest::addColumn<bool>("flagOn");
        QTest::addColumn<int>("timerMs"); // -1: no latency timer (not an FTDI adapter, or a pty)
        QTest::addColumn<int>("expected");
        QTest::newRow("FTDI, default timer") << false << 16 << 16;
        QTest::newRow("FTDI, low latency") << true << 16 << 1;
        QTest::newRow("FTDI, timer set to 2") << false << 2 << 2;
        QTest::newRow("FTDI, timer 0 reads as 1") << false << 0 << 1;
        QTest::newRow("other adapter, low latency: it does not say") << true << -1 << 16;
        QTest::newRow("no flag, no timer") << false << -1 << 16;
    }
    void handOver()
    {
        QFETCH(bool, flagOn);
        QFETCH(int, timerMs);
        QFETCH(int, expected);
        QCOMPARE(LowLatency::HandOverMs(flagOn, timerMs < 0 ? std::nullopt : std::optional<int>(timerMs)), expected);
    }

    // The timer of the tty a path leads to, through a symbolic link as /dev/serial/by-id gives.
    void latencyTimerFromSysfs()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("class/tty/ttyUSB7/device")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("dev")));
        QFile timer(root.filePath(QStringLiteral("class/tty/ttyUSB7/device/latency_timer")));
        QVERIFY(timer.open(QIODevice::WriteOnly));
        timer.write("16\n");
        timer.close();
        QFile device(root.filePath(QStringLiteral("dev/ttyUSB7")));
        QVERIFY(device.open(QIODevice::WriteOnly));
        device.close();
        const QString link = root.filePath(QStringLiteral("usb-FTDI_FT232R_A1-if00-port0"));
        QVERIFY(QFile::link(device.fileName(), link));

        QCOMPARE(LowLatency::LatencyTimerMs(device.fileName(), root.path()), std::optional<int>(16));
        QCOMPARE(LowLatency::LatencyTimerMs(link, root.path()), std::optional<int>(16));
        QCOMPARE(LowLatency::LatencyTimerMs(QStringLiteral("/dev/ttyS0"), root.path()), std::nullopt);
        QCOMPARE(LowLatency::LatencyTimerMs(QString(), root.path()), std::nullopt);
        // The adapter's timer tells the hand-over, even where it is the worst one assumed.
        const LowLatency::Grant told = LowLatency::Ask(-1, link, root.path());
        QVERIFY(told.handOverTold);
        QCOMPARE(told.handOverMs, 16);
    }

    // A pty has no serial driver: the flag cannot be set and the worst hand-over is assumed.
    void aPseudoTerminalGrantsNothing()
    {
        PseudoTerminal pty;
        QVERIFY(!pty.path().isEmpty());
        const int fd = ::open(pty.path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        const LowLatency::Grant grant = LowLatency::Ask(fd, pty.path());
        QVERIFY(!grant.flagOn);
        QVERIFY(!grant.changed);
        QVERIFY(!grant.handOverTold);
        QCOMPARE(grant.handOverMs, LowLatency::kWorstHandOverMs);
        LowLatency::Restore(fd, grant);
        ::close(fd);
        QCOMPARE(LowLatency::Ask(-1, pty.path()).handOverMs, LowLatency::kWorstHandOverMs);
    }
};

QTEST_GUILESS_MAIN(tst_lowlatency)
#include "tst_lowlatency.moc"
