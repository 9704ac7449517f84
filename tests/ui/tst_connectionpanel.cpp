// The connection panel on ports in memory: what the load lists and selects,
// what the open and close do to the port and the buttons, the two positions kept
// between runs, and the unload.

#include "Global.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "SettingsStore.h"
#include "frmMain.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

// Ports in memory, one settings folder, and main windows started and ended on them.
struct Panel
{
    ManualClock clock;
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> serial = std::make_shared<MemorySerialBackend>();
    std::unique_ptr<frmMain> w;

    explicit Panel(const QList<int>& ports)
    {
        for (int n : ports)
            serial->AddPort(n);
        PComm::UseBackend(serial);
    }
    ~Panel()
    {
        w.reset();
        PComm::UseBackend(nullptr);
    }

    frmMain& Start()
    {
        w = std::make_unique<frmMain>(clock.MakeSeams(&prompt));
        w->Form_Load();
        return *w;
    }
    void End()
    {
        w->close();
        w.reset();
    }
    void Open(const QString& port, const QString& baud)
    {
        w->ComboPort->setCurrentIndex(w->ComboPort->findText(port));
        w->Combt->setCurrentIndex(w->Combt->findText(baud));
        QTest::mouseClick(w->cmdOpenPort, Qt::LeftButton);
    }
    QStringList PortEntries() const
    {
        QStringList entries;
        for (int i = 0; i < w->ComboPort->count(); ++i)
            entries << w->ComboPort->itemText(i);
        return entries;
    }
    // ComboPort, cmdOpenPort, cmdClosePort enabled.
    QList<bool> Buttons() const
    {
        return {w->ComboPort->isEnabled(), w->cmdOpenPort->isEnabled(), w->cmdClosePort->isEnabled()};
    }
};

// Where the tool keeps the two positions, section "Config".
const QString kComPortKey = QStringLiteral("Config/ComPort");
const QString kBaudrateKey = QStringLiteral("Config/Baudrate");

const QList<bool> kClosed = {true, true, false};
const QList<bool> kOpen = {false, false, true};

QVariant Stored(const QString& key) { return OpenSettingsStore()->value(key); }
void Store(const QString& key, const QVariant& value) { OpenSettingsStore()->setValue(key, value); }

} // namespace

class ConnectionPanelTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { OpenSettingsStore()->clear(); }

    void firstRunSelectsFirstPortAnd300();
    void listsTheOpenablePortsAndOpensTheChosenOne();
    void portEntriesNameTheirDevice();
    void rateWithoutLibraryCodeStaysClosedSilently_data();
    void rateWithoutLibraryCodeStaysClosedSilently();
    void failedOpenStaysClosedButStoresBoth_data();
    void failedOpenStaysClosedButStoresBoth();
    void closeReturnsToClosedState();
    void storedPositionsAtLoad_data();
    void storedPositionsAtLoad();
    void noPortWarnsAndOpenDoesNothing();
    void positionsSurviveARestartButLineSettingsDoNot();
    void closingTheWindowClosesThePort();
    void searchLocksThePanelAndLeavesItClosed();
};

void ConnectionPanelTest::firstRunSelectsFirstPortAnd300()
{
    Panel p({2, 5});
    frmMain& w = p.Start();
    QCOMPARE(w.ComboPort->currentText(), QStringLiteral("COM2"));
    QCOMPARE(w.Combt->currentText(), QStringLiteral("300"));
    QCOMPARE(w.StopBit->currentText(), QStringLiteral("1"));
    QCOMPARE(w.Parity->currentText(), QStringLiteral("None"));
    QCOMPARE(p.Buttons(), kClosed);
    QVERIFY(w.AllowMonitor());
    QVERIFY(w.oComm() && w.oAC());
    QVERIFY(p.prompt.messages.isEmpty());
    QVERIFY(!Stored(kComPortKey).isValid()); // the load writes nothing
}

void ConnectionPanelTest::listsTheOpenablePortsAndOpensTheChosenOne()
{
    Panel p({12, 1, 3});
    frmMain& w = p.Start();
    QCOMPARE(p.PortEntries(), (QStringList{"COM1", "COM3", "COM12"}));

    w.StopBit->setCurrentIndex(1);
    w.Parity->setCurrentIndex(2);
    p.Open(QStringLiteral("COM12"), QStringLiteral("9600"));

    const MemorySerialBackend::Port& port12 = *p.serial->Find(12);
    QVERIFY(port12.isOpen);
    QVERIFY(!p.serial->Find(1)->isOpen && !p.serial->Find(3)->isOpen);
    QCOMPARE(port12.baudCode, Global::GetBaudCode(9600));
    QCOMPARE(port12.mode, PComm::BIT_8 | PComm::STOP_2 | PComm::P_EVEN);
    QCOMPARE(p.Buttons(), kOpen);
    QVERIFY(!w.Command1->isEnabled());
    QVERIFY(w.Combt->isEnabled() && w.StopBit->isEnabled() && w.Parity->isEnabled());
    QCOMPARE(Stored(kComPortKey).toString(), QStringLiteral("2"));
    QCOMPARE(Stored(kBaudrateKey).toString(), QStringLiteral("5"));
}

void ConnectionPanelTest::portEntriesNameTheirDevice()
{
    Panel p({4, 7});
    frmMain& w = p.Start();
    QCOMPARE(w.ComboPort->itemData(0, Qt::ToolTipRole).toString(), p.serial->DeviceName(4));
    QCOMPARE(w.ComboPort->itemData(1, Qt::ToolTipRole).toString(), p.serial->DeviceName(7));
    QVERIFY(!p.serial->DeviceName(7).isEmpty());
}

void ConnectionPanelTest::rateWithoutLibraryCodeStaysClosedSilently_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("position");
    QTest::newRow("43000") << "43000" << 8;
    QTest::newRow("56000") << "56000" << 9;
}

void ConnectionPanelTest::rateWithoutLibraryCodeStaysClosedSilently()
{
    QFETCH(QString, rate);
    QFETCH(int, position);
    Panel p({1});
    frmMain& w = p.Start();
    p.Open(QStringLiteral("COM1"), rate);
    QVERIFY(!w.oComm()->PortOpen());
    QVERIFY(!p.serial->Find(1)->isOpen);
    QCOMPARE(p.Buttons(), kClosed);
    QVERIFY(!w.Command1->isEnabled());
    QVERIFY(p.prompt.messages.isEmpty());
    p.End();

    frmMain& again = p.Start();
    QCOMPARE(again.Combt->currentIndex(), position);
    QCOMPARE(again.Combt->currentText(), rate);
}

void ConnectionPanelTest::failedOpenStaysClosedButStoresBoth_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("refusesSettings");
    QTest::newRow("taken by another program after the load") << true << false;
    QTest::newRow("line settings refused") << false << true;
}

void ConnectionPanelTest::failedOpenStaysClosedButStoresBoth()
{
    QFETCH(bool, busy);
    QFETCH(bool, refusesSettings);
    Panel p({1, 2});
    frmMain& w = p.Start();
    MemorySerialBackend::Port& port2 = *p.serial->Find(2);
    port2.opens = !busy;
    port2.refusesSettings = refusesSettings;
    p.Open(QStringLiteral("COM2"), QStringLiteral("1200"));
    QVERIFY(!w.oComm()->PortOpen());
    QCOMPARE(p.Buttons(), kClosed);
    QVERIFY(!w.Command1->isEnabled());
    QVERIFY(p.prompt.messages.isEmpty());
    QCOMPARE(Stored(kComPortKey).toString(), QStringLiteral("1"));
    QCOMPARE(Stored(kBaudrateKey).toString(), QStringLiteral("2"));
}

void ConnectionPanelTest::closeReturnsToClosedState()
{
    Panel p({1});
    frmMain& w = p.Start();
    p.Open(QStringLiteral("COM1"), QStringLiteral("115200"));
    QCOMPARE(p.Buttons(), kOpen);
    QTest::mouseClick(w.cmdClosePort, Qt::LeftButton);
    QVERIFY(!p.serial->Find(1)->isOpen);
    QCOMPARE(p.Buttons(), kClosed);
    QVERIFY(w.Command1->isEnabled());
    QVERIFY(w.Command1->isHidden());
}

void ConnectionPanelTest::storedPositionsAtLoad_data()
{
    QTest::addColumn<QVariant>("comPort");
    QTest::addColumn<QVariant>("baudrate");
    QTest::addColumn<int>("portPosition");
    QTest::addColumn<int>("baudPosition");
    // Three ports are listed; the baud list has twelve entries.
    QTest::newRow("both kept") << QVariant("2") << QVariant("11") << 2 << 11;
    QTest::newRow("port list became shorter") << QVariant("3") << QVariant("4") << 0 << 4;
    QTest::newRow("port far beyond the list") << QVariant("99") << QVariant("4") << 0 << 4;
    QTest::newRow("negative port selects no entry") << QVariant("-1") << QVariant("1") << -1 << 1;
    QTest::newRow("text that is no number") << QVariant("COM3") << QVariant("fast") << 0 << 0;
    QTest::newRow("not a whole number") << QVariant("1.5") << QVariant("2.0") << 0 << 0;
    QTest::newRow("empty text") << QVariant("") << QVariant("") << 0 << 0;
    QTest::newRow("baud beyond the list") << QVariant("1") << QVariant("12") << 1 << 0;
    QTest::newRow("negative baud") << QVariant("1") << QVariant("-1") << 1 << 0;
}

void ConnectionPanelTest::storedPositionsAtLoad()
{
    QFETCH(QVariant, comPort);
    QFETCH(QVariant, baudrate);
    QFETCH(int, portPosition);
    QFETCH(int, baudPosition);
    Store(kComPortKey, comPort);
    Store(kBaudrateKey, baudrate);
    Panel p({1, 2, 3});
    frmMain& w = p.Start();
    QCOMPARE(w.ComboPort->currentIndex(), portPosition);
    QCOMPARE(w.Combt->currentIndex(), baudPosition);

    if (portPosition < 0) {
        // Nothing chosen: the open does nothing and stores nothing.
        QTest::mouseClick(w.cmdOpenPort, Qt::LeftButton);
        QVERIFY(!w.oComm()->PortOpen());
        QCOMPARE(Stored(kComPortKey), comPort);
    }
}

void ConnectionPanelTest::noPortWarnsAndOpenDoesNothing()
{
    Store(kBaudrateKey, QStringLiteral("3"));
    Store(kComPortKey, QStringLiteral("1"));
    Panel p({});
    frmMain& w = p.Start();
    QCOMPARE(p.prompt.messages.size(), 1);
    QCOMPARE(p.prompt.messages[0].text, QStringLiteral("未发现串口!"));
    QCOMPARE(p.prompt.messages[0].title, QStringLiteral("警告"));
    QCOMPARE(p.prompt.messages[0].icon, PromptIcon::Information);
    QCOMPARE(w.ComboPort->count(), 0);
    QCOMPARE(w.Combt->currentText(), QStringLiteral("2400"));
    QCOMPARE(p.Buttons(), kClosed);

    QTest::mouseClick(w.cmdOpenPort, Qt::LeftButton);
    QVERIFY(!w.oComm()->PortOpen());
    QVERIFY(w.Command1->isEnabled());
    QCOMPARE(Stored(kBaudrateKey).toString(), QStringLiteral("3"));
    QCOMPARE(p.prompt.messages.size(), 1);
}

void ConnectionPanelTest::positionsSurviveARestartButLineSettingsDoNot()
{
    Panel p({1, 3, 4});
    frmMain& first = p.Start();
    first.StopBit->setCurrentIndex(1);
    first.Parity->setCurrentIndex(1);
    p.Open(QStringLiteral("COM3"), QStringLiteral("19200"));
    QVERIFY(first.oComm()->PortOpen());
    // Changes after the open are not stored: only the open writes.
    first.Combt->setCurrentIndex(0);
    QTest::mouseClick(first.cmdClosePort, Qt::LeftButton);
    first.ComboPort->setCurrentIndex(2);
    p.End();

    frmMain& second = p.Start();
    QCOMPARE(second.ComboPort->currentText(), QStringLiteral("COM3"));
    QCOMPARE(second.Combt->currentText(), QStringLiteral("19200"));
    QCOMPARE(second.StopBit->currentText(), QStringLiteral("1"));
    QCOMPARE(second.Parity->currentText(), QStringLiteral("None"));
    QVERIFY(!second.oComm()->PortOpen());
}

void ConnectionPanelTest::closingTheWindowClosesThePort()
{
    Panel p({1});
    frmMain& w = p.Start();
    p.Open(QStringLiteral("COM1"), QStringLiteral("9600"));
    QVERIFY(p.serial->Find(1)->isOpen);
    w.show();
    QVERIFY(w.close()); // no confirmation is asked
    QVERIFY(!p.serial->Find(1)->isOpen);
    QVERIFY(!w.oComm());
    QVERIFY(!w.oAC());
    QVERIFY(p.prompt.messages.isEmpty());
}

void ConnectionPanelTest::searchLocksThePanelAndLeavesItClosed()
{
    Panel p({1, 2});
    frmMain& w = p.Start();
    w.Command1->setEnabled(true);
    w.Command1_Click();
    QVERIFY(w.SearchRunning());
    for (QWidget* c : QList<QWidget*>{w.ComboPort, w.Combt, w.StopBit, w.Parity, w.cmdOpenPort, w.cmdClosePort})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    // The request buttons sit in their frames once laid out; the lock must still reach each.
    const QList<QPushButton*> requests = w.RequestButtons();
    QCOMPARE(requests.size(), 30);
    for (QPushButton* b : requests)
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));

    QVERIFY(p.clock.AdvanceUntil([&] { return !w.SearchRunning(); }, 600000));
    for (QPushButton* b : requests)
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(w.StopBit->isEnabled() && w.Parity->isEnabled() && w.Combt->isEnabled());
    QCOMPARE(p.Buttons(), kClosed);
}

QTEST_MAIN(ConnectionPanelTest)
#include "tst_connectionpanel.moc"
