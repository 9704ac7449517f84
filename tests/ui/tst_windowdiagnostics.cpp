// What the main window's bars tell and do, on ports in memory (and, for the two
// most common failures, on a real pseudo-terminal): why an open failed, which
// devices do not open, the port list following the hardware while closed, the
// open line and its counters, the no-reply hint, the log's save and the details.

#include "MainMenuBar.h"
#include "MainStatusBar.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "PortDetailsWindow.h"
#include "PortListWatcher.h"
#include "PortSurveyText.h"
#include "Prompt.h"
#include "PseudoTerminal.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "SettingsStore.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPort>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(SerialError)

namespace {

const QByteArray kReadReply = WithCRC(QByteArray::fromHex("01030209c4"));

struct Window
{
    ManualClock clock;
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> serial = std::make_shared<MemorySerialBackend>();
    std::unique_ptr<frmMain> w;

    explicit Window(const QList<int>& ports, std::shared_ptr<PComm::Backend> backend = {})
    {
        for (int n : ports)
            serial->AddPort(n);
        PComm::UseBackend(backend ? backend : serial);
        OpenSettingsStore()->clear();
    }
    ~Window()
    {
        w.reset();
        PComm::UseBackend(nullptr);
    }
    frmMain& Start()
    {
        w = std::make_unique<frmMain>(clock.MakeSeams(&prompt));
        w->Form_Load();
        w->Slaveaddr->setText(QStringLiteral("1"));
        return *w;
    }
    MainStatusBar& Bar() const { return *w->StatusBar(); }
    void Open(const QString& port, const QString& baud = QStringLiteral("9600"))
    {
        w->ComboPort->setCurrentIndex(w->ComboPort->findText(port));
        w->Combt->setCurrentIndex(w->Combt->findText(baud));
        QTest::mouseClick(w->cmdOpenPort, Qt::LeftButton);
    }
    void DevicesChanged() { emit w->Ports().Watcher().DevicesChanged(); }
    QStringList PortEntries() const
    {
        QStringList entries;
        for (int i = 0; i < w->ComboPort->count(); ++i)
            entries << w->ComboPort->itemText(i);
        return entries;
    }
    QString EntryToolTip(const QString& port) const
    {
        return w->ComboPort->itemData(w->ComboPort->findText(port), Qt::ToolTipRole).toString();
    }
};

SerialError Scripted(SerialErrorKind kind, const QString& holder = {}, const QString& group = {})
{
    return {kind, {}, SerialErrorKindName(kind), holder, group};
}

// Runs as another user's effective id and back (root's saved id allows it).
struct ActingAs
{
    explicit ActingAs(uid_t uid) : ok(::seteuid(uid) == 0) {}
    ~ActingAs()
    {
        if (ok && ::seteuid(0) != 0)
            std::abort();
    }
    bool ok;
};

} // namespace

class tst_windowdiagnostics : public QObject
{
    Q_OBJECT
private slots:
    void failedOpenSaysWhyAndChangesNothingElse_data()
    {
        QTest::addColumn<SerialError>("openError");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("says");
        QTest::newRow("no permission") << Scripted(SerialErrorKind::PermissionDenied, {}, "dialout") << "9600"
                                       << "无权打开 COM3（memory:3）：请执行 sudo adduser $USER dialout 后重新登录";
        QTest::newRow("busy") << Scripted(SerialErrorKind::Busy, "minicom (pid 4711)") << "9600"
                              << "COM3（memory:3）正被 minicom (pid 4711) 占用";
        QTest::newRow("absent") << Scripted(SerialErrorKind::Absent) << "9600"
                                << "COM3（memory:3）不存在";
        QTest::newRow("settings refused") << SerialError{} << "115200"
                                          << "COM3（memory:3）不接受波特率 115200";
        QTest::newRow("43000") << SerialError{} << "43000"
                               << "波特率 43000 在串口库中没有线路代码";
        QTest::newRow("56000") << SerialError{} << "56000"
                               << "波特率 56000 在串口库中没有线路代码";
        QTest::newRow("other") << Scripted(SerialErrorKind::Other) << "9600"
                               << "COM3（memory:3）无法打开：other";
    }
    void failedOpenSaysWhyAndChangesNothingElse()
    {
        QFETCH(SerialError, openError);
        QFETCH(QString, baud);
        QFETCH(QString, says);
        Window f({1, 3});
        frmMain& w = f.Start();
        MemorySerialBackend::Port& port = *f.serial->Find(3);
        port.openError = openError;
        port.refusesSettings = baud == QLatin1String("115200");

        f.Open(QStringLiteral("COM3"), baud);
        QVERIFY(!w.oComm()->PortOpen());
        QVERIFY2(f.Bar().Notice().startsWith(says), qPrintable(f.Bar().Notice()));
        QCOMPARE(f.EntryToolTip("COM3").section('\n', 0, 0), f.Bar().Notice());
        QCOMPARE(f.Bar().Line(), QStringLiteral("串口已关闭"));
        // Nothing else: no message, the positions stored, the search still disabled, the panel closed.
        QVERIFY(f.prompt.messages.isEmpty());
        QCOMPARE(OpenSettingsStore()->value("Config/ComPort").toString(), QStringLiteral("1"));
        QCOMPARE(OpenSettingsStore()->value("Config/Baudrate").toString(), QString::number(w.Combt->currentIndex()));
        QVERIFY(!w.Command1->isEnabled());
        QVERIFY(w.ComboPort->isEnabled() && w.cmdOpenPort->isEnabled() && !w.cmdClosePort->isEnabled());

        // It stays until the next open or close, through a refresh of the list too.
        f.clock.Advance(5000);
        f.serial->AddPort(2);
        f.DevicesChanged();
        QVERIFY(f.Bar().Notice().startsWith(says));
        // A port that does not open leaves the list; one that opens but refused the line keeps its reason.
        const bool listed = f.PortEntries().contains(QStringLiteral("COM3"));
        QCOMPARE(listed, openError.ok());
        if (listed)
            QCOMPARE(f.EntryToolTip("COM3").section('\n', 0, 0), f.Bar().Notice());
        QCOMPARE(f.EntryToolTip("COM2"), QStringLiteral("memory:2"));
        QTest::mouseClick(w.cmdClosePort, Qt::LeftButton); // disabled: no click gets through
        QVERIFY(f.Bar().Notice().startsWith(says));
        w.cmdClosePort_Click();
        if (listed)
            QCOMPARE(f.EntryToolTip("COM3"), QStringLiteral("memory:3"));
        // The reason is gone with the close; a port that left the list is counted instead,
        // unless it is no device at all.
        if (listed || openError.kind == SerialErrorKind::Absent) {
            QCOMPARE(f.Bar().Notice(), QString());
        } else {
            QVERIFY2(f.Bar().Notice().startsWith(QStringLiteral("未列出 1 个打不开的串口：") + says),
                     qPrintable(f.Bar().Notice()));
        }
    }

    void realTerminalYouMayNotOpen()
    {
        PseudoTerminal pty;
        if (pty.path().isEmpty())
            QSKIP("no pseudo-terminals here");
        qputenv("ZRV7716_PORTS", ("COM3=" + pty.path()).toLocal8Bit());
        Window f({}, std::make_shared<QtSerialBackend>());
        frmMain& w = f.Start();
        qunsetenv("ZRV7716_PORTS");
        QVERIFY(w.ComboPort->findText("COM3") >= 0);

        // Root opens any node: the click runs as nobody, for whom the node is closed.
        const bool root = ::geteuid() == 0;
        QCOMPARE(::chmod(QFile::encodeName(pty.path()).constData(), root ? 0600 : 0000), 0);
        {
            const ActingAs nobody(root ? 65534 : ::geteuid());
            QVERIFY(nobody.ok);
            f.Open(QStringLiteral("COM3"));
        }
        QVERIFY(!w.oComm()->PortOpen());
        const QString says = QStringLiteral("无权打开 COM3（%1）").arg(pty.path());
        QVERIFY2(f.Bar().Notice().startsWith(says), qPrintable(f.Bar().Notice()));
        QVERIFY(f.EntryToolTip("COM3").startsWith(says));
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void realTerminalHeldBySecondOpen()
    {
        PseudoTerminal pty;
        QVERIFY(!pty.path().isEmpty());
        qputenv("ZRV7716_PORTS", ("COM3=" + pty.path()).toLocal8Bit());
        Window f({}, std::make_shared<QtSerialBackend>());
        frmMain& w = f.Start();
        qunsetenv("ZRV7716_PORTS");
        QVERIFY(w.ComboPort->findText("COM3") >= 0);

        QSerialPort other;
        other.setPortName(pty.path());
        QVERIFY(other.open(QIODevice::ReadWrite));
        f.Open(QStringLiteral("COM3"));
        QVERIFY(!w.oComm()->PortOpen());
        const QString says = QStringLiteral("COM3（%1）正被").arg(pty.path());
        QVERIFY2(f.Bar().Notice().startsWith(says), qPrintable(f.Bar().Notice()));
        QVERIFY(f.EntryToolTip("COM3").startsWith(says));

        // Let go, and the next open works and says so.
        other.close();
        f.Open(QStringLiteral("COM3"));
        QVERIFY(w.oComm()->PortOpen());
        // The reason is gone (what remains is this machine's own devices, which other programs may hold).
        QVERIFY2(!f.Bar().Notice().contains(QStringLiteral("COM3")), qPrintable(f.Bar().Notice()));
        QCOMPARE(f.Bar().Line(), QStringLiteral("COM3 → %1 9600 8N1").arg(pty.path()));
    }

    void devicesThatDoNotOpenAreCountedAtLoadAndRefresh()
    {
        Window f({1, 2});
        f.serial->Find(2)->openError = Scripted(SerialErrorKind::PermissionDenied, {}, "dialout");
        frmMain& w = f.Start();
        QCOMPARE(f.PortEntries(), QStringList{"COM1"});
        QVERIFY2(f.Bar().Notice().startsWith("未列出 1 个打不开的串口：无权打开 COM2（memory:2）"),
                 qPrintable(f.Bar().Notice()));

        f.serial->AddPort(4).openError = Scripted(SerialErrorKind::Busy, "ModemManager (pid 611)");
        w.MenuBar()->refreshPortsAction->trigger();
        QVERIFY2(f.Bar().Notice().startsWith("未列出 2 个打不开的串口"), qPrintable(f.Bar().Notice()));

        // The details list them all, and the copy button gives the same text.
        w.MenuBar()->portDetailsAction->trigger();
        PortDetailsWindow* details = w.Ports().PortDetails();
        QVERIFY(details->isVisible());
        // The numbered ones first; this machine's own devices, which the ports in memory do not number, after them.
        QVERIFY(details->table->rowCount() >= 3);
        QCOMPARE(details->table->item(0, 0)->text(), QStringLiteral("COM1"));
        QCOMPARE(details->table->item(1, 6)->text(), QStringLiteral("无权限"));
        QCOMPARE(details->table->item(2, 0)->text(), QStringLiteral("COM4"));
        QCOMPARE(details->table->item(2, 6)->text(), QStringLiteral("被占用"));
        QTest::mouseClick(details->copyButton, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), PortDetailsText(w.Ports().LastSurvey()));
        QVERIFY(QApplication::clipboard()->text().contains("ModemManager (pid 611)"));
    }

    void portListFollowsTheDevicesWhileClosed()
    {
        Window f({1, 3});
        frmMain& w = f.Start();
        w.ComboPort->setCurrentIndex(1); // COM3

        f.serial->AddPort(2); // plugged in
        f.DevicesChanged();
        QCOMPARE(f.PortEntries(), (QStringList{"COM1", "COM2", "COM3"}));
        QCOMPARE(w.ComboPort->currentText(), QStringLiteral("COM3"));
        QCOMPARE(f.EntryToolTip("COM2"), QStringLiteral("memory:2"));

        f.serial->RemovePort(3); // unplugged
        f.DevicesChanged();
        QCOMPARE(f.PortEntries(), (QStringList{"COM1", "COM2"}));
        QCOMPARE(w.ComboPort->currentText(), QStringLiteral("COM1"));

        w.ComboPort->setCurrentIndex(1);
        f.serial->AddPort(3); // back
        f.DevicesChanged();
        QCOMPARE(f.PortEntries(), (QStringList{"COM1", "COM2", "COM3"}));
        QCOMPARE(w.ComboPort->currentText(), QStringLiteral("COM2"));

        // The stored positions are written by the open only.
        QVERIFY(!OpenSettingsStore()->contains("Config/ComPort"));
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void portListIsFrozenWhileOpenAndCatchesUpAtClose()
    {
        Window f({1, 3});
        frmMain& w = f.Start();
        f.Open(QStringLiteral("COM3"));
        QVERIFY(w.oComm()->PortOpen());
        f.serial->AddPort(5);
        f.DevicesChanged();
        w.Ports().RefreshPortList();
        QCOMPARE(f.PortEntries(), (QStringList{"COM1", "COM3"}));
        QCOMPARE(f.serial->Find(5)->openCalls, 0); // nothing was tried under the open line
        w.cmdClosePort_Click();
        QCOMPARE(f.PortEntries(), (QStringList{"COM1", "COM3", "COM5"}));
        QCOMPARE(w.ComboPort->currentText(), QStringLiteral("COM3"));
    }

    void theOpenDeviceVanishing()
    {
        Window f({1, 3});
        frmMain& w = f.Start();
        f.Open(QStringLiteral("COM3"));
        f.serial->Find(3)->FailRead(SerialErrorKind::LineVanished, QStringLiteral("Input/output error"));
        f.clock.Advance(200); // the poll meets the dead line
        f.DevicesChanged();
        QVERIFY2(f.Bar().Notice().startsWith("COM3（memory:3）已断开"), qPrintable(f.Bar().Notice()));
        QCOMPARE(f.PortEntries(), (QStringList{"COM1", "COM3"}));
        QVERIFY(w.oComm()->PortOpen()); // the operator closes it
    }

    void openLineCountersAndTheNoReplyHint()
    {
        Window f({3});
        frmMain& w = f.Start();
        MemorySerialBackend::Port& port = *f.serial->Find(3);
        bool answers = true;
        port.onWrite = [&](MemorySerialBackend::Port& p, const QByteArray&) {
            if (answers)
                p.Feed(kReadReply);
        };
        w.StopBit->setCurrentIndex(1);
        w.Parity->setCurrentIndex(2);
        f.Open(QStringLiteral("COM3"));
        QCOMPARE(f.Bar().Line(), QStringLiteral("COM3 → memory:3 9600 8E2"));
        QCOMPARE(f.Bar().CountsText(), QStringLiteral("发送 0  应答 0  丢弃 0  异常 0  无应答 0"));

        w.Command8_Click();
        f.clock.Advance(1000);
        QVERIFY(!w.CH1->text().trimmed().isEmpty());
        QCOMPARE(w.Counters().Counts(), (LineCounts{1, 1, 0, 0, 0}));
        QCOMPARE(f.Bar().Notice(), QString());

        answers = false;
        w.Command8_Click();
        f.clock.Advance(999);
        QCOMPARE(f.Bar().Notice(), QString());
        f.clock.Advance(1);
        QCOMPARE(f.Bar().Notice(), MainStatusBar::NoReplyHint());
        QCOMPARE(f.Bar().CountsText(), QStringLiteral("发送 2  应答 1  丢弃 0  异常 0  无应答 1"));

        answers = true;
        w.Command8_Click();
        f.clock.Advance(1000);
        QCOMPARE(f.Bar().Notice(), QString());

        QTest::mouseClick(w.findChild<QWidget*>("statusCounters"), Qt::LeftButton);
        QCOMPARE(w.Counters().Counts(), LineCounts{});
        w.cmdClosePort_Click();
        QCOMPARE(f.Bar().Line(), QStringLiteral("串口已关闭"));
    }

    void savingTheLogSaysHowItWent()
    {
        Window f({3});
        frmMain& w = f.Start();
        w.AddMonitorLine(QStringLiteral("发送: \r\n01 03 00 00 00 01 84 0A"));
        QTemporaryDir dir;
        const QString path = dir.filePath("log.txt");
        QVERIFY(w.LogSaving().SaveTo(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), w.MonitorText());
        QCOMPARE(f.Bar().Notice(), QStringLiteral("监视记录已保存到 %1").arg(path));

        const QString blocked = path + QStringLiteral("/inside.txt"); // a file is no folder, even for root
        QVERIFY(!w.LogSaving().SaveTo(blocked));
        QVERIFY(f.Bar().Notice().startsWith(QStringLiteral("监视记录未保存到 %1：").arg(blocked)));
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void guideAndAboutOpenBesideTheWindow()
    {
        Window f({3});
        frmMain& w = f.Start();
        w.show();
        w.MenuBar()->aboutAction->trigger();
        w.MenuBar()->guideAction->trigger();
        QStringList texts;
        for (QMessageBox* box : w.findChildren<QMessageBox*>()) {
            QVERIFY(box->isVisible());
            QVERIFY(!box->isModal()); // nothing waits on them
            texts << box->text();
        }
        QCOMPARE(texts.size(), 2);
        const QString all = texts.join('\n');
        QVERIFY(all.contains(QStringLiteral("版本 1.0")));
        QVERIFY(all.contains(QStringLiteral("GPL-3.0-or-later")));
        QVERIFY(all.contains(QStringLiteral("www.velquor.example")));
        QVERIFY(all.contains(QStringLiteral("串口详情")));
        QVERIFY(f.prompt.messages.isEmpty());
        w.MenuBar()->quitAction->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.oComm()); // closing unloads
    }

    void theLogKeepsItsNewestLines()
    {
        Window f({3});
        frmMain& w = f.Start();
        QCOMPARE(w.txtMonitor->maximumBlockCount(), 20000);
    }
};

QTEST_MAIN(tst_windowdiagnostics)
#include "tst_windowdiagnostics.moc"
