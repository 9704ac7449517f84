// The tool under faults on the line, with real timers: a module that disappears
// during a request and during an auto-search, and replies that arrive in pieces.
// The flood of noise is tst_noise_flood.
#include "Module1.h"
#include "PseudoTerminal.h"
#include "SimProcess.h"
#include "WindowOnDevice.h"
#include "frmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

class tst_line_faults : public QObject
{
    Q_OBJECT
private slots:
    void moduleUnpluggedDuringRequestThenBack()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyZRV"));
        auto sim = std::make_unique<SimProcess>();
        QVERIFY2(sim->start({"--link", link, "--fixed-temp", "25.3", "--unplug-after", "1"}),
                 qPrintable(sim->errorString()));
        WindowOnDevice tool(link);
        frmMain& w = *tool.window;
        QVERIFY(tool.Open());
        w.Command8_Click();
        QTRY_COMPARE_WITH_TIMEOUT(w.CH1->text(), QStringLiteral("25.3"), 5000);

        // The module goes away; a request now goes out on a dead line.
        QVERIFY(sim->waitForExit(5000));
        w.Command8_Click();
        QTest::qWait(800); // nothing may come of it, neither a value nor a message
        QCOMPARE(w.CH1->text(), QStringLiteral(" "));
        QVERIFY(tool.prompt.messages.isEmpty());

        // The panel still closes the port; a module that is back opens and answers.
        w.cmdClosePort_Click();
        QVERIFY(!w.oComm()->PortOpen());
        QVERIFY(w.cmdOpenPort->isEnabled());
        sim = std::make_unique<SimProcess>();
        QVERIFY2(sim->start({"--link", link, "--fixed-temp", "25.4"}), qPrintable(sim->errorString()));
        // The list follows the hardware: COM3 left it with the module and is back with it.
        QTRY_VERIFY_WITH_TIMEOUT(w.ComboPort->findText(QStringLiteral("COM3")) >= 0, 5000);
        QVERIFY(tool.Open());
        w.Command8_Click();
        QTRY_COMPARE_WITH_TIMEOUT(w.CH1->text(), QStringLiteral("25.4"), 5000);
    }

    void moduleUnpluggedWithThePortOpenCostsNoCpuAndComesBack()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyZRV"));
        auto sim = std::make_unique<SimProcess>();
        QVERIFY2(sim->start({"--link", link, "--fixed-temp", "25.3", "--unplug-after", "1"}),
                 qPrintable(sim->errorString()));
        WindowOnDevice tool(link);
        frmMain& w = *tool.window;
        QVERIFY(tool.Open(QStringLiteral("9600")));
        w.Command8_Click();
        QTRY_COMPARE_WITH_TIMEOUT(w.CH1->text(), QStringLiteral("25.3"), 5000);

        // The module goes away and the port stays open.
        QVERIFY(sim->waitForExit(5000));
        QTRY_VERIFY_WITH_TIMEOUT(w.oComm()->LineGone(), 5000);
        QVERIFY(w.oComm()->PortOpen());
        // Two seconds with requests on the dead line: a spinning loop would burn them whole.
        timespec start{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        for (int i = 0; i < 4; ++i) {
            w.Command8_Click();
            QTest::qWait(500);
        }
        timespec end{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        const double spentMs = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
        QVERIFY2(spentMs < 600.0, qPrintable(QStringLiteral("%1 ms of CPU in 2 s").arg(spentMs)));
        QVERIFY(tool.prompt.messages.isEmpty());

        // The module is back at the same link, which now leads to another terminal
        // (the one it had is taken): the port opens again by itself and answers.
        PseudoTerminal takesTheOldNumber;
        sim = std::make_unique<SimProcess>();
        QVERIFY2(sim->start({"--link", link, "--fixed-temp", "25.4"}), qPrintable(sim->errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!w.oComm()->LineGone(), 5000);
        QVERIFY(w.oComm()->PortOpen());
        w.Command8_Click();
        QTRY_COMPARE_WITH_TIMEOUT(w.CH1->text(), QStringLiteral("25.4"), 5000);
    }

    void moduleUnpluggedDuringAutoSearchThenFound()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyZRV"));
        auto sim = std::make_unique<SimProcess>();
        QVERIFY2(sim->start({"--link", link}), qPrintable(sim->errorString()));
        WindowOnDevice tool(link);
        frmMain& w = *tool.window;
        w.Combt->setCurrentIndex(0);

        w.Command1_Click();
        QTRY_VERIFY_WITH_TIMEOUT(w.MonitorText().contains(QStringLiteral("开始检测: COM-3, 波特率 = 600")), 10000);
        sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!w.SearchRunning(), 20000);
        QVERIFY(w.MonitorText().endsWith(QStringLiteral("检测完成!\r\n")));
        QVERIFY(!w.MonitorText().contains(QStringLiteral("通讯正常")));
        QCOMPARE(w.Combt->currentText(), QStringLiteral("300"));
        QVERIFY(w.Command1->isEnabled());

        sim = std::make_unique<SimProcess>();
        QVERIFY2(sim->start({"--link", link}), qPrintable(sim->errorString()));
        // The list follows the hardware: COM3 left it with the module and is back with it.
        QTRY_VERIFY_WITH_TIMEOUT(w.ComboPort->findText(QStringLiteral("COM3")) >= 0, 5000);
        w.Command1_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.SearchRunning(), 20000);
        QCOMPARE(w.ComboPort->currentText(), QStringLiteral("COM3"));
        QCOMPARE(w.Combt->currentText(), QStringLiteral("9600"));
        QVERIFY(tool.prompt.messages.isEmpty());
    }

    void replyInPieces_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<bool>("decoded");
        // Pauses under 100 ms keep one frame.
        QTest::newRow("pauses of 60 ms") << 60 << true;
        // A pause longer than the frame gap plus the 300 ms settle delay makes two
        // frames that are taken apart; each fails the CRC and is dropped.
        QTest::newRow("a pause of 700 ms") << 700 << false;
    }
    void replyInPieces()
    {
        QFETCH(int, pauseMs);
        QFETCH(bool, decoded);
        PseudoTerminal master;
        WindowOnDevice tool(master.path());
        frmMain& w = *tool.window;
        QVERIFY(tool.Open());
        const QString before = w.MonitorText();
        w.Command8_Click();
        QTRY_COMPARE_WITH_TIMEOUT(master.Received().size(), 8, 2000);
        const QByteArray frame = OneRegisterReply(252);
        for (int i = 0; i < frame.size(); i += 3) {
            master.Write(frame.mid(i, 3));
            QTest::qWait(pauseMs);
        }
        // Every byte taken from the line and judged: the request's wait is over, nothing is left to settle.
        QTRY_VERIFY_WITH_TIMEOUT(!w.Cycle().ReplyAwaited() && w.oComm()->DataLen() == 0 && !w.Timer1()->isActive(),
                                 5000);
        QCOMPARE(w.CH1->text(), decoded ? QStringLiteral("25.2") : QStringLiteral(" "));
        QCOMPARE(w.MonitorText().contains(QStringLiteral("接收")), decoded);
        QVERIFY(tool.prompt.messages.isEmpty());
    }
};

QTEST_MAIN(tst_line_faults)
#include "tst_line_faults.moc"
