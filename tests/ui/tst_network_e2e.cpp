// The main window on a module reached through the network, in real time: the
// virtual module serves raw TCP (behind a paced line and a USB adapter) or Modbus
// TCP, the port map gives COM20 its URL, and the operator opens COM20 in the
// connection panel, presses the read buttons and sees every reply in its field,
// with nothing dropped. The status bar names the line, and says why COM20 does
// not open once the server has gone.

#include "LoopbackServer.h"
#include "MainStatusBar.h"
#include "Module1.h"
#include "PComm.h"
#include "RecordingPrompt.h"
#include "ShownText.h"
#include "SimProcess.h"
#include "frmMain.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kReplyWaitMs = 3000;

struct Read
{
    const char* button;
    int code;
    const char* field;
    const char* shown;
};

const Read kReads[] = {
    {"Command8", 2, "CH1", "25"},        {"Command9", 3, "CH2", "25"},
    {"Command12", 6, "CH2", "25"},       {"Command70", 50, "RES0", "10000"},
    {"Command69", 51, "RES1", "10000"},  {"Command66", 58, "RES1", "10000"},
    {"Command25", 8, "NtcTemp", "30"},   {"Command58", 7, "random_ID", "4660"},
    {"Command20", 9, "fhGPRSaddr", "1"}, {"Command7", 10, "bt", "9600"},
    {"Command2", 31, "just1", "0"},      {"Command27", 20, "Array_type_CH1", "3950"},
};

} // namespace

class tst_network_e2e : public QObject
{
    Q_OBJECT

    QTemporaryDir config;

private slots:
    // The window's settings store is a folder of the test's own: no stored network port interferes.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); }

    void readButtonsThroughTheNetwork_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::newRow("raw TCP, paced, USB adapter") << QStringList{"--tcp", "0", "--paced", "--usb-latency", "16"};
        QTest::newRow("Modbus TCP gateway") << QStringList{"--modbus-tcp", "0"};
    }
    void readButtonsThroughTheNetwork()
    {
        QFETCH(QStringList, simArgs);
        SimProcess sim;
        QVERIFY2(sim.start(simArgs + QStringList{"--fixed-temp", "25", "--id", "4660"}), qPrintable(sim.errorString()));
        const QString url = sim.linkPath();
        QVERIFY2(url.startsWith(QStringLiteral("tcp://127.0.0.1:")) ||
                     url.startsWith(QStringLiteral("modbus-tcp://127.0.0.1:")),
                 qPrintable(url));
        qputenv("ZRV7716_PORTS", ("COM20=" + url).toLocal8Bit());
        PComm::UseBackend(PComm::StandardBackend());
        RecordingPrompt prompt;
        {
            frmMain w(Seams::Real(&prompt));
            w.Cycle().SetAllowMonitor(true);
            w.Form_Load();
            QList<int32_t> codes;
            connect(&w.Cycle(), &RequestCycle::ReplyAccepted, this,
                    [&codes](int32_t code, const QByteArray&) { codes << code; });

            // As the operator: COM20 from the list, 9600, "打开".
            const int entry = w.ComboPort->findText(QStringLiteral("COM20"));
            QVERIFY(entry >= 0);
            QCOMPARE(w.ComboPort->itemData(entry, Qt::ToolTipRole).toString(), url);
            w.ComboPort->setCurrentIndex(entry);
            w.Combt->setCurrentIndex(w.Combt->findText(QStringLiteral("9600")));
            w.Slaveaddr->setText(QStringLiteral("1"));
            w.cmdOpenPort->click();
            QVERIFY(w.oComm()->PortOpen());
            QCOMPARE(w.StatusBar()->Line(), QStringLiteral("COM20 → %1 9600 8N1").arg(url));
            QVERIFY(w.StatusBar()->PortProblem().isEmpty());

            for (const Read& read : kReads) {
                const QString button = QString::fromLatin1(read.button);
                const QString field = QString::fromLatin1(read.field);
                if (auto* box = w.findChild<QLineEdit*>(field))
                    box->setText(QStringLiteral("stale"));
                const qsizetype before = codes.count(read.code);
                w.findChild<QPushButton*>(button)->click();
                QVERIFY2(QTest::qWaitFor([&] { return codes.count(read.code) > before; }, kReplyWaitMs),
                         qPrintable(button + QStringLiteral(" got no reply")));
                QTRY_COMPARE_WITH_TIMEOUT(ShownText(w, field), QString::fromLatin1(read.shown), kReplyWaitMs);
            }
            QVERIFY(QTest::qWaitFor([&] { return !w.Cycle().ReplyAwaited(); }, kReplyWaitMs));
            const LineCounts c = w.Counters().Counts();
            QCOMPARE(c.dropped, 0);
            QCOMPARE(c.noReply, 0);
            QCOMPARE(c.exceptions, 0);
            QCOMPARE(c.accepted, c.sent);
            QCOMPARE(qsizetype(c.accepted), codes.size());
            QVERIFY(prompt.messages.isEmpty());

            // The server goes; closed and opened again, COM20 says why it does not connect.
            w.cmdClosePort->click();
            sim.stop();
            w.cmdOpenPort->click();
            QVERIFY(!w.oComm()->PortOpen());
            const QString problem = w.StatusBar()->PortProblem();
            QVERIFY2(problem.startsWith(QStringLiteral("COM20（%1）无法连接：连接被拒绝").arg(url)),
                     qPrintable(problem));
            w.Form_Unload();
        }
        PComm::UseBackend(nullptr);
        qunsetenv("ZRV7716_PORTS");
    }

    // Filling the list and surveying the ports connects to no network port: a
    // server slow to answer would hold the list, a device server's one client place be taken.
    void theListConnectsNowhere()
    {
        LoopbackServer server([](QByteArray& pending) {
            pending.clear();
            return LoopbackServer::Answer{};
        });
        QStringList many;
        for (int n = 30; n < 60; ++n)
            many << QStringLiteral("COM%1=tcp://127.0.0.1:%2").arg(n).arg(server.Port());
        qputenv("ZRV7716_PORTS", many.join(QLatin1Char(',')).toLocal8Bit());
        PComm::UseBackend(PComm::StandardBackend());
        RecordingPrompt prompt;
        {
            frmMain w(Seams::Real(&prompt));
            w.Form_Load();
            for (int n = 30; n < 60; ++n)
                QVERIFY(w.ComboPort->findText(QStringLiteral("COM%1").arg(n)) >= 0);
            w.Ports().RefreshPortList();
            QTest::qWait(100);
            QCOMPARE(server.Connections(), 0);
            w.Form_Unload();
        }
        PComm::UseBackend(nullptr);
        qunsetenv("ZRV7716_PORTS");
    }
};

QTEST_MAIN(tst_network_e2e)
#include "tst_network_e2e.moc"
