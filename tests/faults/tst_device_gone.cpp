// A device that goes away while its port is open, and comes back, in memory and
// on the fake clock: the serial layer stops touching the dead port, the panel
// keeps showing it open, the status bar says once that the device went away,
// buttons and tools say "device gone", and the port opens again by itself, at
// the panel's settings, once the device is back. And a port that another
// program held, listed by itself once that program lets go of it.
#include "CycleRequestLine.h"
#include "MainStatusBar.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "PortListWatcher.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "TrendSchedule.h"
#include "frmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// CH1 25.3.
const QByteArray kCh1Reply = WithCRC(QByteArray::fromHex("01030200FD"));

struct Fixture
{
    Fixture()
    {
        port.onWrite = [](MemorySerialBackend::Port& p, const QByteArray&) { p.Feed(kCh1Reply); };
        PComm::UseBackend(serial);
        window.Form_Load();
        window.Slaveaddr->setText(QStringLiteral("1"));
        window.Combt->setCurrentIndex(window.Combt->findText(QStringLiteral("19200")));
        window.Parity->setCurrentIndex(1);
        window.cmdOpenPort_Click();
    }
    ~Fixture() { PComm::UseBackend(nullptr); }
    QString Problem() { return window.StatusBar()->PortProblem(); }
    QString Notice() { return window.StatusBar()->Notice(); }

    std::shared_ptr<MemorySerialBackend> serial = std::make_shared<MemorySerialBackend>();
    MemorySerialBackend::Port& port = serial->AddPort(1);
    ManualClock clock;
    RecordingPrompt prompt;
    frmMain window{clock.MakeSeams(&prompt)};
};

} // namespace

class tst_device_gone : public QObject
{
    Q_OBJECT
private slots:
    void aGoneDeviceIsLeftAloneUntilItIsBack()
    {
        Fixture f;
        QVERIFY(f.window.oComm()->PortOpen());
        const int mode = f.port.mode;
        const int baud = f.port.baudCode;
        f.window.Command8_Click();
        f.clock.Advance(600);
        QCOMPARE(f.window.CH1->text(), QStringLiteral("25.3"));

        QSignalSpy lost(&f.window.Cycle(), &RequestCycle::LineLost);
        f.port.Unplug();
        f.clock.Advance(100);
        QCOMPARE(lost.count(), 1);
        QVERIFY(f.window.oComm()->LineGone());
        QVERIFY(f.Problem().contains(QStringLiteral("断开")));
        // The panel keeps its state: the port is still shown open.
        QVERIFY(f.window.oComm()->PortOpen());
        QVERIFY(!f.window.cmdOpenPort->isEnabled());
        QVERIFY(f.window.cmdClosePort->isEnabled());

        // Nothing touches the dead device: no reads, no writes, for a long while.
        const int reads = f.port.reads;
        const QByteArray written = f.port.written;
        f.window.Command8_Click();
        f.clock.Advance(10000);
        QCOMPARE(f.port.reads, reads);
        QCOMPARE(f.port.written, written);
        QCOMPARE(lost.count(), 1); // said once
        // The button's failure says the device is gone, not that the module is silent.
        QVERIFY(f.Notice().contains(QStringLiteral("断开")));
        QVERIFY(!f.Notice().contains(QStringLiteral("没有应答")));
        QVERIFY(f.prompt.messages.isEmpty());

        // A tool says so too, and sends nothing.
        CycleRequestLine line(f.window.Cycle());
        TrendSchedule trend({.line = &line,
                             .seams = f.clock.MakeSeams(&f.prompt),
                             .stationText = [&f] { return f.window.Slaveaddr->text(); },
                             .hundredths = [] { return false; }});
        QList<TrendSample> samples;
        QObject::connect(&trend, &TrendSchedule::SampleTaken, [&](const TrendSample& s) { samples << s; });
        trend.Start();
        f.clock.Advance(1);
        QCOMPARE(samples.value(0).problem, TrendProblem::DeviceGone);
        QCOMPARE(f.port.written, written);

        // Back at the same place: opened again at the panel's settings, and said so.
        f.port.PlugBackIn();
        f.clock.Advance(1000);
        QVERIFY(!f.window.oComm()->LineGone());
        QVERIFY(f.Problem().isEmpty());
        QVERIFY2(f.Notice().contains(QStringLiteral("COM1")) && f.Notice().contains(QStringLiteral("重新打开")),
                 qPrintable(f.Notice()));
        QCOMPARE(f.port.mode, mode);
        QCOMPARE(f.port.baudCode, baud);
        QVERIFY(f.window.oComm()->PortOpen());
        // Buttons and the trend work again.
        f.clock.Advance(1000);
        QCOMPARE(samples.last().problem, TrendProblem::None);
        trend.Stop();
        f.window.CH1->clear();
        f.window.Command8_Click();
        f.clock.Advance(600);
        QCOMPARE(f.window.CH1->text(), QStringLiteral("25.3"));
    }

    void aPortLetGoByAnotherProgramIsListed()
    {
        auto serial = std::make_shared<MemorySerialBackend>();
        serial->AddPort(1);
        MemorySerialBackend::Port& held = serial->AddPort(2);
        held.opens = false; // another program holds it
        PComm::UseBackend(serial);
        ManualClock clock;
        RecordingPrompt prompt;
        frmMain window{clock.MakeSeams(&prompt)};
        window.Form_Load();
        QCOMPARE(window.ComboPort->findText(QStringLiteral("COM2")), -1);
        const int tries = held.openCalls;
        clock.Advance(3 * PortListWatcher::RecheckMs);
        QCOMPARE(held.openCalls - tries, 3); // one try every few seconds, nothing more
        QCOMPARE(window.ComboPort->findText(QStringLiteral("COM2")), -1);

        held.opens = true; // the other program quits
        clock.Advance(PortListWatcher::RecheckMs);
        QVERIFY(window.ComboPort->findText(QStringLiteral("COM2")) >= 0);
        const QString notice = window.StatusBar()->Notice();
        QVERIFY2(notice.contains(QStringLiteral("COM2")) && notice.contains(QStringLiteral("可以打开")),
                 qPrintable(notice));
        // Nothing is left to try again.
        const int after = held.openCalls;
        clock.Advance(3 * PortListWatcher::RecheckMs);
        QCOMPARE(held.openCalls, after);
        window.Form_Unload();
        PComm::UseBackend(nullptr);
    }

    void anOpenPortStopsTheTries()
    {
        auto serial = std::make_shared<MemorySerialBackend>();
        serial->AddPort(1);
        MemorySerialBackend::Port& held = serial->AddPort(2);
        held.opens = false;
        PComm::UseBackend(serial);
        ManualClock clock;
        RecordingPrompt prompt;
        frmMain window{clock.MakeSeams(&prompt)};
        window.Form_Load();
        window.cmdOpenPort_Click(); // COM1
        QVERIFY(window.oComm()->PortOpen());
        const int tries = held.openCalls;
        clock.Advance(3 * PortListWatcher::RecheckMs);
        QCOMPARE(held.openCalls, tries);
        window.cmdClosePort_Click();
        clock.Advance(PortListWatcher::RecheckMs);
        QCOMPARE(held.openCalls, tries + 1);
        window.Form_Unload();
        PComm::UseBackend(nullptr);
    }

    void closingAGonePortStopsLookingForIt()
    {
        Fixture f;
        f.port.Unplug();
        f.clock.Advance(100);
        QVERIFY(f.window.oComm()->LineGone());
        f.window.cmdClosePort_Click();
        QVERIFY(!f.window.oComm()->PortOpen());
        f.port.PlugBackIn();
        f.clock.Advance(5000);
        QVERIFY(!f.window.oComm()->PortOpen()); // the operator closed it: it stays closed
        QVERIFY(f.window.cmdOpenPort->isEnabled());
    }
};

QTEST_MAIN(tst_device_gone)
#include "tst_device_gone.moc"
