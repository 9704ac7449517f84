// The port list following the hardware for real: the window on Qt Serial Port,
// its device folders watched, and a virtual module that is started after the
// window came up (its path mapped beforehand, as a stand-in for a plugged
// adapter), stopped and started again. The machine's own ports may come and go
// meanwhile (other programs open them), so only COM9 is looked at; the selection
// following its device is shown on ports in memory (tst_windowdiagnostics).

#include "PortListWatcher.h"
#include "PortWatch.h"
#include "Prompt.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "SimProcess.h"
#include "frmMain.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class tst_portlist_e2e : public QObject
{
    Q_OBJECT
private slots:
    void aModuleStartedLaterJoinsTheList()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("later/ttyVIRT")); // its folder does not exist yet
        qputenv("ZRV7716_PORTS", ("COM9=" + link).toLocal8Bit());
        PComm::UseBackend(std::make_shared<QtSerialBackend>());
        RecordingPrompt prompt;
        {
            frmMain w(Seams::Real(&prompt));
            w.Form_Load();
            // "未发现串口!" at the load on a machine without ports of its own; nothing after it.
            const qsizetype shownAtLoad = prompt.messages.size();
            QCOMPARE(w.ComboPort->findText(QStringLiteral("COM9")), -1);

            auto sim = std::make_unique<SimProcess>();
            QVERIFY2(sim->start({"--link", link}), qPrintable(sim->errorString()));
            QTRY_VERIFY_WITH_TIMEOUT(w.ComboPort->findText(QStringLiteral("COM9")) >= 0, 5000);

            // Opened, read, and the list stays as it is while the module goes and comes.
            w.ComboPort->setCurrentIndex(w.ComboPort->findText(QStringLiteral("COM9")));
            w.Combt->setCurrentIndex(w.Combt->findText(QStringLiteral("9600")));
            w.cmdOpenPort_Click();
            QVERIFY(w.oComm()->PortOpen());
            // The sim has removed its link when stop() returns: the watcher's next report has seen it go.
            QSignalSpy devicesChanged(&w.Ports().Watcher(), &PortListWatcher::DevicesChanged);
            sim->stop();
            QVERIFY(devicesChanged.wait(5000));
            QVERIFY(w.ComboPort->findText(QStringLiteral("COM9")) >= 0);
            w.cmdClosePort_Click();
            QCOMPARE(w.ComboPort->findText(QStringLiteral("COM9")), -1); // caught up at the close

            sim = std::make_unique<SimProcess>();
            QVERIFY2(sim->start({"--link", link}), qPrintable(sim->errorString()));
            QTRY_VERIFY_WITH_TIMEOUT(w.ComboPort->findText(QStringLiteral("COM9")) >= 0, 5000);
            QCOMPARE(prompt.messages.size(), shownAtLoad);
            w.Form_Unload();
        }
        PComm::UseBackend(nullptr);
        qunsetenv("ZRV7716_PORTS");
    }
};

QTEST_MAIN(tst_portlist_e2e)
#include "tst_portlist_e2e.moc"
