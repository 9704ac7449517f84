// The auto-search end to end, in real time: the virtual module on a pseudo-terminal
// reached as COM3 through Qt Serial Port; every other port from 1 to 16 is absent.
#include "AutoSearchWindow.h"
#include "PComm.h"
#include "Prompt.h"
#include "QtSerialBackend.h"
#include "PlannedWaits.h"
#include "SimProcess.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr int kModulePort = 3;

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

        const int planned = PlannedWaitsMs(lines, 8, kModulePort);
        qInfo("scan to %d bit/s: wall %lld ms, planned waits %d ms, rest %lld ms", rate, wallMs, planned,
              wallMs - planned);
        QVERIFY(wallMs < planned + 5000);
    }
};

QTEST_MAIN(tst_autosearch_e2e)
#include "tst_autosearch_e2e.moc"
