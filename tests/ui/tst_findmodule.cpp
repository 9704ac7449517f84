// The "查找模块" window: progress and cancel on scripted lines and the fake clock,
// a click on a found module selecting its port and rate, and a real run against
// the virtual module.
#include "FindModuleWindow.h"
#include "FormControl.h"
#include "PseudoTerminal.h"
#include "ScriptedScanLine.h"
#include "SimProcess.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

// Lets a ScanParity be carried in a QVariant, as a column of test data and as the signal argument
// read back with value<ScanParity>(). The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ScanParity)

namespace {

// A window whose lines and timers are all scripted, so a search runs only as far as the test moves
// the clock. The window is declared last and therefore destroyed first, while the clock and lines
// it uses still exist. The factories capture this, so a Rig must stay where it was built.
struct Rig
{
    Rig()
    {
        // Set before the window exists, so that any line it asks for already finds the clock.
        lines.clock = &clock;
        ScanEnvironment env;
        // Each new line works on the same shared script, which is why a test can read the writes
        // and the number of open lines from rig.lines afterwards.
        env.NewLine = [this] { return std::make_unique<ScriptedScanLine>(lines); };
        env.NewTimer = [this] { return clock.NewTimer(); };
        window = std::make_unique<FindModuleWindow>(env);
    }
    ManualClock clock;
    ScriptedLines lines;
    std::unique_ptr<FindModuleWindow> window;
};

// The box has no parent, so the caller owns it and puts it into a unique_ptr. Filling an empty box
// selects its first entry; the tests rely on that to recognise a list that was left alone, such as
// "COM1" or "300".
QComboBox* List(const QStringList& entries)
{
    auto* box = new QComboBox;
    box->addItems(entries);
    return box;
}

} // namespace

// The tests on a Rig pass in no real time. The last two start a virtual module as a process and
// wait for it with a live event loop, so they take seconds and depend on real timing.
class tst_findmodule : public QObject
{
    Q_OBJECT
private slots:
    // A port that would not open: a group is named only when joining it grants
    // access; otherwise an administrator must open the device up.
    void permissionAdviceNamesOnlyAGroupThatGrantsAccess_data()
    {
        // The empty group and "root" must give the same advice, since neither offers the user a
        // group worth joining.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a group that grants read and write") << "dialout"
                                                            << "COM4 (/dev/a): 没有权限打开 (请把用户加入 dialout 组)";
        QTest::newRow("no group grants it") << ""
                                            << "COM4 (/dev/a): 没有权限打开 (请让管理员开放读写权限)";
        QTest::newRow("root's own group") << "root"
                                          << "COM4 (/dev/a): 没有权限打开 (请让管理员开放读写权限)";
    }
    // The system's words "Permission denied" go into the error, but the note is made from kind,
    // port, path and group alone and does not repeat them.
    void permissionAdviceNamesOnlyAGroupThatGrantsAccess()
    {
        QFETCH(QString, group);
        QFETCH(QString, expected);
        const SerialError error = SerialError::PermissionDenied("/dev/a", "Permission denied", group);
        QCOMPARE(FindModuleWindow::OpenFailureText({4, "/dev/a"}, error), expected);
    }

    void progressShowsAttemptsAndTheCurrentTry()
    {
        Rig rig;
        // An empty script is a line that opens and on which no module answers, so the search has
        // to go through its tries.
        rig.lines.devices["/dev/a"] = {};
        rig.lines.devices["/dev/b"] = {};
        rig.window->SetTargets({{1, "/dev/a"}, {2, "/dev/b"}});
        QVERIFY(rig.window->StartButton->isEnabled());
        QVERIFY(!rig.window->CancelButton->isEnabled());
        QTest::mouseClick(rig.window->StartButton, Qt::LeftButton);
        QVERIFY(rig.window->Running());
        // The total covers both lines together: 108 tries, 54 for each.
        QCOMPARE(rig.window->Progress->maximum(), 108);
        QVERIFY(!rig.window->StartButton->isEnabled());
        QVERIFY(rig.window->CancelButton->isEnabled());
        // Both lines start at the factory setting.
        QCOMPARE(rig.window->Current->text(), QStringLiteral("正在检测：COM2，波特率 9600，无校验"));
        rig.clock.Advance(40); // 9600 none (22 ms) done on both, 115200 none (13 ms) done on both
        // 22 + 13 = 35 ms, so at 40 ms two tries are finished on each of the two lines, which
        // makes 4, and the third is under way.
        QCOMPARE(rig.window->Progress->value(), 4);
        QCOMPARE(rig.window->Current->text(), QStringLiteral("正在检测：COM2，波特率 115200，奇校验"));
    }

    // Stopping has to take effect inside the click: the window is idle, the buttons are back and
    // the line is closed without the clock moving on.
    void cancelStopsAtOnce()
    {
        Rig rig;
        rig.lines.devices["/dev/a"] = {};
        rig.window->SetTargets({{1, "/dev/a"}});
        rig.window->Start();
        rig.clock.Advance(100);
        // Remembered before the click, to be compared once the clock has run on.
        const qsizetype writes = rig.lines.writes.size();
        const int done = rig.window->Progress->value();
        QTest::mouseClick(rig.window->CancelButton, Qt::LeftButton);
        QVERIFY(!rig.window->Running());
        QCOMPARE(rig.window->Current->text(), QStringLiteral("已取消"));
        QVERIFY(rig.window->StartButton->isEnabled());
        QVERIFY(!rig.window->CancelButton->isEnabled());
        // Gives any timer left over from the search the time to fire. A try that was still planned
        // would show as another write or as a step in the progress.
        rig.clock.Advance(5000);
        QCOMPARE(rig.lines.writes.size(), writes);
        QCOMPARE(rig.window->Progress->value(), done);
        // The line in use was closed by the cancel and is not held until the window goes away.
        QCOMPARE(rig.lines.openLines, 0);
    }

    // One line cannot be opened and the other has a module at 57600 with even parity. The failure
    // becomes a note and does not stop the search on the other line.
    void aClickOnAFoundModuleChoosesItsPortAndRate()
    {
        Rig rig;
        rig.lines.devices["/dev/a"].openError = SerialError::Absent("/dev/a", "gone");
        rig.lines.devices["/dev/b"].modules = {ScriptedModule{{57600, ScanParity::Even}, 12, 0x4242}};
        rig.window->SetTargets({{1, "/dev/a"}, {5, "/dev/b"}});
        QSignalSpy chosen(rig.window.get(), &FindModuleWindow::ModuleChosen);
        rig.window->Start();
        // Moves the fake clock until the search ends, but by no more than 10000 ms, so a search
        // that hangs fails the test and does not block it.
        QVERIFY(rig.clock.AdvanceUntil([&] { return !rig.window->Running(); }, 10000));
        QCOMPARE(rig.window->Current->text(), QStringLiteral("查找完成：找到 1 个模块"));
        // The progress ends full although no try was possible on COM1.
        QCOMPARE(rig.window->Progress->value(), rig.window->Progress->maximum());
        QCOMPARE(rig.window->Notes->toPlainText(), QStringLiteral("COM1 (/dev/a): 设备不存在"));
        QCOMPARE(rig.window->Found->rowCount(), 1);
        QStringList cells;
        for (int c = 0; c < rig.window->Found->columnCount(); ++c)
            cells << rig.window->Found->item(0, c)->text();
        // The cells are port, path, rate, parity, stop bits, station and id. The id is shown in
        // decimal: 0x4242 is 16962. The script names no stop bits, and the row shows 1.
        QCOMPARE(cells, (QStringList{"COM5", "/dev/b", "57600", "偶校验", "1", "12", "16962"}));
        // Numbers on the right, words on the left.
        QList<bool> right;
        for (int c = 0; c < rig.window->Found->columnCount(); ++c)
            right << bool(rig.window->Found->item(0, c)->textAlignment() & Qt::AlignRight);
        QCOMPARE(right, (QList<bool>{false, false, true, false, true, true, true}));
        // The notes under the list say what they are.
        QVERIFY(!Named<QLabel>(*rig.window, "notesCaption")->text().isEmpty());
        // Finding a module chooses nothing by itself; the signal has to wait for the click.
        QVERIFY(chosen.isEmpty());
        rig.window->show();
        QTableWidget* table = rig.window->Found;
        // The window was shown first so that the cell has a place to click on. The click goes to
        // the rate in column 2, yet it must report the whole row.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 2)).center());
        QCOMPARE(chosen.size(), 1);
        // The signal carries port, rate, stop bits, parity and station in this order, and the port
        // as the number 5, not as "COM5".
        QCOMPARE(chosen[0][0].toInt(), 5);
        QCOMPARE(chosen[0][1].toInt(), 57600);
        QCOMPARE(chosen[0][2].toInt(), 1);
        QCOMPARE(chosen[0][3].value<ScanParity>(), ScanParity::Even);
        QCOMPARE(chosen[0][4].toInt(), 12);
    }

    // The row shows the line the module answered on, its own registers beside it where they differ.
    void aRowShowsTheLineAnsweredOnAndTheModulesOwnWhereTheyDiffer()
    {
        Rig rig;
        // The module answers at 38400, odd parity and 2 stop bits, while its own registers tell
        // another rate and other stop bits.
        ScriptedModule module{{38400, ScanParity::Odd, 2}, 3, 7, 1};
        module.baudCode = 5; // set to 9600, not yet taken up
        rig.lines.devices["/dev/b"].modules = {module};
        rig.window->SetTargets({{2, "/dev/b"}});
        rig.window->Start();
        QVERIFY(rig.clock.AdvanceUntil([&] { return !rig.window->Running(); }, 20000));
        QCOMPARE(rig.window->Found->rowCount(), 1);
        QStringList cells;
        for (int c = 0; c < rig.window->Found->columnCount(); ++c)
            cells << rig.window->Found->item(0, c)->text();
        // Rate and stop bits carry the module's own value in brackets, 9600 and 1.5. The parity
        // agrees, so it stands alone.
        QCOMPARE(cells, (QStringList{"COM2", "/dev/b", "38400（模块：9600）", "奇校验", "2（模块：1.5）", "3", "7"}));
    }

    // What the operator would set by hand: port, rate, stop bits, parity and "地址".
    void aChosenModuleSetsTheWholeLineAndTheStation_data()
    {
        // Where selected is false, at least one value has no entry in the lists: COM9, 921600, or
        // port 0 for a target known only by its path. The other values in those rows could be set,
        // which tests that nothing is set halfway.
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<ScanParity>("parity");
        QTest::addColumn<int>("station");
        QTest::addColumn<bool>("selected");
        QTest::newRow("factory setting") << 3 << 9600 << 1 << ScanParity::None << 1 << true;
        QTest::newRow("two stop bits, odd") << 3 << 115200 << 2 << ScanParity::Odd << 247 << true;
        QTest::newRow("even") << 1 << 9600 << 1 << ScanParity::Even << 12 << true;
        QTest::newRow("port not listed") << 9 << 9600 << 2 << ScanParity::Odd << 5 << false;
        QTest::newRow("rate not listed") << 3 << 921600 << 2 << ScanParity::Odd << 5 << false;
        QTest::newRow("a path, not a COM port") << 0 << 9600 << 2 << ScanParity::Odd << 5 << false;
    }
    // Choosing a module sets everything or nothing. Port and rate must both be found before any
    // control changes; otherwise the four lists keep their first entry and the address stays "0".
    void aChosenModuleSetsTheWholeLineAndTheStation()
    {
        QFETCH(int, port);
        QFETCH(int, rate);
        QFETCH(int, stopBits);
        QFETCH(ScanParity, parity);
        QFETCH(int, station);
        QFETCH(bool, selected);
        std::unique_ptr<QComboBox> ports(List({"COM1", "COM3"}));
        std::unique_ptr<QComboBox> rates(List({"300", "9600", "115200"}));
        std::unique_ptr<QComboBox> stops(List({"1", "2"}));
        std::unique_ptr<QComboBox> parities(List({"None", "Odd", "Even"}));
        QLineEdit address(QStringLiteral("0"));
        FoundModule m;
        m.target = {port, "/dev/x"};
        m.setting = LineSetting{rate, parity, stopBits};
        m.station = station;
        QCOMPARE(FindModuleWindow::SelectIn({ports.get(), rates.get(), stops.get(), parities.get(), &address}, m),
                 selected);
        // The parity's numeric value is used as the index, so these entries have to follow the
        // order None, Odd, Even of the enum.
        const QStringList parityEntries{"None", "Odd", "Even"};
        QCOMPARE(ports->currentText(), selected ? QStringLiteral("COM%1").arg(port) : QStringLiteral("COM1"));
        QCOMPARE(rates->currentText(), selected ? QString::number(rate) : QStringLiteral("300"));
        QCOMPARE(stops->currentText(), selected ? QString::number(stopBits) : QStringLiteral("1"));
        QCOMPARE(parities->currentText(), selected ? parityEntries[static_cast<int>(parity)] : QStringLiteral("None"));
        QCOMPARE(address.text(), selected ? QString::number(station) : QStringLiteral("0"));
    }

    // The shorter form, which takes port and rate only, follows the same rule: with 9 and 115200
    // the rate is in its list, but it must stay at "300" because COM9 is not.
    void selectInTheConnectionLists_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("selected");
        QTest::newRow("both listed") << 3 << 115200 << true;
        QTest::newRow("port not listed") << 9 << 115200 << false;
        QTest::newRow("rate not listed") << 3 << 921600 << false;
    }
    void selectInTheConnectionLists()
    {
        QFETCH(int, port);
        QFETCH(int, rate);
        QFETCH(bool, selected);
        std::unique_ptr<QComboBox> ports(List({"COM1", "COM3"}));
        std::unique_ptr<QComboBox> rates(List({"300", "9600", "115200"}));
        QCOMPARE(FindModuleWindow::SelectIn(ports.get(), rates.get(), port, rate), selected);
        QCOMPARE(ports->currentText(), selected ? QStringLiteral("COM3") : QStringLiteral("COM1"));
        QCOMPARE(rates->currentText(), selected ? QString::number(rate) : QStringLiteral("300"));
    }

    // Real time: the virtual module at 38400 odd as COM4 beside a silent line.
    void aRunAgainstTheVirtualModuleSelectsItsPortAndRate()
    {
        // The virtual module runs as a separate process and is reached through the path it offers
        // as a link.
        SimProcess sim;
        QVERIFY2(sim.start({"--baud", "38400", "--parity", "odd"}), qPrintable(sim.errorString()));
        // A terminal on which nothing answers, so the search has to give up on COM2 by time-out
        // while it finds the module on COM4.
        PseudoTerminal silent;
        QWidget owner;
        std::unique_ptr<QComboBox> ports(List({"COM1", "COM2", "COM3", "COM4"}));
        std::unique_ptr<QComboBox> rates(List({"300", "9600", "38400", "115200"}));
        FindModuleWindow* window = FindModuleWindow::ShowFor(&owner, ports.get(), rates.get());
        // A second request for the same owner returns the window already there and does not open
        // another.
        QCOMPARE(FindModuleWindow::ShowFor(&owner, ports.get(), rates.get()), window);
        window->SetTargets({{2, silent.path()}, {4, sim.linkPath()}});
        window->Start();
        // Keeps the event loop running while it waits, up to 20 seconds; the search needs that
        // loop for its timers and for the data coming in.
        QTRY_VERIFY_WITH_TIMEOUT(!window->Running(), 20000);
        QCOMPARE(window->Found->rowCount(), 1);
        QTableWidget* table = window->Found;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
        // The signal is not watched here: the click must reach the lists that were handed to
        // ShowFor.
        QCOMPARE(ports->currentText(), QStringLiteral("COM4"));
        QCOMPARE(rates->currentText(), QStringLiteral("38400"));
        // The module's process must still be alive after the search and the click.
        QVERIFY(sim.isRunning());
    }

    // Real time, behind a USB adapter's 16 ms hand-over: the click sets the whole line and the station.
    void behindAUsbAdapterTheChosenModuleSetsTheWholeLine_data()
    {
        // Each row pairs the arguments for the virtual module with what the controls must show
        // afterwards. What a row does not pass keeps the module's default: the first row gives no
        // rate and expects 9600 8N1, the last gives no station and expects 1.
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("panel"); // rate, stop bits, parity, station as the main window shows them
        QTest::newRow("9600 8N1") << QStringList{"--station", "4"} << QStringList{"9600", "1", "None", "4"};
        QTest::newRow("19200 odd") << QStringList{"--baud", "19200", "--parity", "odd", "--station", "17"}
                                   << QStringList{"19200", "1", "Odd", "17"};
        QTest::newRow("115200, 2 stop bits")
            << QStringList{"--baud", "115200", "--stop", "2"} << QStringList{"115200", "2", "None", "1"};
    }
    void behindAUsbAdapterTheChosenModuleSetsTheWholeLine()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, panel);
        SimProcess sim;
        // The arguments for the adapter's delay come first and those of the row are added to them,
        // so each setting is tested with answers that arrive late.
        QVERIFY2(sim.start(SimProcess::usbAdapter(16) + simArgs), qPrintable(sim.errorString()));
        QWidget owner;
        std::unique_ptr<QComboBox> ports(List({"COM1", "COM2", "COM3"}));
        std::unique_ptr<QComboBox> rates(List(
            {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000", "57600", "115200"}));
        std::unique_ptr<QComboBox> stops(List({"1", "2"}));
        std::unique_ptr<QComboBox> parities(List({"None", "Odd", "Even"}));
        QLineEdit address(QStringLiteral("0"));
        // This form of ShowFor receives all five controls, so a click also fills in stop bits,
        // parity and station, where the form with two lists sets port and rate only.
        FindModuleWindow* window = FindModuleWindow::ShowFor(
            &owner, ConnectionControls{ports.get(), rates.get(), stops.get(), parities.get(), &address});
        window->SetTargets({{3, sim.linkPath()}});
        window->Start();
        QTRY_VERIFY_WITH_TIMEOUT(!window->Running(), 20000);
        QCOMPARE(window->Found->rowCount(), 1);
        QTableWidget* table = window->Found;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
        QCOMPARE(ports->currentText(), QStringLiteral("COM3"));
        // The four values are compared as one list, in the order of the panel column: rate, stop
        // bits, parity, station.
        QCOMPARE((QStringList{rates->currentText(), stops->currentText(), parities->currentText(), address.text()}),
                 panel);
        // A port that fails to open leaves a note, so an empty field shows that this line was
        // opened without complaint.
        QVERIFY(window->Notes->toPlainText().isEmpty());
    }
};

// Supplies main with a QApplication for the windows and the mouse clicks; the moc output follows
// because the test class is declared in this source file.
QTEST_MAIN(tst_findmodule)
#include "tst_findmodule.moc"
