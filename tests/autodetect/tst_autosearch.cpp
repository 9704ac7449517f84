// The main window's auto-search over a memory serial line and a fake clock: the
// window's own request cycle stays connected to the shared port object and timer.
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "ScriptedModule.h"
#include "frmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <optional>

using namespace scan_test;

namespace {

// The bytes of kReply, checksum included, spaced as the window logs them.
const QString kReplyHex = QStringLiteral("00 03 0A 00 01 00 0C 00 01 00 00 00 00 DA 67");

// Drives a real window through its search button and reads the result from its log. The clock,
// prompt and backend are declared before the window, so they outlive it.
struct SearchFixture
{
    ManualClock clock;
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    std::unique_ptr<frmMain> window;

    explicit SearchFixture(const QStringList& listedPorts = {QStringLiteral("COM1"), QStringLiteral("COM3")})
    {
        PComm::UseBackend(backend);
        window = std::make_unique<frmMain>(clock.MakeSeams(&prompt));
        // Starts with an empty log, so the tests see just the lines of the search.
        window->SetMonitorText(QString());
        window->Cycle().CreatePortObject();
        window->Search().CreateAutoDetect();
        // These are the entries shown to the user. Which ports exist is decided by the backend,
        // and the search tries 1 to 16 whatever is listed.
        window->ComboPort->addItems(listedPorts);
    }
    ~SearchFixture()
    {
        window.reset();
        // No event loop runs here, so objects released with deleteLater are still waiting. They
        // are deleted while the backend and the clock exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PComm::UseBackend(nullptr);
    }
    bool Search()
    {
        window->Command1_Click();
        // Returns false if the search is still running after 60000 fake milliseconds.
        return clock.AdvanceUntil([this] { return !window->SearchRunning(); }, 60000);
    }
    // The log ends with a line break, so the split would otherwise yield an empty last line.
    QStringList Lines() const { return window->MonitorText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }
};

} // namespace

class tst_autosearch : public QObject
{
    Q_OBJECT
private slots:
    void aFoundModuleIsLoggedAttemptByAttempt()
    {
        SearchFixture f;
        ScriptedModule module(f.clock, f.backend->AddPort(1), kAnyRate);
        QVERIFY(f.Search());
        QCOMPARE(f.window->MonitorText(), QStringLiteral("开始检测: COM-1, 波特率 = 300\r\n"
                                                         "收到: \r\n"
                                                         "    ") +
                                              kReplyHex +
                                              QStringLiteral("\r\n"
                                                             "完成检测: COM-1, 波特率 = 300, 通讯正常\r\n"
                                                             "检测完成!\r\n"));
        // Exactly one probe: the window's own request cycle wrote nothing to the port it shares
        // with the search.
        QCOMPARE(f.backend->Find(1)->written, QByteArray::fromHex("0003000000058418"));
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void aSearchWithoutReplyLeavesTheListsAsTheyWere()
    {
        SearchFixture f;
        // Both selections differ from the first entry, so a reset by the search would show.
        f.window->ComboPort->setCurrentIndex(1);
        f.window->Combt->setCurrentIndex(7);
        f.backend->AddPort(3); // opens, never answers
        QVERIFY(f.Search());
        const QStringList lines = f.Lines();
        QCOMPARE(lines.first(), QStringLiteral("开始检测: COM-1, 波特率 = 300"));
        QCOMPARE(lines.at(1), QStringLiteral("完成检测: COM-1, 波特率 = 300, 通讯超时"));
        QVERIFY(lines.contains(QStringLiteral("完成检测: COM-3, 波特率 = 56000, 通讯超时")));
        QVERIFY(lines.contains(QStringLiteral("完成检测: COM-3, 波特率 = 115200, 通讯超时")));
        QCOMPARE(lines.last(), QStringLiteral("检测完成!"));
        // 15 absent ports with one attempt and COM3 with 11, two lines each, plus the closing
        // line: 53.
        QCOMPARE(lines.size(), 2 * (15 + 11) + 1);
        QCOMPARE(f.window->ComboPort->currentIndex(), 1);
        QCOMPARE(f.window->Combt->currentIndex(), 7);
        QVERIFY(!f.window->MonitorText().contains(RequestCycle::SentLabel));
    }

    void theFoundPortAndRateAreSelected_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<int>("modulePort");
        QTest::addColumn<int>("moduleRate");
        QTest::addColumn<QString>("portShown");
        QTest::addColumn<QString>("rateShown");
        QTest::newRow("COM3 listed second") << QStringList{"COM1", "COM3"} << 0 << 3 << 9600 << "COM3"
                                            << "9600";
        QTest::newRow("COM2 at 600") << QStringList{"COM1", "COM2"} << 0 << 2 << 600 << "COM2"
                                     << "600";
        // A match by prefix would stop at COM12, which is listed first.
        QTest::newRow("COM1 is not COM12") << QStringList{"COM12", "COM1"} << 0 << 1 << 2400 << "COM1"
                                           << "2400";
        // The port selection stays on COM2 because COM3 is not in the list, but the rate found is
        // still selected.
        QTest::newRow("unlisted port keeps the entry") << QStringList{"COM1", "COM2"} << 1 << 3 << 115200 << "COM2"
                                                       << "115200";
        QTest::newRow("57600 after the rates without code") << QStringList{"COM4"} << 0 << 4 << 57600 << "COM4"
                                                            << "57600";
    }
    void theFoundPortAndRateAreSelected()
    {
        QFETCH(QStringList, listed);
        QFETCH(int, selectedBefore);
        QFETCH(int, modulePort);
        QFETCH(int, moduleRate);
        QFETCH(QString, portShown);
        QFETCH(QString, rateShown);
        SearchFixture f(listed);
        f.window->ComboPort->setCurrentIndex(selectedBefore);
        ScriptedModule module(f.clock, f.backend->AddPort(modulePort), moduleRate);
        QVERIFY(f.Search());
        QCOMPARE(f.window->ComboPort->currentText(), portShown);
        QCOMPARE(f.window->Combt->currentText(), rateShown);
        const QString attempt = QStringLiteral("COM-%1, 波特率 = %2").arg(modulePort).arg(moduleRate);
        // A successful attempt takes four lines, and the closing line makes five. What comes
        // before depends on the port and rate of the row.
        QCOMPARE(f.Lines().mid(f.Lines().size() - 5),
                 (QStringList{QStringLiteral("开始检测: ") + attempt, QStringLiteral("收到: "),
                              QStringLiteral("    ") + kReplyHex,
                              QStringLiteral("完成检测: ") + attempt + QStringLiteral(", 通讯正常"),
                              QStringLiteral("检测完成!")}));
    }

    void theStartClearsTheProbedFields()
    {
        SearchFixture f;
        ScriptedModule module(f.clock, f.backend->AddPort(1), 9600);
        // Filled in so that the clearing is visible; a cleared field holds one space, not an empty
        // text.
        f.window->CH1->setText(QStringLiteral("25.3"));
        f.window->just1->setText(QStringLiteral("-0.5"));
        f.window->fhGPRSaddr->setText(QStringLiteral("7"));
        f.window->bt->setCurrentIndex(3);
        f.window->Command1_Click();
        for (const QLineEdit* field : {f.window->CH1, f.window->just1, f.window->fhGPRSaddr})
            QCOMPARE(field->text(), QStringLiteral(" "));
        QCOMPARE(f.window->bt->currentIndex(), 0);
        // The fields are checked again after a module was found: its reply is logged and not shown
        // in them.
        QVERIFY(f.clock.AdvanceUntil([&] { return !f.window->SearchRunning(); }, 60000));
        for (const QLineEdit* field : {f.window->CH1, f.window->just1, f.window->fhGPRSaddr})
            QCOMPARE(field->text(), QStringLiteral(" "));
        QCOMPARE(f.window->bt->currentIndex(), 0);
    }

    // The two ways a search can end. Both must unlock the controls, and the interval left on the
    // timer differs between them.
    void controlsAreLockedWhileTheSearchRuns_data()
    {
        QTest::addColumn<bool>("moduleAnswers");
        QTest::addColumn<int>("timerIntervalAfter");
        QTest::newRow("ended on a reply") << true << 300;
        QTest::newRow("ran past port 16") << false << 10;
    }
    void controlsAreLockedWhileTheSearchRuns()
    {
        QFETCH(bool, moduleAnswers);
        QFETCH(int, timerIntervalAfter);
        SearchFixture f;
        MemorySerialBackend::Port& port = f.backend->AddPort(3);
        // Built in place when the row needs it, because the module's callbacks hold its address
        // and it must not be moved.
        std::optional<ScriptedModule> module;
        if (moduleAnswers)
            module.emplace(f.clock, port, 1200);
        frmMain& w = *f.window;
        const QList<QPushButton*> requestButtons = w.RequestButtons();
        // Guards the loop below, which would pass on an empty list.
        QVERIFY(requestButtons.size() > 1);
        // A failed check in here leaves just the lambda, but it is still recorded and the test
        // fails.
        const auto unlocked = [&](bool expected) {
            for (const QPushButton* b : requestButtons)
                QVERIFY2(b->isEnabled() == expected, qPrintable(b->objectName()));
            QCOMPARE(w.ComboPort->isEnabled(), expected);
            QCOMPARE(w.Combt->isEnabled(), expected);
        };

        w.Command1_Click();
        QVERIFY(w.SearchRunning());
        QVERIFY(!w.Command1->isEnabled());
        // The search takes the port without posing as a request, so no command is pending while it
        // runs or afterwards.
        QCOMPARE(w.PendingCmd(), -1);
        QVERIFY(w.oAC());
        unlocked(false);
        // Looks again in the middle of the scan, as the locks have to hold between attempts too.
        f.clock.Advance(1000);
        QVERIFY(w.SearchRunning());
        unlocked(false);

        QVERIFY(f.clock.AdvanceUntil([&] { return !w.SearchRunning(); }, 60000));
        QVERIFY(w.Command1->isEnabled());
        QCOMPARE(w.PendingCmd(), -1);
        QVERIFY(!w.oAC());
        unlocked(true);
        QCOMPARE(w.Timer1()->interval(), timerIntervalAfter);
        QVERIFY(!w.Timer1()->isActive());
        // The port and the timer are shared with the request cycle, so the search has to hand them
        // back closed and stopped.
        QVERIFY(!w.oComm()->PortOpen());
        QCOMPARE(f.Lines().contains(QStringLiteral("完成检测: COM-3, 波特率 = 1200, 通讯正常")), moduleAnswers);
    }

    // The first engine is released from inside its own AllOK; it is deleted later
    // and hears nothing of the second search meanwhile.
    void aSecondSearchRunsOnANewEngine()
    {
        SearchFixture f;
        ScriptedModule module(f.clock, f.backend->AddPort(3), 4800);
        f.window->Command1_Click();
        // A QPointer turns null when its object is deleted, which shows the time of the deletion
        // without owning the engine.
        const QPointer<cAutoComm> first = f.window->oAC();
        QVERIFY(f.clock.AdvanceUntil([&] { return !f.window->SearchRunning(); }, 60000));
        // The window lets go of the engine at once, although the object itself is deleted later.
        QVERIFY(!f.window->oAC());
        const QString firstLog = f.window->MonitorText();

        f.window->SetMonitorText(QString());
        QVERIFY(f.Search());
        // Were the first engine still connected and active, its lines would appear in this log as
        // well.
        QCOMPARE(f.window->MonitorText(), firstLog);
        // One answer per search, each at 4800.
        QCOMPARE(module.probesAnswered, 2);

        // Delivers the postponed deletion, which the test's missing event loop has held back until
        // now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(!f.window->oAC());
    }
};

// The window and its controls are widgets, so a full application object is needed here.
QTEST_MAIN(tst_autosearch)
#include "tst_autosearch.moc"
