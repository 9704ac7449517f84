// The auto-search end to end, in real time: the virtual module on a pseudo-terminal
// reached as COM3 through Qt Serial Port; every other port from 1 to 16 is absent.
#include "SimProcess.h"
#include "SimSearch.h"

#include <QTest>

class tst_autosearch_e2e : public QObject
{
    Q_OBJECT
private slots:
    void theSearchFindsTheModule_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QStringList>("line"); // the virtual line's timing: a pty's at once by default
        QTest::newRow("2400") << 2400 << QStringList{};
        QTest::newRow("9600") << 9600 << QStringList{};
        QTest::newRow("115200") << 115200 << QStringList{};
        QTest::newRow("9600 behind a USB adapter (16 ms)") << 9600 << SimProcess::usbAdapter(16);
    }
    void theSearchFindsTheModule()
    {
        QFETCH(int, rate);
        QFETCH(QStringList, line);
        SimProcess sim;
        QVERIFY2(sim.start(line + QStringList{QStringLiteral("--baud"), QString::number(rate)}),
                 qPrintable(sim.errorString()));
        SimSearch search(sim.linkPath());
        QVERIFY(search.Run(30000));

        const QStringList& lines = search.lines;
        QVERIFY2(lines.contains(QStringLiteral("完成检测: COM-3, 波特率 = %1, 通讯正常").arg(rate)),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(search.window->ComboPort->currentText(), QStringLiteral("COM3"));
        QCOMPARE(search.window->Combt->currentText(), QString::number(rate));
        QCOMPARE(lines.last(), AutoSearch::DoneLine);
        QVERIFY(search.prompt.messages.isEmpty());

        const int planned = search.PlannedWaitsMs();
        qInfo("scan to %d bit/s: wall %lld ms, planned waits %d ms, rest %lld ms", rate, search.wallMs, planned,
              search.wallMs - planned);
        QVERIFY(search.wallMs < planned + 5000);
    }
};

QTEST_MAIN(tst_autosearch_e2e)
#include "tst_autosearch_e2e.moc"
