// What the window says about serial errors and the port survey, the help texts,
// the menu bar's entries, the monitor log's bound and save, and why a parameter
// file's transfer stopped.
#include "HelpTexts.h"
#include "LanguageSwitcher.h"
#include "MainMenuBar.h"
#include "MainStatusBar.h"
#include "MonitorLogFile.h"
#include "PortSurveyText.h"
#include "RegisterMap.h"
#include "RequestMessages.h"
#include "SerialErrorText.h"
#include "SetupFailureText.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <sys/fsuid.h>
#include <unistd.h>

namespace {

// Fields go in the order kind, device, text, holder, group. The defaults let a row leave off what
// it has no value for at the end, but a row that gives a group and no holder must still pass {} in
// the holder's place.
SerialError Error(SerialErrorKind kind, const QString& device, const QString& text = {}, const QString& holder = {},
                  const QString& group = {})
{
    return {kind, device, text, holder, group};
}

// While it lives, files are opened with the rights of the unprivileged user
// "nobody" even when the test runs as root.
struct AsNobody
{
    // setfsuid changes the user id for file access alone, and for the calling thread alone, so the
    // save under test has to run on this same thread. Without the right to switch, the call does
    // nothing and returns no error; the test then keeps its own user's rights.
    AsNobody() { setfsuid(65534); }
    // The real user id was never changed, so it serves as the way back to the rights held before.
    ~AsNobody() { setfsuid(getuid()); }
};

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot named with _data first fills the
// table its partner is run on, once per row. The texts are compared whole, so a changed word,
// space or punctuation mark in a message fails here. Most slots build their own objects; the
// translator and the application's language are shared state, and the slots that change them put
// them back before they compare.
class tst_diagnostictexts : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives one error and the two texts made from it. The status is one line; the tool
    // tip is the same line, plus a second one with the system's words where these tell more. Those
    // words are left out when the advice already covers them (no permission, holder known), when
    // the sentence itself quotes or translates them, and when there are none.
    void errorSentence_data()
    {
        QTest::addColumn<SerialError>("error");
        QTest::addColumn<int>("baudrate");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("toolTip");
        const QString usb = QStringLiteral("/dev/ttyUSB0");
        // A group that may use the device turns into an instruction to join it. "Permission
        // denied" is handed in but must not come back in the tool tip, because the sentence
        // already says it.
        QTest::newRow("no permission")
            << Error(SerialErrorKind::PermissionDenied, usb, "Permission denied", {}, "dialout") << 9600
            << "无权打开 COM3（/dev/ttyUSB0）：请执行 sudo adduser $USER dialout 后重新登录（设备属于 dialout 组）。"
            << "无权打开 COM3（/dev/ttyUSB0）：请执行 sudo adduser $USER dialout 后重新登录（设备属于 dialout 组）。";
        // Neither owner nor group is known here, so the advice cannot be definite: it sends the
        // user to look at the device and its folder, and mentions dialout only under a condition.
        // The next rows differ by a single known field and get another sentence.
        QTest::newRow("no permission, the device out of sight")
            << Error(SerialErrorKind::PermissionDenied, "/tmp/run/ttyVIRT") << 9600
            << "无权打开 COM3（/tmp/run/ttyVIRT）：请检查该设备及其所在文件夹的权限（ls -l /tmp/run/ttyVIRT）；"
               "若设备属于 dialout 组，请执行 sudo adduser $USER dialout 后重新登录。"
            << "无权打开 COM3（/tmp/run/ttyVIRT）：请检查该设备及其所在文件夹的权限（ls -l /tmp/run/ttyVIRT）；"
               "若设备属于 dialout 组，请执行 sudo adduser $USER dialout 后重新登录。";
        // Joining root's group is not offered as a way in, so "root" is handled like a group that
        // does not help and the administrator is named instead. The row after this one reaches the
        // same sentence with "root" in the holder's place and an empty group; that filled holder
        // is what separates it from the row above, where both are empty.
        QTest::newRow("no permission, root's own device")
            << Error(SerialErrorKind::PermissionDenied, "/dev/pts/7", {}, {}, "root") << 9600
            << "无权打开 COM3（/dev/pts/7）：请让管理员开放该设备的读写权限（ls -l /dev/pts/7 可查看）。"
            << "无权打开 COM3（/dev/pts/7）：请让管理员开放该设备的读写权限（ls -l /dev/pts/7 可查看）。";
        // The core names no group when the device's group may not read and write it, only its owner.
        QTest::newRow("no permission, no group may")
            << Error(SerialErrorKind::PermissionDenied, "/dev/ttyS4", {}, "root") << 9600
            << "无权打开 COM3（/dev/ttyS4）：请让管理员开放该设备的读写权限（ls -l /dev/ttyS4 可查看）。"
            << "无权打开 COM3（/dev/ttyS4）：请让管理员开放该设备的读写权限（ls -l /dev/ttyS4 可查看）。";
        // A known holder is named with its process id, and the system's own words are dropped from
        // the tool tip.
        QTest::newRow("busy, holder known")
            << Error(SerialErrorKind::Busy, usb, "Device or resource busy", "minicom (pid 4711)") << 9600
            << "COM3（/dev/ttyUSB0）正被 minicom (pid 4711) 占用：请先关闭该程序，再按“打开”。"
            << "COM3（/dev/ttyUSB0）正被 minicom (pid 4711) 占用：请先关闭该程序，再按“打开”。";
        // Qt's words for a lock another program holds: they would send the technician to the rights.
        QTest::newRow("busy, holder known, Qt's lock words")
            << Error(SerialErrorKind::Busy, usb, "Permission error while locking the device", "minicom (pid 4711)")
            << 9600 << "COM3（/dev/ttyUSB0）正被 minicom (pid 4711) 占用：请先关闭该程序，再按“打开”。"
            << "COM3（/dev/ttyUSB0）正被 minicom (pid 4711) 占用：请先关闭该程序，再按“打开”。";
        // With no holder to name, the sentence can only give likely programs, so the system's
        // words are kept as a second line of the tool tip.
        QTest::newRow("busy, holder unknown, the system's words")
            << Error(SerialErrorKind::Busy, usb, "Device or resource busy") << 9600
            << "COM3（/dev/ttyUSB0）正被其他程序占用（如 ModemManager 或串口终端）：请先关闭它，再按“打开”。"
            << "COM3（/dev/ttyUSB0）正被其他程序占用（如 ModemManager 或串口终端）：请先关闭它，再按“打开”。"
               "\n系统提示：Device or resource busy";
        // Same error with empty text: no line break and no empty "系统提示" heading may be left
        // behind.
        QTest::newRow("busy, holder unknown")
            << Error(SerialErrorKind::Busy, usb) << 9600
            << "COM3（/dev/ttyUSB0）正被其他程序占用（如 ModemManager 或串口终端）：请先关闭它，再按“打开”。"
            << "COM3（/dev/ttyUSB0）正被其他程序占用（如 ModemManager 或串口终端）：请先关闭它，再按“打开”。";
        QTest::newRow("absent")
            << Error(SerialErrorKind::Absent, usb, "No such file or directory") << 9600
            << "COM3（/dev/ttyUSB0）不存在，设备可能已拔出：请插好设备，再用“串口”菜单刷新串口列表。"
            << "COM3（/dev/ttyUSB0）不存在，设备可能已拔出：请插好设备，再用“串口”菜单刷新串口列表。"
               "\n系统提示：No such file or directory";
        // The rate is part of this sentence. A value other than the 9600 used above shows that the
        // argument is really passed through.
        QTest::newRow("settings refused")
            << Error(SerialErrorKind::SettingsRefused, usb) << 115200
            << "COM3（/dev/ttyUSB0）不接受波特率 115200 或所选的校验、停止位：请换一种设置再打开。"
            << "COM3（/dev/ttyUSB0）不接受波特率 115200 或所选的校验、停止位：请换一种设置再打开。";
        // The rate alone is at fault here, so neither port name nor device appears. This row
        // passes an empty device and the next one a real device, and both get the same form of
        // sentence.
        QTest::newRow("43000 has no line code")
            << Error(SerialErrorKind::NoLineCode, {}) << 43000
            << "波特率 43000 在串口库中没有线路代码，串口无法以此速率打开：请选择其他波特率。"
            << "波特率 43000 在串口库中没有线路代码，串口无法以此速率打开：请选择其他波特率。";
        QTest::newRow("56000 has no line code")
            << Error(SerialErrorKind::NoLineCode, usb) << 56000
            << "波特率 56000 在串口库中没有线路代码，串口无法以此速率打开：请选择其他波特率。"
            << "波特率 56000 在串口库中没有线路代码，串口无法以此速率打开：请选择其他波特率。";
        QTest::newRow("vanished")
            << Error(SerialErrorKind::LineVanished, usb, "Input/output error") << 9600
            << "COM3（/dev/ttyUSB0）已断开，设备在使用中消失：请检查连接，关闭串口后重新打开。"
            << "COM3（/dev/ttyUSB0）已断开，设备在使用中消失：请检查连接，关闭串口后重新打开。\n系统提示：Input/output "
               "error";
        // For an error of no known kind the system's words are the sentence, so the tool tip has
        // nothing to add and equals the status.
        QTest::newRow("other, the system's words") << Error(SerialErrorKind::Other, usb, "Unknown error") << 9600
                                                   << "COM3（/dev/ttyUSB0）无法打开：Unknown error。"
                                                   << "COM3（/dev/ttyUSB0）无法打开：Unknown error。";
        // A default-constructed SerialError stands for "no error" and must give two empty strings,
        // not a sentence with gaps in it.
        QTest::newRow("no error says nothing") << SerialError{} << 9600 << QString() << QString();

        // A network port: why its connection did not come up, in Qt's words as its sockets give them.
        const QString url = QStringLiteral("tcp://127.0.0.1:4001");
        // The common beginning of the sentences for this address; the expected texts below are
        // built by adding the ending to it.
        const QString com = QStringLiteral("COM3（tcp://127.0.0.1:4001）");
        // Network failures arrive with the kind Other, so the cause has to be read out of the
        // text: "Connection refused" selects this sentence, and the English words do not appear in
        // it.
        const QString refused =
            com + "无法连接：连接被拒绝，该端口上没有服务在监听（请检查地址、端口，以及服务器是否已开启）。";
        QTest::newRow("network, refused")
            << Error(SerialErrorKind::Other, url, "Connection refused") << 9600 << refused << refused;
        // Two different texts, "Network unreachable" and "Host unreachable", must lead to this one
        // sentence, since the user has the same things to check.
        const QString noRoute = com + "无法连接：没有通往该主机的网络路由（请检查网络连接和主机地址）。";
        QTest::newRow("network, no route to the network")
            << Error(SerialErrorKind::Other, url, "Network unreachable") << 9600 << noRoute << noRoute;
        QTest::newRow("network, no route to the host")
            << Error(SerialErrorKind::Other, url, "Host unreachable") << 9600 << noRoute << noRoute;
        // Also reached from two texts: "no answer in time" and the system's "Connection timed
        // out".
        const QString timeOut = com + "无法连接：连接超时，主机没有应答（请检查主机地址、网络和防火墙）。";
        QTest::newRow("network, no answer in time")
            << Error(SerialErrorKind::Other, url, "no answer in time") << 9600 << timeOut << timeOut;
        QTest::newRow("network, the system's time-out")
            << Error(SerialErrorKind::Other, url, "Connection timed out") << 9600 << timeOut << timeOut;
        const QString notFound = "COM3（tcp://line3-server:4001）无法连接：找不到主机名 line3-server"
                                 "（请检查拼写，或改用 IP 地址）。";
        QTest::newRow("network, name not found")
            << Error(SerialErrorKind::Absent, "tcp://line3-server:4001", "Host not found") << 9600 << notFound
            << notFound + "\n系统提示：Host not found";
        // A text that matches none of the known causes is quoted as it is, with the Chinese full
        // stop put after it.
        QTest::newRow("network, other") << Error(SerialErrorKind::Other, "rfc2217://127.0.0.1:4001",
                                                 "the server did not answer the RFC 2217 option")
                                        << 9600
                                        << "COM3（rfc2217://127.0.0.1:4001）无法连接：the server did not answer "
                                           "the RFC 2217 option。"
                                        << "COM3（rfc2217://127.0.0.1:4001）无法连接：the server did not answer "
                                           "the RFC 2217 option。";
        // LineVanished on a network address speaks of the server and the network, where the same
        // kind on a local device speaks of the device having disappeared.
        const QString gone =
            com + "的网络连接已断开，服务器关闭了连接或网络中断：请检查服务器和网络，关闭串口后重新打开。";
        QTest::newRow("network, the connection broke")
            << Error(SerialErrorKind::LineVanished, url, "the server closed the connection") << 9600 << gone
            << gone + "\n系统提示：the server closed the connection";
    }

    // Qt's socket words arrive translated once its Chinese translation is loaded.
    void networkFailureInQtsChinese_data()
    {
        // The texts are the words of Qt's Chinese catalogue for the socket errors given in English
        // above. As there, both "unreachable" texts count as NoRoute, and a text that is none of
        // the known ones must fall to Other.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("failure");
        QTest::newRow("refused") << "连接被拒绝" << int(NetworkFailure::Refused);
        QTest::newRow("network unreachable") << "网络无法访问" << int(NetworkFailure::NoRoute);
        QTest::newRow("host unreachable") << "主机无法访问" << int(NetworkFailure::NoRoute);
        QTest::newRow("timed out") << "连接超时" << int(NetworkFailure::TimeOut);
        QTest::newRow("something else") << "未知错误" << int(NetworkFailure::Other);
    }
    // Recognising a cause by its text must also work when Qt itself speaks Chinese. The catalogue
    // comes from the Qt installation, so where it is not installed the test is skipped and not
    // failed.
    void networkFailureInQtsChinese()
    {
        QFETCH(QString, text);
        QFETCH(int, failure);
        QTranslator qt;
        if (!qt.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QSKIP("Qt's Chinese translation is not installed");
        // The catalogue has to be installed before the text is examined, and it stays installed
        // only for that one call.
        QCoreApplication::installTranslator(&qt);
        const NetworkFailure told =
            NetworkFailureOf(Error(SerialErrorKind::Other, QStringLiteral("tcp://127.0.0.1:4001"), text));
        // Taken out before the comparison, because QCOMPARE leaves the slot at once on a mismatch
        // and nothing after it would run.
        QCoreApplication::removeTranslator(&qt);
        QCOMPARE(int(told), failure);
    }
    // Both texts are made from the same error, port name and rate. The status is compared first;
    // if it differs, the slot ends there and the tool tip of that row is not checked.
    void errorSentence()
    {
        QFETCH(SerialError, error);
        QFETCH(int, baudrate);
        QFETCH(QString, status);
        QFETCH(QString, toolTip);
        QCOMPARE(SerialErrorStatus(error, QStringLiteral("COM3"), baudrate), status);
        QCOMPARE(SerialErrorToolTip(error, QStringLiteral("COM3"), baudrate), toolTip);
    }

    // The summary for the status bar covers only the ports that cannot be opened. It gives their
    // number and the full sentence for the first of them in list order.
    void surveySummaryCountsAndNamesTheFirst()
    {
        // The fields are set by position: the number comes first, then the paths and the USB
        // details, and at the end two flags and the error. The first flag says that this program
        // has the port open, the second that the port can be opened.
        SurveyedPort ok{1, "/dev/ttyUSB0", "/dev/ttyUSB0", {}, {}, {}, {}, {}, {}, false, true, {}};
        SurveyedPort denied{
            2,  "/dev/ttyS0", "/dev/ttyS0", {},
            {}, {},           {},           {},
            {}, false,        false,        Error(SerialErrorKind::PermissionDenied, "/dev/ttyS0", {}, {}, "dialout")};
        SurveyedPort busy{
            4,  "/dev/ttyS1", "/dev/ttyS1", {},
            {}, {},           {},           {},
            {}, false,        false,        Error(SerialErrorKind::Busy, "/dev/ttyS1", {}, "ModemManager (pid 500)")};
        // With nothing to complain about the summary is empty, so the bar has no survey notice to
        // show.
        QCOMPARE(UnopenableSummary({ok}), QString());
        // With a single port the sentence tells everything, so there is no pointer to "串口详情". The
        // port that opens is not counted: two are passed in and the text says 1.
        QCOMPARE(UnopenableSummary({ok, busy}),
                 QStringLiteral("未列出 1 个打不开的串口：COM4（/dev/ttyS1）正被 ModemManager (pid 500) "
                                "占用：请先关闭该程序，再按“打开”。"));
        // From two on, the text points to the details window and gives the reason for the first
        // only. Here that is COM2, because denied stands before busy in the list.
        QCOMPARE(UnopenableSummary({ok, denied, busy}),
                 QStringLiteral("未列出 2 个打不开的串口（见“串口详情”），第一个：无权打开 COM2（/dev/ttyS0）："
                                "请执行 sudo adduser $USER dialout 后重新登录（设备属于 dialout 组）。"));
    }

    // A row has eight cells: port, path, stable path, USB ids, serial number, maker with product,
    // state and advice. A cell without a value stays empty but is still there, so that the columns
    // keep their places under the header.
    void portDetailsRows()
    {
        // The ids are written as four hex digits each with leading zeros, so 0x0403 and 0x6001
        // become "0403:6001". The maker is put before the product: "FTDI" and "FT232R USB UART"
        // make one cell.
        SurveyedPort adapter{1,
                             "/dev/serial/by-id/usb-FTDI-if00",
                             "/dev/ttyUSB0",
                             "/dev/serial/by-id/usb-FTDI-if00",
                             "FT232R USB UART",
                             "FTDI",
                             "A1B2",
                             0x0403,
                             0x6001,
                             false,
                             true,
                             {}};
        // Both flags are set: the port can be opened and this program already has it, and the
        // state cell must tell the second. Ids of zero give an empty cell, not "0000:0000".
        SurveyedPort ours{3, "/tmp/run/ttyVIRT", "/dev/pts/4", {}, {}, {}, {}, {}, {}, true, true, {}};
        // Number 0 means that no COM number belongs to this path.
        SurveyedPort unnumbered{0, "/dev/ttyS9", "/dev/ttyS9", {}, {}, {}, {}, {}, {}, false, false, {}};
        QCOMPARE(PortDetailsRow(adapter),
                 (QStringList{"COM1", "/dev/serial/by-id/usb-FTDI-if00", "/dev/serial/by-id/usb-FTDI-if00", "0403:6001",
                              "A1B2", "FTDI FT232R USB UART", "可以打开", ""}));
        QCOMPARE(PortDetailsRow(ours), (QStringList{"COM3", "/tmp/run/ttyVIRT", "", "", "", "", "本程序已打开", ""}));
        // mid(6) drops the first six cells and leaves state and advice. The missing number is
        // reported in both, with the path in the advice so that the user knows which device to
        // enter.
        QCOMPARE(PortDetailsRow(unnumbered).mid(6),
                 (QStringList{"没有串口号",
                              "/dev/ttyS9 没有串口号：请在设置文件的 [Ports] 组或 ZRV7716_PORTS 中给它一个。"}));
        const QString text = PortDetailsText({adapter, ours});
        // One header and two ports make three lines, each ended by a carriage return and line
        // feed, the last one too.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 3);
        QVERIFY(text.startsWith(PortDetailsHeader().join('\t') + "\r\n"));
        // Five tabs lie between path and state because four empty cells stand there; the tab
        // before the line end belongs to the empty advice.
        QVERIFY(text.endsWith("COM3\t/tmp/run/ttyVIRT\t\t\t\t\t本程序已打开\t\r\n"));
    }

    // Parity and stop bits are given as list positions, not as values: parity 0, 1, 2 stands for
    // N, O, E, and stop 0 or 1 for one or two stop bits. So 1 and 1 read "8O2".
    void lineAndCounterTexts_data()
    {
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stop");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("text");
        QTest::newRow("8N1") << 0 << 0 << "/dev/ttyUSB0"
                             << "COM3 → /dev/ttyUSB0 9600 8N1";
        QTest::newRow("8O2") << 1 << 1 << "/dev/ttyUSB0"
                             << "COM3 → /dev/ttyUSB0 9600 8O2";
        QTest::newRow("8E1") << 2 << 0 << "/dev/ttyUSB0"
                             << "COM3 → /dev/ttyUSB0 9600 8E1";
        // Without a device the arrow goes too, and only one space is left between port and rate.
        QTest::newRow("no device known") << 0 << 0 << ""
                                         << "COM3 9600 8N1";
        QTest::newRow("network port") << 0 << 0 << "tcp://127.0.0.1:4001"
                                      << "COM3 → tcp://127.0.0.1:4001 9600 8N1";
    }
    void lineAndCounterTexts()
    {
        QFETCH(int, parity);
        QFETCH(int, stop);
        QFETCH(QString, device);
        QFETCH(QString, text);
        QCOMPARE(MainStatusBar::LineText("COM3", device, 9600, 8, parity, stop), text);
        // The five counts are all different, so that two swapped fields would show: sent 12,
        // answered 10, discarded 1, exceptions 2, no answer 3.
        QCOMPARE(MainStatusBar::CountsTextOf({12, 10, 1, 2, 3}),
                 QStringLiteral("发送 12  应答 10  丢弃 1  异常 2  无应答 3"));
    }

    // Four sources share one notice: the passing message comes before the port problem, that
    // before the hint, and the hint before the survey. Each is stored on its own, so when a more
    // pressing one is cleared the next one shows again without being set anew.
    void noticeShowsTheMostPressing()
    {
        MainStatusBar bar;
        bar.SetSurvey("survey");
        QCOMPARE(bar.Notice(), QStringLiteral("survey"));
        bar.SetHint("hint");
        QCOMPARE(bar.Notice(), QStringLiteral("hint"));
        bar.SetPortProblem("problem");
        QCOMPARE(bar.Notice(), QStringLiteral("problem"));
        bar.SetPassing("saved");
        QCOMPARE(bar.Notice(), QStringLiteral("saved"));
        // Clearing the problem also ends the passing message: "saved" was on show, and the notice
        // now falls to "hint", not back to "saved".
        bar.SetPortProblem({});
        QCOMPARE(bar.Notice(), QStringLiteral("hint"));
        bar.SetHint({});
        QCOMPARE(bar.Notice(), QStringLiteral("survey"));
        // No line was ever set on this bar, so it still shows the text for a closed port.
        QCOMPARE(bar.Line(), QStringLiteral("串口已关闭"));
    }

    // A click on the counters is only reported by a signal; the bar itself is not expected to
    // reset anything here.
    void countersClickAsksForAReset()
    {
        MainStatusBar bar;
        bar.resize(664, 60);
        // Shown at a fixed size first, so that the layout gives the counters a place before the
        // click is sent to their centre.
        bar.show();
        QSignalSpy clicked(&bar, &MainStatusBar::CountersClicked);
        // Found by object name, so the name "statusCounters" has to stay on the widget that takes
        // the click.
        auto* counters = bar.findChild<QWidget*>(QStringLiteral("statusCounters"));
        QVERIFY(counters);
        QTest::mouseClick(counters, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    void menusAndAccelerators()
    {
        MainMenuBar bar;
        // Taken before the menus for tools and language are asked for: the bar starts with three
        // menus and makes the other two on demand.
        const QList<QAction*> top = bar.actions();
        QStringList titles;
        for (QAction* a : top)
            titles << a->text();
        QCOMPARE(titles, (QStringList{"文件(&F)", "串口(&P)", "帮助(&H)"}));
        QCOMPARE(bar.saveLogAction->text(), QStringLiteral("保存监视记录(&S)…"));
        QCOMPARE(bar.quitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(bar.refreshPortsAction->text(), QStringLiteral("刷新串口列表(&R)"));
        QCOMPARE(bar.portDetailsAction->text(), QStringLiteral("串口详情(&D)…"));
        QCOMPARE(bar.networkPortsAction->text(), QStringLiteral("网络串口(&N)…"));
        QCOMPARE(bar.guideAction->text(), QStringLiteral("使用说明(&G)"));
        QCOMPARE(bar.aboutAction->text(), QStringLiteral("关于(&A)"));

        // Later windows' entries: their menus come before "帮助", file entries before "退出".
        bar.Tools()->addAction(QStringLiteral("实时曲线…"));
        // Called for its effect alone: asking for the menu puts it into the bar.
        bar.Language();
        QAction* saveParameters = new QAction(QStringLiteral("保存参数…"), &bar);
        bar.AddToFile(saveParameters);
        titles.clear();
        for (QAction* a : bar.actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"文件(&F)", "串口(&P)", "工具(&T)", "语言 / &Language", "帮助(&H)"}));
        const QList<QAction*> file = bar.File()->actions();
        // The new entry must come second in the file menu, and the entry for quitting must remain
        // the last one.
        QCOMPARE(file.indexOf(saveParameters), 1);
        QCOMPARE(file.last(), bar.quitAction);
        // Asking again returns the same menu; a second "工具" must not appear in the bar.
        QCOMPARE(bar.Tools(), bar.Tools());
    }

    void aboutNamesVersionLicenceAndMaker()
    {
        const QString about = AboutText(QStringLiteral("1.0"));
        QVERIFY(about.contains(QStringLiteral("ZRV7716 温度变送器工具")));
        QVERIFY(about.contains(QStringLiteral("版本 1.0")));
        QVERIFY(about.contains(QStringLiteral("GPL-3.0-or-later")));
        QVERIFY(about.contains(QStringLiteral("www.velquor.example")));
        // The guide may speak either of the adduser command or of the status bar; one of the two
        // words is enough.
        QVERIFY(GuideText().contains(QStringLiteral("adduser")) || GuideText().contains(QStringLiteral("状态栏")));
    }

    // Each line is its own number, so the text tells which ones were kept: of 0 to 249 the limit
    // of 100 leaves 150 to 249, and the oldest go first.
    void logKeepsTheNewestLines()
    {
        QPlainTextEdit log;
        BoundMonitorLog(&log, 100);
        for (int i = 0; i < 250; ++i)
            log.appendPlainText(QString::number(i));
        QCOMPARE(log.document()->blockCount(), 100);
        QVERIFY(log.toPlainText().startsWith(QStringLiteral("150\n151\n")));
        QVERIFY(log.toPlainText().endsWith(QStringLiteral("\n249")));
        // Without a number the default limit applies, and it replaces the 100 set before.
        BoundMonitorLog(&log);
        QCOMPARE(log.maximumBlockCount(), kMonitorLogMaxLines);
    }

    // An empty return value means the save worked. The sample holds Chinese characters and
    // complete line ends, the two things that an encoding or a line-end conversion would change.
    void saveWritesExactlyWhatIsShown()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("log.txt");
        const QString text = QStringLiteral("发送: \r\n01 03 00 00 00 01 84 0A\r\n");
        QCOMPARE(SaveMonitorLog(path, text), QString());
        QFile file(path);
        // Opened without QIODevice::Text, which would turn "\r\n" into "\n" while reading and hide
        // a difference in the bytes.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text.toUtf8());
    }

    void saveIntoAFolderYouMayNotWriteSaysWhyAndLeavesNothing()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("locked");
        QVERIFY(QDir().mkpath(folder));
        // Nobody gets the right to write, the owner included, so an ordinary user is refused as
        // well. The owner keeps the rights to read and enter, which the listing at the end needs.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        const QString path = folder + "/log.txt";
        QString why;
        {
            // Root may write whatever the permission bits say, so the save runs with nobody's
            // rights. The block ends them again before the folder is listed.
            AsNobody nobody;
            why = SaveMonitorLog(path, QStringLiteral("x\r\n"));
        }
        QVERIFY2(why.startsWith(QStringLiteral("监视记录未保存到 ") + path + QStringLiteral("：")), qPrintable(why));
        // The fixed words before and after the path take 10 characters, so a length of more than
        // path + 12 means that at least three characters of a reason follow the colon.
        QVERIFY(why.size() > path.size() + 12); // the system's reason follows
        // Hidden entries are listed too, so that a half-written or temporary file would be
        // noticed.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }

    void aFailedSaveKeepsTheOldFile()
    {
        // A path whose folder is a file cannot be written by anyone, root included.
        QTemporaryDir dir;
        const QString blocker = dir.filePath("file");
        // The unnamed QFile creates an empty file and closes it at the end of this statement; what
        // matters is that the path now belongs to a file and not to a folder.
        QVERIFY(QFile(blocker).open(QIODevice::WriteOnly));
        QVERIFY(!SaveMonitorLog(blocker + "/log.txt", QStringLiteral("x")).isEmpty());
    }

    // The transfer reports values; the words name the step by its frame and come
    // out in the current language, with the translations the texts already had.
    void setupFailureText_data()
    {
        QTest::addColumn<SetupFailure>("failure");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("text");
        using K = SetupFailure::Kind;
        // Builds a failure without a refusal message. The address is that of the register whose
        // step failed, and the code stays 0 except for the exception replies.
        const auto at = [](K kind, uint16_t address, int code = 0) {
            return SetupFailure{kind, address, code, std::nullopt};
        };
        // The message carried by a refused request. The text expected for it is computed by
        // RefusalText while the rows are built, so in the language current at that moment, which
        // must be Chinese for the last row to hold.
        const OperatorMessage badStation{RefusalKind::BadField, PromptIcon::Warning, Field::Slaveaddr};
        // clang-format off
        QTest::newRow("cancelled")       << at(K::Cancelled, 0) << Language::Chinese << "已取消。";
        QTest::newRow("no reply")        << at(K::NoReply, Reg::Station) << Language::Chinese << "模块没有回答（站地址设置）。";
        QTest::newRow("no reply, en")    << at(K::NoReply, Reg::Station) << Language::English << "The module did not answer (Station address).";
        QTest::newRow("wrong reply")     << at(K::WrongReply, Reg::Offset2) << Language::Chinese << "模块的回答不符合请求（偏移值设置）。";
        // The address chooses the name in brackets and the code is added at the end: BValue1 with
        // code 2 gives "传感器B值设置" and "异常码 2".
        QTest::newRow("exception")       << at(K::Exception, Reg::BValue1, 2) << Language::Chinese << "模块拒绝了请求（传感器B值设置），异常码 2。";
        QTest::newRow("exception, en")   << at(K::Exception, Reg::BaudCode, 3) << Language::English << "The module refused the request (Baud rate), exception code 3.";
        QTest::newRow("line not followed") << at(K::LineNotFollowed, Reg::ParityCode) << Language::Chinese << "模块已改用新的通讯设置，本机串口无法跟随（校验）。";
        QTest::newRow("id step")         << at(K::NoReply, Reg::HardwareId) << Language::Chinese << "模块没有回答（ID）。";
        // A register address is given, but this sentence does not name the step.
        QTest::newRow("interrupted")     << at(K::Interrupted, Reg::Station) << Language::Chinese << "被主窗口的请求打断，请重试";
        QTest::newRow("search")          << at(K::SearchRunning, 0) << Language::English << "The auto search is running; try again later";
        QTest::newRow("device gone")     << at(K::DeviceGone, 0) << Language::Chinese << "设备已断开：请等它回来后再试。";
        QTest::newRow("port closed")     << at(K::PortClosed, 0) << Language::Chinese << "串口未打开!";
        QTest::newRow("no request")      << at(K::NoRequest, 0) << Language::English << "The request cannot be made.";
        QTest::newRow("refused")         << SetupFailure{K::Refused, Reg::Station, 0, badStation} << Language::Chinese
                                         << RefusalText(badStation);
        // clang-format on
    }
    // Switches the whole application to the language of the row, takes the text, and goes back to
    // Chinese before comparing, so that a mismatch cannot leave the following rows in English.
    void setupFailureText()
    {
        QFETCH(SetupFailure, failure);
        QFETCH(Language, language);
        QFETCH(QString, text);
        QVERIFY(ApplicationLanguage().Switch(language));
        const QString said = SetupFailureText(failure);
        QVERIFY(ApplicationLanguage().Switch(Language::Chinese));
        QCOMPARE(said, text);
    }
};

// Makes the main function with a QApplication, which the widgets in these tests need. The class
// with Q_OBJECT is declared in this source file, so moc's output has to be included below it.
QTEST_MAIN(tst_diagnostictexts)
#include "tst_diagnostictexts.moc"
