// The auto-search end to end, in real time: the virtual module on a pseudo-terminal
// reached as COM3 through Qt Serial Port; every other port from 1 to 16 is absent.
#include "AutoSearchWindow.h"
#include "PComm.h"
#include "Prompt.h"
#include "QtSerialBackend.h"
#include "SimProcess.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr int kModulePort = 3;

// What the scan plans to wait for the attempts in its log: the first interval, the
// wait of every attempt that opened and had no reply, the pauses between attempts,
// and the settle time after the reply. Not in it: the module's reply and the
// port object's report of it.
int plannedWaitsMs(const QStringList& lines, qsizetype probeBytes)
{
    static const QRegularExpression ended(QStringLiteral("^完成检测: COM-(\\d+), 波特率 = (\\d+), 通讯(超时|正常)$"));
    int planned = cAutoComm::SettleMs; // from StartAutoDetect to the first attempt
    int attempts = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = ended.match(line);
        if (!m.hasMatch())
            continue;
        ++attempts;
        const int port = m.captured(1).toInt();
        const int rate = m.captured(2).toInt();
        const bool opened = port == kModulePort && rate != 56000;
        if (m.captured(3) == QStringLiteral("正常"))
            planned += cAutoComm::SettleMs;
        else if (opened)
            planned += cAutoComm::ReplyWaitMs(probeBytes, rate);
    }
    return planned + (attempts - 1) * cAutoComm::PauseMs;
}

} // namespace

class tst_autosearch_e2e : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { PComm::UseBackend(nullptr); }

    void theSearchFindsTheModule_data()
    {
        QTest::addColumn<int>("rate");
        QTest::newRow("2400") << 2400;
        QTest::newRow("9600") << 9600;
        QTest::newRow("115200") << 115200;
    }
    void theSearchFindsTheModule()
    {
        QFETCH(int, rate);
        SimProcess sim;
        QVERIFY2(sim.start({QStringLiteral("--baud"), QString::number(rate)}), qPrintable(sim.errorString()));
        PComm::UseBackend(std::make_shared<QtSerialBackend>(QMap<int, QString>{{kModulePort, sim.linkPath()}}));

        RecordingPrompt prompt;
        AutoSearchWindow window(Seams::Real(&prompt));
        window.SetMonitorText(QString());
        window.CreatePortObject();
        window.CreateAutoDetect();
        window.ComboPort->addItems({QStringLiteral("COM1"), QStringLiteral("COM3")});

        QElapsedTimer wall;
        wall.start();
        window.Command1_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.SearchRunning(), 30000);
        const qint64 wallMs = wall.elapsed();

        const QStringList lines = window.MonitorText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY2(lines.contains(QStringLiteral("完成检测: COM-3, 波特率 = %1, 通讯正常").arg(rate)),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(window.ComboPort->currentText(), QStringLiteral("COM3"));
        QCOMPARE(window.Combt->currentText(), QString::number(rate));
        QCOMPARE(lines.last(), AutoSearchWindow::DoneLine);
        QVERIFY(prompt.messages.isEmpty());

        const int planned = plannedWaitsMs(lines, 8);
        qInfo("scan to %d bit/s: wall %lld ms, planned waits %d ms, rest %lld ms", rate, wallMs, planned,
              wallMs - planned);
        QVERIFY(wallMs < planned + 5000);
    }
};

QTEST_MAIN(tst_autosearch_e2e)
#include "tst_autosearch_e2e.moc"
