// The overview of a line's modules over the real request cycle, a port in
// memory that plays several modules, and a fake clock.

#include "BusOverviewWindow.h"
#include "CycleRequestLine.h"
#include "FormControl.h"
#include "LanguageSwitcher.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "RegisterMap.h"
#include "RequestCycle.h"

#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

// What one simulated module holds, as raw register values: ch1 and ch2 are in tenths of a degree,
// so 215 shows as 21.5 and -48 as -4.8. The tests fill it by position, as in {1002, 200, 200,
// true}, so the order of the fields matters to them.
struct Module
{
    uint16_t id = 0;
    int16_t ch1 = 0, ch2 = 0;
    bool garbled = false;         // two modules on the address: every reply collides
    int16_t fine1 = 0, fine2 = 0; // CH1 and CH2 in 0.01 degree
};

// The stack under the window: the window asks through line, line through cycle, and cycle through
// PComm to a port in memory whose writes are answered by Answer. Time passes only when a test
// advances clock, so silent stations cost no real waiting. Members are built from the top down,
// and port refers into backend, so it has to follow it. Tests change modules and hundredths while
// the window lives, and later requests see the new values.
struct Fixture
{
    ManualClock clock{1000};
    RecordingPrompt prompt;
    std::shared_ptr<MemorySerialBackend> backend = std::make_shared<MemorySerialBackend>();
    MemorySerialBackend::Port& port = backend->AddPort(1);
    std::unique_ptr<RequestCycle> cycle;
    std::unique_ptr<CycleRequestLine> line;
    std::unique_ptr<BusOverviewWindow> window;
    QMap<int, Module> modules;
    QString typedStation;
    int requests = 0;
    bool hundredths = false; // the main window's "0.01度" box

    Fixture()
    {
        // The backend goes in before the cycle opens its port, so that port 1 is the one in memory
        // and not one of the machine's.
        PComm::UseBackend(backend);
        // The reply is fed from inside the write, so a module that exists answers without any time
        // passing. For an absent station nothing is fed, and the cycle has to run into its
        // timeout.
        port.onWrite = [this](MemorySerialBackend::Port& p, const QByteArray& frame) { p.Feed(Answer(frame)); };
        const Seams seams = clock.MakeSeams(&prompt);
        cycle = std::make_unique<RequestCycle>(seams);
        cycle->CreatePortObject();
        cycle->oComm()->OpenComm(1, 9600, 0, 0);
        line = std::make_unique<CycleRequestLine>(*cycle);
        // The callbacks read and write the fixture's fields at the moment of the call, so a test
        // can tick the box or look at the typed station without building a new window.
        ToolSources sources{.line = line.get(),
                            .seams = seams,
                            .stationText = [] { return QStringLiteral("1"); },
                            .hundredths = [this] { return hundredths; },
                            .lineShape =
                                [] {
                                    return LineShape{9600, false, LineCode::StopBits::One};
                                },
                            .setStation = [this](const QString& s) { typedStation = s; }};
        window = std::make_unique<BusOverviewWindow>(sources);
        window->show();
    }
    ~Fixture()
    {
        // Taken down from the user to the used: the window holds line, and line holds a reference
        // to cycle. Doing it here also ends the window while the fields its callbacks capture
        // still exist; modules, typedStation and hundredths are declared after window and would
        // otherwise be destroyed first.
        window.reset();
        line.reset();
        cycle.reset();
        PComm::UseBackend(nullptr);
    }

    // Plays the addressed module: takes the station, the first register and the count from the
    // request and builds a read reply with its CRC. One register holding 215 at station 3 gives 03
    // 03 02 00 D7 and then the CRC. The function code is not looked at, so a write would also be
    // answered as a read.
    QByteArray Answer(const QByteArray& frame)
    {
        // Counted before the station is looked up, so requests to silent stations count too and a
        // total of 0 proves that nothing was sent.
        ++requests;
        const int station = static_cast<uint8_t>(frame[0]);
        if (!modules.contains(station))
            return {};
        const Module& m = modules[station];
        const uint16_t first = static_cast<uint16_t>((uint8_t(frame[2]) << 8) | uint8_t(frame[3]));
        const int count = uint8_t(frame[5]);
        QByteArray body;
        body += char(station);
        body += '\x03';
        body += char(2 * count);
        for (int i = 0; i < count; ++i) {
            // Each register is looked up by its own address, so the window may read them singly or
            // in blocks. An address not listed here reads as 0.
            const uint16_t a = first + i;
            const uint16_t v = a == Reg::HardwareId               ? m.id
                               : a == Reg::TemperatureTenths1     ? uint16_t(m.ch1)
                               : a == Reg::TemperatureTenths2     ? uint16_t(m.ch2)
                               : a == Reg::TemperatureHundredths1 ? uint16_t(m.fine1)
                               : a == Reg::TemperatureHundredths2 ? uint16_t(m.fine2)
                               : a == Reg::BaudCode               ? 5
                                                                  : 0;
            body += char(v >> 8);
            body += char(v & 0xFF);
        }
        QByteArray reply = WithCRC(body);
        // The byte is changed after the CRC was added, so the frame keeps its length but its CRC
        // no longer matches. XOR with a non-zero value is sure to alter it.
        if (m.garbled)
            reply[4] = char(reply[4] ^ 0x5A);
        return reply;
    }

    // Advances the fake clock until the sweep is idle, for ten minutes of fake time at most. A
    // sweep that did not start is idle already, so callers also have to check what the sweep
    // found.
    bool SweepDone(int limitMs = 600'000)
    {
        return clock.AdvanceUntil([this] { return window->Sweep().CurrentState() == BusSweep::State::Idle; }, limitMs);
    }
    QString Cell(int row, int column) const
    {
        // A cell that was not filled, or a row that does not exist, has no item and reads as empty
        // text, so a comparison fails instead of a null pointer being followed.
        const QTableWidgetItem* item = Named<QTableWidget>(*window, "moduleTable")->item(row, column);
        return item ? item->text() : QString();
    }
    QStringList Row(int row) const
    {
        QStringList cells;
        for (int c = 0; c < Named<QTableWidget>(*window, "moduleTable")->columnCount(); ++c)
            cells << Cell(row, c);
        return cells;
    }
};

} // namespace

// Each test builds its own Fixture, fills modules, sets the boxes, clicks start and lets SweepDone
// run the fake clock; then it reads the table and the labels. What happens after the sweep, such
// as a refresh or a reopened port, is driven by further steps of the clock. Only the language
// outlives a Fixture, because it belongs to the application.
class TestBusOverview : public QObject
{
    Q_OBJECT
private slots:
    void listsTheModulesAndTypesTheClickedStation();
    void damagedRepliesAtOneStationAreNamed();
    void refreshesWhileOpenAndStopsWhenClosed();
    void aPortOpenedAgainTakesBackTheClosedPortsWord();
    void bothChannelsShowTheDecimalsOfTheirUnit();
    // Qt Test pairs this slot with the test by its name plus _data, so the two have to be renamed
    // together.
    void aSweepThatCannotRunSaysWhy_data();
    void aSweepThatCannotRunSaysWhy();
    void modulesChosenAreFollowedInTheTrend();
    void atMostEightModulesCanBeFollowed();
    void followsTheHundredthsBox_data();
    void followsTheHundredthsBox();
};

void TestBusOverview::listsTheModulesAndTypesTheClickedStation()
{
    Fixture f;
    // Station 12 reports the sensor error value on CH1 and a normal 101 on CH2, so an error text
    // is expected in one cell only.
    f.modules = {{3, {1003, 215, -48}}, {7, {1007, 230, 0}}, {12, {1012, kTemperatureErrorValue, 101}}};
    Named<QSpinBox>(*f.window, "firstBox")->setValue(1);
    Named<QSpinBox>(*f.window, "lastBox")->setValue(14);
    Named<QPushButton>(*f.window, "startButton")->click();
    QVERIFY(!Named<QPushButton>(*f.window, "startButton")->isEnabled());
    QVERIFY(f.SweepDone());
    QCOMPARE(Named<QTableWidget>(*f.window, "moduleTable")->rowCount(), 3);
    // Raw 215 and -48 become 21.5 and -4.8. Column 7, the reply time, is left out of the
    // comparison and only checked for not being empty.
    QCOMPARE(f.Row(0).mid(0, 7), (QStringList{"3", "1003", "21.5", "-4.8", "9600", "1", "无校验"}));
    QCOMPARE(f.Cell(2, 2), QStringLiteral("错误"));
    QVERIFY(!f.Cell(1, 7).isEmpty()); // a reply time
    QCOMPARE(Named<QProgressBar>(*f.window, "progressBar")->value(),
             Named<QProgressBar>(*f.window, "progressBar")->maximum());
    QVERIFY(Named<QLabel>(*f.window, "notesLabel")->text().contains(QStringLiteral("读取所有")));
    QVERIFY(Named<QLabel>(*f.window, "statusLabel")->text().contains(QStringLiteral("3 个模块")));
    // Emits the table's signal directly. The click is on a temperature cell, yet the station of
    // that row is typed: row 1 is station 7.
    Named<QTableWidget>(*f.window, "moduleTable")->cellClicked(1, 3);
    QCOMPARE(f.typedStation, QStringLiteral("7"));
}

void TestBusOverview::damagedRepliesAtOneStationAreNamed()
{
    Fixture f;
    f.modules = {{2, {1002, 200, 200, true}}};
    Named<QSpinBox>(*f.window, "lastBox")->setValue(3);
    Named<QPushButton>(*f.window, "startButton")->click();
    QVERIFY(f.SweepDone());
    // A station whose replies are all damaged still gets a row, since something is answering
    // there.
    QCOMPARE(Named<QTableWidget>(*f.window, "moduleTable")->rowCount(), 1);
    QCOMPARE(f.Cell(0, 8), QStringLiteral("应答损坏"));
    // The space after the number keeps a station such as 20 from matching.
    QVERIFY2(Named<QLabel>(*f.window, "notesLabel")->text().contains(QStringLiteral("站 2 ")),
             qPrintable(Named<QLabel>(*f.window, "notesLabel")->text()));
    QVERIFY(!Named<QLabel>(*f.window, "notesLabel")->text().contains(QStringLiteral("读取所有")));
}

void TestBusOverview::refreshesWhileOpenAndStopsWhenClosed()
{
    Fixture f;
    f.modules = {{1, {1001, 100, 100}}, {2, {1002, 200, 200}}};
    Named<QSpinBox>(*f.window, "lastBox")->setValue(2);
    Named<QSpinBox>(*f.window, "refreshBox")->setValue(2);
    Named<QPushButton>(*f.window, "startButton")->click();
    QVERIFY(f.SweepDone());
    f.modules[1].ch1 = 111;
    f.modules[2].ch2 = -222;
    // One refresh interval of 2 s, then 600 ms for each of the two modules to be read.
    f.clock.Advance(2000 + 2 * 600);
    QCOMPARE(f.Cell(0, 2), QStringLiteral("11.1"));
    QCOMPARE(f.Cell(1, 3), QStringLiteral("-22.2"));
    f.window->close();
    const int before = f.requests;
    // Ten refresh intervals pass; a timer still running after the close would raise the request
    // count.
    f.clock.Advance(20'000);
    QCOMPARE(f.requests, before);
}

void TestBusOverview::aPortOpenedAgainTakesBackTheClosedPortsWord()
{
    Fixture f;
    f.modules = {{1, {1001, 100, 100}}};
    Named<QSpinBox>(*f.window, "lastBox")->setValue(1);
    Named<QSpinBox>(*f.window, "refreshBox")->setValue(2);
    Named<QPushButton>(*f.window, "startButton")->click();
    QVERIFY(f.SweepDone());
    const auto status = [&f] { return Named<QLabel>(*f.window, "statusLabel")->text(); };
    // Kept word for word, to compare with the status once the port is back.
    const QString found = status();
    f.cycle->oComm()->CloseComm();
    f.clock.Advance(2000 + 600);
    QVERIFY2(status().contains(QStringLiteral("串口未打开")), qPrintable(status()));
    // Opened again, the refresh reads the module again, and the status says so.
    f.cycle->oComm()->OpenComm(1, 9600, 0, 0);
    f.modules[1].ch1 = 123;
    // The refresh has to go on by itself after the failed round: nobody clicks start again.
    f.clock.Advance(2000 + 600);
    QCOMPARE(f.Cell(0, 2), QStringLiteral("12.3"));
    QCOMPARE(status(), found);
}

void TestBusOverview::bothChannelsShowTheDecimalsOfTheirUnit()
{
    Fixture f;
    // 250 is the telling value: it has to show as 25.0, in step with 25.5 beside it, and not as
    // 25.
    f.modules = {{1, {1001, 255, 250}}};
    Named<QSpinBox>(*f.window, "lastBox")->setValue(1);
    Named<QPushButton>(*f.window, "startButton")->click();
    QVERIFY(f.SweepDone());
    QCOMPARE(f.Cell(0, 2), QStringLiteral("25.5"));
    QCOMPARE(f.Cell(0, 3), QStringLiteral("25.0"));
}

void TestBusOverview::aSweepThatCannotRunSaysWhy_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<bool>("backward"); // the range, first above last; otherwise the port is closed
    QTest::addColumn<QString>("said");
    QTest::newRow("backward zh") << Language::Chinese << true << "范围无效";
    QTest::newRow("backward en") << Language::English << true << "Invalid range: the first station";
    QTest::newRow("port closed zh") << Language::Chinese << false << "串口未打开：请先在主窗口打开串口";
    QTest::newRow("port closed en") << Language::English << false << "The serial port is not open: open it";
}

void TestBusOverview::aSweepThatCannotRunSaysWhy()
{
    QFETCH(Language, language);
    QFETCH(bool, backward);
    QFETCH(QString, said);
    // Switched before the window is built, so its first texts are already in this language.
    QVERIFY(ApplicationLanguage().Switch(language));
    Fixture f;
    f.modules = {{3, {1003, 215, 200}}};
    if (backward)
        Named<QSpinBox>(*f.window, "firstBox")->setValue(9);
    else
        f.cycle->oComm()->CloseComm();
    Named<QSpinBox>(*f.window, "lastBox")->setValue(3);
    Named<QPushButton>(*f.window, "startButton")->click();
    f.clock.Advance(5000);
    // The sweep was refused, so this returns at once; the checks below show that it did not simply
    // run and finish.
    QVERIFY(f.SweepDone());
    QCOMPARE(f.requests, 0);
    QCOMPARE(Named<QTableWidget>(*f.window, "moduleTable")->rowCount(), 0);
    const QString shown = Named<QLabel>(*f.window, "statusLabel")->text();
    QVERIFY2(shown.contains(said), qPrintable(shown));
    // Said again in the other language, and back.
    QVERIFY(ApplicationLanguage().Switch(language == Language::English ? Language::Chinese : Language::English));
    // The message has to follow the language while it stands, so the window must be able to say it
    // again and not just keep the finished text.
    QVERIFY2(Named<QLabel>(*f.window, "statusLabel")->text() != shown, qPrintable(shown));
    QVERIFY(ApplicationLanguage().Switch(language));
    QCOMPARE(Named<QLabel>(*f.window, "statusLabel")->text(), shown);
    // The language is shared by the whole application, and the tests that follow compare Chinese
    // captions.
    QVERIFY(ApplicationLanguage().Switch(Language::Chinese));
}

namespace {

// A click on a row of the list, as the operator makes it (Ctrl held to add to the selection).
void ClickRow(BusOverviewWindow& w, int row, Qt::KeyboardModifiers modifiers = {})
{
    // A real mouse event on the viewport changes the selection as well as emitting cellClicked;
    // calling the signal alone would leave the selection as it was. visualRect is in viewport
    // coordinates, which is why the event goes there and not to the table.
    QTableWidget* table = Named<QTableWidget>(w, "moduleTable");
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell.center());
}

} // namespace

void TestBusOverview::modulesChosenAreFollowedInTheTrend()
{
    Fixture f;
    f.modules = {{3, {1003, 215, 200}}, {7, {1007, 230, 0}}, {12, {1012, 250, 101}}};
    Named<QSpinBox>(*f.window, "refreshBox")->setValue(0);
    Named<QSpinBox>(*f.window, "lastBox")->setValue(14);
    Named<QPushButton>(*f.window, "startButton")->click();
    QVERIFY(f.SweepDone());
    QSignalSpy follow(f.window.get(), &BusOverviewWindow::FollowInTrend);
    // Nothing is selected after a sweep, so there is nothing to follow yet.
    QVERIFY(!Named<QPushButton>(*f.window, "followButton")->isEnabled());
    ClickRow(*f.window, 0);
    QCOMPARE(f.typedStation, QStringLiteral("3")); // one module clicked: into "地址"
    QVERIFY(Named<QPushButton>(*f.window, "followButton")->isEnabled());
    ClickRow(*f.window, 2, Qt::ControlModifier);
    QCOMPARE(f.typedStation, QStringLiteral("3")); // a second one chosen: "地址" stays
    // Rows 0 and 2 are stations 3 and 12; station 7 between them is not taken in.
    QCOMPARE(f.window->SelectedStations(), (QList<int>{3, 12}));
    Named<QPushButton>(*f.window, "followButton")->click();
    QCOMPARE(follow.count(), 1);
    QCOMPARE(follow.first().first().value<QList<int>>(), (QList<int>{3, 12}));
    QCOMPARE(Named<QPushButton>(*f.window, "followButton")->text(), QStringLiteral("在实时曲线中跟踪"));
}

void TestBusOverview::atMostEightModulesCanBeFollowed()
{
    Fixture f;
    // Nine modules are one more than the trend accepts, so selecting the whole table goes just
    // over the limit.
    for (int station = 1; station <= 9; ++station)
        f.modules.insert(station, {uint16_t(1000 + station), 250, 250});
    Named<QSpinBox>(*f.window, "refreshBox")->setValue(0);
    Named<QSpinBox>(*f.window, "lastBox")->setValue(10);
    Named<QPushButton>(*f.window, "startButton")->click();
    QVERIFY(f.SweepDone());
    QCOMPARE(Named<QTableWidget>(*f.window, "moduleTable")->rowCount(), 9);
    QSignalSpy follow(f.window.get(), &BusOverviewWindow::FollowInTrend);
    Named<QTableWidget>(*f.window, "moduleTable")->selectAll();
    QVERIFY(!Named<QPushButton>(*f.window, "followButton")->isEnabled());
    QVERIFY2(Named<QPushButton>(*f.window, "followButton")->toolTip().contains(QStringLiteral("8")),
             qPrintable(Named<QPushButton>(*f.window, "followButton")->toolTip()));
    // click() on a disabled button does nothing, so no signal may arrive.
    Named<QPushButton>(*f.window, "followButton")->click();
    QCOMPARE(follow.count(), 0);
    // Ctrl on a selected row takes it out. Row 4 is station 5, which leaves eight, the largest
    // choice allowed.
    ClickRow(*f.window, 4, Qt::ControlModifier); // one fewer
    QVERIFY(Named<QPushButton>(*f.window, "followButton")->isEnabled());
    Named<QPushButton>(*f.window, "followButton")->click();
    QCOMPARE(follow.first().first().value<QList<int>>(), (QList<int>{1, 2, 3, 4, 6, 7, 8, 9}));
}

void TestBusOverview::followsTheHundredthsBox_data()
{
    // The box at the time of the sweep and at the time of the refresh are set apart, so the last
    // two rows show that a refresh goes by the box as it is then.
    QTest::addColumn<bool>("atSweep");
    QTest::addColumn<bool>("atRefresh");
    QTest::addColumn<QStringList>("swept");     // CH1, CH2 after the sweep
    QTest::addColumn<QStringList>("refreshed"); // and after a refresh
    QTest::newRow("ticked") << true << true << QStringList{"21.53", "-4.83"} << QStringList{"21.53", "-4.83"};
    QTest::newRow("not ticked") << false << false << QStringList{"21.5", "-4.8"} << QStringList{"21.5", "-4.8"};
    QTest::newRow("ticked after the sweep")
        << false << true << QStringList{"21.5", "-4.8"} << QStringList{"21.53", "-4.83"};
    QTest::newRow("unticked after the sweep")
        << true << false << QStringList{"21.53", "-4.83"} << QStringList{"21.5", "-4.8"};
}

void TestBusOverview::followsTheHundredthsBox()
{
    QFETCH(bool, atSweep);
    QFETCH(bool, atRefresh);
    QFETCH(QStringList, swept);
    QFETCH(QStringList, refreshed);
    Fixture f;
    // The fine values are set by name because garbled stands before them in the struct. They carry
    // one more digit than the tenths, 21.53 against 21.5, so the cell tells which registers were
    // read.
    Module m{1003, 215, -48};
    m.fine1 = 2153;
    m.fine2 = -483;
    f.modules = {{3, m}};
    f.hundredths = atSweep;
    Named<QSpinBox>(*f.window, "firstBox")->setValue(3);
    Named<QSpinBox>(*f.window, "lastBox")->setValue(3);
    Named<QSpinBox>(*f.window, "refreshBox")->setValue(2);
    Named<QPushButton>(*f.window, "startButton")->click();
    QVERIFY(f.SweepDone());
    QCOMPARE(f.Row(0).mid(2, 2), swept);
    f.hundredths = atRefresh;
    // No new sweep is started: the refresh alone has to change the decimals.
    f.clock.Advance(2000 + 600);
    QCOMPARE(f.Row(0).mid(2, 2), refreshed);
}

QTEST_MAIN(TestBusOverview)
#include "tst_busoverview.moc"
