// The main window as laid out: every control by name, kind, place, size, texts,
// font, tooltip, colour and visibility; the tab order; the window itself; CLR and
// the log's first text; and that what the decoder shows, and every caption in
// either language, fits its box.

#include "LanguageSwitcher.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTest>

namespace {

// The layout as drawn, in twips; 15 twips make a pixel.
struct Expected
{
    // Serves as the objectName that findChild looks up and as the label of the test rows made from
    // the table.
    const char* name;
    const char* kind;   // the Qt class the control is, or derives from
    const char* parent; // "" for the client area
    // Relative to the parent named above, as QWidget::geometry is, so a control inside a frame
    // counts from the frame's corner and not from the client area's.
    int left, top, width, height;
    QString text;       // caption or initial text; for a list, its entries joined by '|'
    double points;
    bool bold;
    QString toolTip;
    QColor colour;      // invalid: the default text colour
    int tab;            // -1: not in the tab order
    bool visible;
};

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
// At 96 dpi this is a whole pixel size: 14.25 * 96 / 72 = 19. The other sizes in the table work
// out the same way: 9 gives 12, 10.5 gives 14 and 27.75 gives 37.
constexpr double kWin = 14.25;
// A default-made QColor is invalid, and controlAsLaidOut tests isValid to tell "no colour of its
// own" from a real one such as black.
const QColor kDefault;

// The one table behind the layout, tab order and caption tests. A control added to the window is
// not checked by them until it has a row here, and a row whose name matches no control makes
// controlAsLaidOut fail. The list is built on the first call and lives to the end of the program,
// so references into it stay good.
const QList<Expected>& Layout()
{
    static const QList<Expected> rows = {
        {"Label5", "QLabel", "", 240, 120, 9480, 615, "ZRV7716 调试软件", 27.75, true, "", kBlue, 2, true},
        {"Frame1", "QGroupBox", "", 240, 840, 3810, 1095, "通迅口", 9, false, "", kDefault, 1, true},
        {"Frame15", "QGroupBox", "", 7680, 960, 975, 810, "地址", 10.5, false, "", kDefault, 52, true},
        {"Frame3", "QGroupBox", "", 240, 2025, 2895, 1860, "实时温度(℃)", 10.5, false, "", kDefault, 16, true},
        {"Frame2", "QGroupBox", "", 3240, 2025, 3135, 1860, "偏移值设置", 10.5, false, "(-12.8-12.7)", kDefault, 60, true},
        {"Frame4", "QGroupBox", "", 6480, 2040, 3375, 1875, "传感器B值设置", 10.5, false, "", kDefault, 28, true},
        {"Frame5", "QGroupBox", "", 225, 3975, 2910, 855, "站地址设置", 10.5, false, "", kDefault, 3, true},
        {"Frame7", "QGroupBox", "", 3240, 3975, 3105, 855, "波特率", 10.5, false, "", kDefault, 6, true},
        {"Frame8", "QGroupBox", "", 6480, 3960, 3375, 1860, "NTC阻值(Ω)", 10.5, false, "", kDefault, 54, true},
        {"Frame24", "QGroupBox", "", 240, 4920, 2895, 855, "停止位", 10.5, false, "", kDefault, 41, true},
        {"Frame23", "QGroupBox", "", 3240, 4920, 3135, 885, "校验", 10.5, false, "", kDefault, 45, true},
        {"Frame6", "QGroupBox", "", 240, 5880, 2895, 855, "模块温度", 10.5, false, "", kDefault, 25, true},
        {"Frame11", "QGroupBox", "", 3240, 5880, 3135, 810, "ID", 10.5, false, "", kDefault, 49, true},
        {"Command23", "QPushButton", "", 8520, 6720, 825, 330, "CLR", kWin, false, "", kDefault, 24, true},
        {"txtMonitor", "QPlainTextEdit", "", 240, 6840, 9435, 1605, "", 9, false, "", kDefault, 0, true},

        {"ComboPort", "QComboBox", "Frame1", 120, 240, 975, 300, "", 9, false, "", kDefault, 13, true},
        {"Combt", "QComboBox", "Frame1", 1200, 240, 1215, 330,
         "300|600|1200|2400|4800|9600|19200|38400|43000|56000|57600|115200", 10.5, false, "不支持43000", kDefault, 19, true},
        {"StopBit", "QComboBox", "Frame1", 2520, 240, 1215, 330, "1|2", 10.5, false, "不支持1.5位", kDefault, 40, true},
        {"Parity", "QComboBox", "Frame1", 2520, 600, 1215, 330, "None|Odd|Even", 10.5, false, "不支持43000", kDefault, 39, true},
        {"cmdClosePort", "QPushButton", "Frame1", 480, 600, 555, 345, "关闭", 9, false, "", kDefault, 11, true},
        {"cmdOpenPort", "QPushButton", "Frame1", 1440, 585, 585, 345, "打开", 9, false, "", kDefault, 12, true},
        {"Command1", "QPushButton", "Frame1", 4680, 240, 1335, 735, "自动查找", kWin, false, "请先关闭串口", kDefault, -1, false},

        {"Slaveaddr", "QLineEdit", "Frame15", 105, 315, 735, 375, "0", kWin, false, "需要配置的设备的站地址", kDefault, 53, true},

        {"temp_High", "QCheckBox", "Frame3", 1680, 0, 975, 285, "0.01度", 9, true, "", kRed, 38, true},
        {"CH1", "QLineEdit", "Frame3", 120, 315, 1215, 375, "", kWin, false, "", kDefault, 17, true},
        {"Command8", "QPushButton", "Frame3", 1455, 315, 1335, 375, "读取CH1", kWin, false, "", kDefault, 18, true},
        {"CH2", "QLineEdit", "Frame3", 105, 765, 1215, 375, "", kWin, false, "", kDefault, 22, true},
        {"Command9", "QPushButton", "Frame3", 1455, 765, 1335, 375, "读取CH2", kWin, false, "", kDefault, 21, true},
        {"Command12", "QPushButton", "Frame3", 480, 1320, 1665, 375, "读取所有", 10.5, false, "", kDefault, 23, true},

        {"Command24", "QPushButton", "Frame2", 2340, 0, 780, 330, "Reset", 9, false, "", kDefault, 61, true},
        {"Command3", "QPushButton", "Frame2", 120, 360, 855, 375, "设置", kWin, false, "", kDefault, 67, true},
        {"just1", "QLineEdit", "Frame2", 1125, 315, 855, 375, "0", kWin, false, "设置范围为(-10.00~+10.00)", kDefault, 69, true},
        {"Command2", "QPushButton", "Frame2", 2160, 360, 855, 375, "读取", kWin, false, "", kDefault, 68, true},
        {"Command13", "QPushButton", "Frame2", 135, 810, 855, 375, "设置", kWin, false, "", kDefault, 66, true},
        {"just2", "QLineEdit", "Frame2", 1140, 765, 855, 375, "0", kWin, false, "设置范围为(-10.00~+10.00)", kDefault, 64, true},
        {"Command14", "QPushButton", "Frame2", 2175, 810, 855, 375, "读取", kWin, false, "", kDefault, 65, true},
        {"Command19", "QPushButton", "Frame2", 135, 1320, 1350, 375, "设置所有", 10.5, false, "", kDefault, 63, true},
        {"Command22", "QPushButton", "Frame2", 1620, 1320, 1395, 375, "读取所有", 10.5, false, "", kDefault, 62, true},

        {"Command56", "QPushButton", "Frame4", 2400, 0, 780, 330, "Reset", 9, false, "", kDefault, 35, true},
        {"Command26", "QPushButton", "Frame4", 135, 360, 735, 375, "设置", kWin, false, "", kDefault, 29, true},
        {"Array_type_CH1", "QLineEdit", "Frame4", 960, 360, 975, 375, "0", kWin, false, "设置范围为(-12.8~12.7)", kDefault, 37, true},
        {"Command27", "QPushButton", "Frame4", 2040, 360, 1230, 375, "读取CH1", kWin, false, "", kDefault, 30, true},
        {"Command41", "QPushButton", "Frame4", 135, 855, 735, 375, "设置", kWin, false, "", kDefault, 32, true},
        {"Array_type_CH2", "QLineEdit", "Frame4", 960, 810, 975, 375, "0", kWin, false, "设置范围为(-12.8~12.7)", kDefault, 36, true},
        {"Command40", "QPushButton", "Frame4", 2040, 855, 1230, 375, "读取CH2", kWin, false, "", kDefault, 31, true},
        {"Command55", "QPushButton", "Frame4", 360, 1290, 1350, 375, "设置所有", 10.5, false, "", kDefault, 34, true},
        {"Command54", "QPushButton", "Frame4", 1845, 1290, 1395, 375, "读取所有", 10.5, false, "", kDefault, 33, true},

        {"Command21", "QPushButton", "Frame5", 75, 360, 855, 375, "设置", kWin, false, "", kDefault, 4, true},
        {"fhGPRSaddr", "QLineEdit", "Frame5", 1035, 360, 855, 375, "1", kWin, false, "", kDefault, 9, true},
        {"Command20", "QPushButton", "Frame5", 1935, 360, 855, 375, "读取", kWin, false, "", kDefault, 5, true},

        {"Command6", "QPushButton", "Frame7", 90, 315, 735, 375, "设置", kWin, false, "", kDefault, 7, true},
        {"bt", "QComboBox", "Frame7", 945, 360, 1215, 330,
         "不支持|600|1200|2400|4800|9600|19200|38400|43000|56000|57600|115200", 10.5, false, "不支持43000", kDefault, 10, true},
        {"Command7", "QPushButton", "Frame7", 2280, 315, 735, 375, "读取", kWin, false, "", kDefault, 8, true},

        {"RES0", "QLineEdit", "Frame8", 120, 315, 1695, 375, "", kWin, false, "", kDefault, 59, true},
        {"Command70", "QPushButton", "Frame8", 1920, 315, 1335, 375, "读取CH1", kWin, false, "", kDefault, 58, true},
        {"RES1", "QLineEdit", "Frame8", 105, 765, 1695, 375, "", kWin, false, "", kDefault, 56, true},
        {"Command69", "QPushButton", "Frame8", 1920, 765, 1335, 375, "读取CH2", kWin, false, "", kDefault, 57, true},
        {"Command66", "QPushButton", "Frame8", 720, 1200, 1665, 375, "读取所有", 10.5, false, "", kDefault, 55, true},

        {"Command64", "QPushButton", "Frame24", 120, 360, 735, 375, "设置", kWin, false, "", kDefault, 44, true},
        {"usart_stop", "QComboBox", "Frame24", 960, 360, 975, 330, "1.0|1.5|2.0", 10.5, false,
         "PC端不支持1.5，可使用2.0停止位测试", kDefault, 42, true},
        {"Command65", "QPushButton", "Frame24", 2040, 360, 735, 375, "读取", kWin, false, "", kDefault, 43, true},

        {"Command60", "QPushButton", "Frame23", 120, 360, 735, 375, "设置", kWin, false, "", kDefault, 46, true},
        {"usart_PS", "QComboBox", "Frame23", 960, 360, 1095, 330, "NONE|ODD|EVEN", 10.5, false,
         "可设置为物理量或AD值显示", kDefault, 48, true},
        {"Command57", "QPushButton", "Frame23", 2160, 360, 855, 375, "读取", kWin, false, "", kDefault, 47, true},

        {"NtcTemp", "QLineEdit", "Frame6", 240, 360, 1455, 375, "1", kWin, false, "", kDefault, 26, true},
        {"Command25", "QPushButton", "Frame6", 1800, 360, 855, 375, "读取", kWin, false, "", kDefault, 27, true},

        {"random_ID", "QLineEdit", "Frame11", 240, 240, 1695, 375, "", kWin, false, "硬件随机编号", kDefault, 51, true},
        {"Command58", "QPushButton", "Frame11", 2025, 315, 855, 375, "读取", kWin, false, "", kDefault, 50, true},
    };
    return rows;
}

// Whole-number division, which would cut off a remainder; the measures in the table are multiples
// of 15. Command23 at 8520, 6720 with size 825 by 330 becomes 568, 448 with size 55 by 22.
QRect Pixels(const Expected& e) { return QRect(e.left / 15, e.top / 15, e.width / 15, e.height / 15); }

// Gives a control's text in the form the table's text column uses, so that one comparison serves
// each kind. A list comes out as its entries joined by '|', and an empty list as an empty string,
// which is what the ComboPort row expects before Form_Load.
QString ShownText(QWidget* w)
{
    if (auto* frame = qobject_cast<QGroupBox*>(w)) return frame->title();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* box = qobject_cast<QLineEdit*>(w)) return box->text();
    // QAbstractButton covers push buttons and check boxes alike.
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        return entries.join(QLatin1Char('|'));
    }
    // The log ends up here: its row has an empty text, and its real content is compared in
    // monitorLogStartsWithFourLinesAndFocus.
    return QString();
}

// Switches for one test and back to Chinese after it; the windows retranslate
// on the LanguageChange events that the switch posts.
struct LanguageForTest
{
    explicit LanguageForTest(Language language)
    {
        // The result is kept because a constructor cannot fail a test; the test checks ok itself.
        ok = ApplicationLanguage().Switch(language);
        QCoreApplication::processEvents();
    }
    // Being a destructor, this runs also when a failed check returns early from the test, so the
    // next test does not start in the wrong language.
    ~LanguageForTest()
    {
        ApplicationLanguage().Switch(Language::Chinese);
        QCoreApplication::processEvents();
    }
    bool ok = false;
};

// How wide the room for a control's caption is, and how wide the caption is, in pixels.
struct CaptionRoom
{
    QString text;
    int needed = 0;
    int room = 0;
};

// Returns one entry for a control with a single caption and one per item for a list. The widths
// come from the live widget, in whatever language it shows at the time. A kind not handled here,
// or a list without items, returns nothing, and the caller's loop then has nothing to check.
QList<CaptionRoom> CaptionRooms(QWidget* w)
{
    QStyle* style = w->style();
    const QFontMetrics fm(w->font());
    if (auto* frame = qobject_cast<QGroupBox*>(w)) {
        // CaptionFrame: 6 pixels in, 2 pixels blank either side of the text, on a line
        // that ends 2 pixels before the right edge; a control sitting on that line
        // ends the room where it begins.
        int right = w->width() - 2;
        // Frame2 is 209 pixels wide, so its title could run to 207, but Command24 sits at its top
        // from x = 156 and the room ends there. isVisibleTo leaves out hidden children, which
        // cover nothing.
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(w) && child->y() < fm.height())
                right = std::min(right, child->x());
        // Both numbers are measured from the frame's left edge: 6 pixels in, the text, and 2 blank
        // pixels on either side of it.
        return {{frame->title(), 6 + fm.horizontalAdvance(frame->title()) + 4, right}};
    }
    if (auto* label = qobject_cast<QLabel*>(w))
        return {{label->text(), fm.horizontalAdvance(label->text()), label->contentsRect().width()}};
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // The widget's own initStyleOption is protected, so the option is filled by hand. The
        // style needs the rectangle from it to work out the parts.
        QStyleOptionButton option;
        option.initFrom(box);
        option.rect = box->rect();
        option.text = box->text();
        // The contents part leaves out the indicator square and its gap, so the room is what
        // remains for the text alone.
        const QRect contents = style->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        return {{box->text(), fm.horizontalAdvance(box->text()), contents.width()}};
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        option.text = button->text();
        // The room inside the button's bevel, narrower than the button itself by what the style
        // takes for its edges.
        const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return {{button->text(), fm.horizontalAdvance(button->text()), contents.width()}};
    }
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.rect = list->rect();
        // The edit field is the part beside the drop-down arrow. Each entry is held against it,
        // since whichever one is picked has to show there in full.
        const QRect field = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        QList<CaptionRoom> rooms;
        for (int i = 0; i < list->count(); ++i)
            rooms.append({list->itemText(i), fm.horizontalAdvance(list->itemText(i)), field.width()});
        return rooms;
    }
    return {};
}

// A window of its own for each test. Members are made in the order written and destroyed in
// reverse, so ports, clock and prompt exist before the window that uses them and are still there
// while it closes. Keep window last when adding members.
struct WindowFixture
{
    // Ports in memory, from before the window until after it: the load lists
    // ports, and this test must not open the machine's own.
    struct MemoryPorts
    {
        // No port is added to this backend, so the tests do not depend on what the machine has
        // plugged in.
        MemoryPorts() { PComm::UseBackend(std::make_shared<MemorySerialBackend>()); }
        ~MemoryPorts() { PComm::UseBackend(nullptr); }
    } ports;
    ManualClock clock;
    RecordingPrompt prompt;
    frmMain window{clock.MakeSeams(&prompt)};

    // Searches at every depth, so a control inside a frame is found by name alone. Gives null when
    // there is none.
    QWidget* Control(const char* name) const { return window.findChild<QWidget*>(QString::fromLatin1(name)); }
    // For tests that ask for the focus widget or send keys to it: QApplication has no focus widget
    // until one of its windows is active, and activation can arrive some time after show. It
    // returns void because QVERIFY leaves with a bare return.
    void ShowActive()
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

// Qt Test runs each slot by itself, and a slot ending in _data supplies the rows for the one of
// the same name. The application's language is the state that could leak from one to the next, and
// LanguageForTest puts it back.
class MainLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void controlAsLaidOut_data();
    void controlAsLaidOut();
    void tabOrderFollowsTabIndex();
    void hiddenAutoSearchButtonStaysOutOfReach();
    void windowIsFixedWithCloseButtonOnly();
    void clientAreaUnchangedBetweenTheBars();
    void captionAndIcon();
    void monitorLogStartsWithFourLinesAndFocus();
    void clearLeavesOneSpace();
    void controlOnABorderOrOverlapTakesTheClick_data();
    void controlOnABorderOrOverlapTakesTheClick();
    void decodedTextFitsItsBox_data();
    void decodedTextFitsItsBox();
    void captionFitsItsBoxInEitherLanguage_data();
    void captionFitsItsBoxInEitherLanguage();
    void chineseTextsHaveACjkFont();
};

void MainLayoutTest::controlAsLaidOut_data()
{
    // A row carries just the index into Layout(), and the test looks up the rest. Each control is
    // therefore a test of its own, reported by name, and one wrong control does not hide the
    // others.
    QTest::addColumn<int>("row");
    for (int i = 0; i < Layout().size(); ++i)
        QTest::newRow(Layout()[i].name) << i;
}

void MainLayoutTest::controlAsLaidOut()
{
    QFETCH(int, row);
    const Expected& e = Layout()[row];
    WindowFixture f;
    f.window.show();

    QWidget* w = f.Control(e.name);
    QVERIFY2(w, e.name);
    // inherits also accepts a class derived from the named one, so the window may use its own kind
    // of frame or button.
    QVERIFY2(w->inherits(e.kind), w->metaObject()->className());
    // An empty parent string stands for the client area, the widget between the two bars, and not
    // for the window itself.
    QWidget* expectedParent = *e.parent ? f.Control(e.parent) : f.window.ClientArea();
    QCOMPARE(w->parentWidget(), expectedParent);
    QCOMPARE(w->geometry(), Pixels(e));
    // For a list this compares the number, order and wording of its entries in one go.
    QCOMPARE(ShownText(w), e.text);
    QCOMPARE(w->font().pointSizeF(), e.points);
    QCOMPARE(w->font().bold(), e.bold);
    QCOMPARE(w->toolTip(), e.toolTip);
    // Asks whether the control would show whenever the window does. Command1 is the one row that
    // expects no.
    QCOMPARE(w->isVisibleTo(&f.window), e.visible);
    // The palette the application gives this class of widget, so a control without a colour in the
    // table fails if something has tinted it.
    const QColor defaultText = QApplication::palette(w).color(QPalette::WindowText);
    QCOMPARE(w->palette().color(QPalette::WindowText), e.colour.isValid() ? e.colour : defaultText);

    if (auto* box = qobject_cast<QLineEdit*>(w))
        QCOMPARE(box->alignment(), Qt::AlignCenter);
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        QVERIFY(!list->isEditable());
        // The module's lists show nothing until the operator or a reply picks an entry.
        if (QStringList{"bt", "usart_stop", "usart_PS"}.contains(QString::fromLatin1(e.name)))
            QCOMPARE(list->currentIndex(), -1);
    }
}

void MainLayoutTest::tabOrderFollowsTabIndex()
{
    QList<Expected> stops;
    // Frames and the label carry tab numbers too, but the Tab key does not stop at them. What is
    // left starts with txtMonitor (0), Command21 (4), Command20 (5) and Command6 (7): gaps in the
    // numbers are normal, and just their order counts.
    for (const Expected& e : Layout())
        if (e.tab >= 0 && e.visible && QByteArray(e.kind) != "QGroupBox" && QByteArray(e.kind) != "QLabel")
            stops.append(e);
    std::stable_sort(stops.begin(), stops.end(), [](const Expected& a, const Expected& b) { return a.tab < b.tab; });
    QStringList expected;
    for (const Expected& e : stops)
        expected << QString::fromLatin1(e.name);
    // With the log added again at the end, the walk also proves that the chain closes: 54 stops,
    // and the 54th Tab is back at the first.
    expected << QStringLiteral("txtMonitor"); // round again

    WindowFixture f;
    f.ShowActive();
    QCOMPARE(QApplication::focusWidget(), f.window.txtMonitor);
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        // The key goes to whichever control has the focus now, as it would for an operator, so a
        // control that swallows Tab stops the walk and shows up in the comparison.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    QCOMPARE(visited, expected);
}

void MainLayoutTest::hiddenAutoSearchButtonStaysOutOfReach()
{
    WindowFixture f;
    f.ShowActive();
    QCOMPARE(f.window.Command1->focusPolicy(), Qt::NoFocus);
    // An ampersand in a button's caption would give it an Alt shortcut, a second way in besides
    // the focus.
    QVERIFY(f.window.Command1->shortcut().isEmpty());
    // Backwards through the whole chain never lands on it either.
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(QApplication::focusWidget() != f.window.Command1);
    }
    // isHidden means hidden in its own right, not just out of sight because a parent is.
    QVERIFY(f.window.Command1->isHidden());
}

void MainLayoutTest::windowIsFixedWithCloseButtonOnly()
{
    WindowFixture f;
    f.window.show();
    // The client area as laid out, and the window as high as it and the two bars.
    QWidget* menu = f.window.findChild<QWidget*>(QStringLiteral("mainMenuBar"));
    QWidget* status = f.window.findChild<QWidget*>(QStringLiteral("mainStatusBar"));
    QVERIFY(menu && status);
    // The height of the bars is read from the live window because it follows the desktop's font
    // and style; 664 by 574 is the client area and is fixed.
    const QSize whole(664, menu->height() + 574 + status->height());
    QCOMPARE(f.window.size(), whole);
    QCOMPARE(f.window.minimumSize(), whole);
    QCOMPARE(f.window.maximumSize(), whole);
    // With equal minimum and maximum sizes Qt clamps the request, so the size must come out
    // unchanged.
    f.window.resize(800, 700);
    QCOMPARE(f.window.size(), whole);
    const Qt::WindowFlags flags = f.window.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // Every control sits in the client area, the whole width of the window, right under the menu bar.
    QCOMPARE(f.window.ClientArea()->geometry(), QRect(0, menu->height(), 664, 574));
}

void MainLayoutTest::clientAreaUnchangedBetweenTheBars()
{
    WindowFixture f;
    // The load is run here as well, to show that nothing it does shifts the client area or the
    // bars.
    f.window.Form_Load();
    f.window.show();
    QWidget* client = f.window.ClientArea();
    QWidget* menu = f.window.findChild<QWidget*>(QStringLiteral("mainMenuBar"));
    QWidget* status = f.window.findChild<QWidget*>(QStringLiteral("mainStatusBar"));
    QVERIFY(menu && status);
    QVERIFY(menu->isVisible() && status->isVisible());
    // A visible bar can still collapse to almost nothing when it is empty, which isVisible would
    // not reveal.
    QVERIFY(menu->height() > 10 && status->height() > 10);
    QCOMPARE(menu->geometry(), QRect(0, 0, 664, menu->height()));
    QCOMPARE(client->geometry(), QRect(0, menu->height(), 664, 574));
    QCOMPARE(status->geometry(), QRect(0, menu->height() + 574, 664, status->height()));
    // Every control stays inside the client area, at its own place (see controlAsLaidOut):
    // nothing of the window's own is laid over it.
    for (QWidget* w : f.window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(w == client || w == menu || w == status || !w->isVisible(), qPrintable(w->objectName()));
    for (const Expected& e : Layout()) {
        QWidget* w = f.Control(e.name);
        QVERIFY(client->isAncestorOf(w));
        // A row's place counts from the control's parent, so it can be compared directly for those
        // sitting right in the client area. Controls within a frame have their place checked
        // against that frame in controlAsLaidOut.
        QCOMPARE(w->mapTo(client, QPoint(0, 0)), w->parentWidget() == client ? Pixels(e).topLeft()
                                                                              : w->mapTo(client, QPoint(0, 0)));
    }
    // The bars take no part in the tab order and keep the desktop's own font.
    QCOMPARE(menu->focusPolicy(), Qt::NoFocus);
    QVERIFY(!(status->focusPolicy() & Qt::TabFocus));
    QVERIFY(menu->font() != f.window.font());
}

void MainLayoutTest::captionAndIcon()
{
    WindowFixture f;
    QCOMPARE(f.window.windowTitle(), QStringLiteral("ZRV7716 热敏电阻变送器 调试软件 WWW.VELQUOR.EXAMPLE"));
    QVERIFY(f.window.windowIcon().availableSizes().contains(QSize(24, 24)));
    // The drawn 24-pixel icon must contain real colour; one made up of greys fails.
    QVERIFY(!f.window.windowIcon().pixmap(24, 24).toImage().allGray());
}

void MainLayoutTest::monitorLogStartsWithFourLinesAndFocus()
{
    WindowFixture f;
    // The test has called neither show nor Form_Load, so these lines are in place once the window
    // is constructed. MonitorText uses "\r\n" and ends the last line with it too, whereas
    // QPlainTextEdit itself hands out "\n".
    QCOMPARE(f.window.MonitorText(), QStringLiteral("本软件不支持43000波特率\r\n自动查找功能只能接一个设备\r\n"
                                                    "传感器B值可随便设置正负温测量，\r\n温度精确到一位小数点\r\n"));
    QPlainTextEdit* log = f.window.txtMonitor;
    QCOMPARE(log->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(log->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    // The alignment value also holds vertical bits; the mask drops them before the comparison.
    QCOMPARE(log->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // Otherwise the log would take Tab as input, and the walk in tabOrderFollowsTabIndex could not
    // leave it.
    QVERIFY(log->tabChangesFocus());

    f.ShowActive();
    QCOMPARE(QApplication::focusWidget(), log);
}

// CLR sets the log to a single space instead of emptying it. The next line is put after that
// space, so the first line after a clear starts one column further in than the later ones.
void MainLayoutTest::clearLeavesOneSpace()
{
    WindowFixture f;
    f.window.AddMonitorLine(QStringLiteral("发送: "));
    QTest::mouseClick(f.window.Command23, Qt::LeftButton);
    QCOMPARE(f.window.MonitorText(), QStringLiteral(" "));
    f.window.AddMonitorLine(QStringLiteral("01 03 00 28 00 01 04 02"));
    QCOMPARE(f.window.MonitorText(), QStringLiteral(" 01 03 00 28 00 01 04 02\r\n"));
}

void MainLayoutTest::controlOnABorderOrOverlapTakesTheClick_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at"); // inside the control
    // Command24 is 52 by 22 pixels at its frame's top edge, so this is the middle across and 4
    // pixels down, where the frame draws its line and title.
    QTest::newRow("Reset of the offsets, on its frame's top line") << "Command24" << QPoint(26, 4);
    QTest::newRow("Reset of the B values, on its frame's top line") << "Command56" << QPoint(26, 4);
    // Near the left end of the check box, where its indicator is, rather than on the caption.
    QTest::newRow("0.01度, on its frame's top line") << "temp_High" << QPoint(8, 9);
    // CLR begins at y = 448 and the log at y = 456, so the overlap starts 8 pixels down the
    // button. 18 pixels down is y = 466, inside both.
    QTest::newRow("CLR, where it overlaps the log") << "Command23" << QPoint(27, 18);
}

void MainLayoutTest::controlOnABorderOrOverlapTakesTheClick()
{
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    WindowFixture f;
    f.window.show();
    auto* control = f.window.findChild<QAbstractButton*>(name);
    QVERIFY(control);
    const QPoint inWindow = control->mapTo(&f.window, at);
    QCOMPARE(control->mapTo(f.window.ClientArea(), at), control->mapTo(&f.window, at) - f.window.ClientArea()->pos());
    // childAt returns the topmost visible widget at the point. If the frame or the log were
    // stacked above the control, it would be named here instead.
    QCOMPARE(f.window.childAt(inWindow), control);

    QSignalSpy clicked(control, &QAbstractButton::clicked);
    // The click goes to the native window and not to the control, so Qt has to find the target
    // itself. Sent straight to the control it would arrive whatever lay on top. The handle exists
    // because the window has been shown.
    QTest::mouseClick(f.window.window()->windowHandle(), Qt::LeftButton, {}, inWindow);
    QCOMPARE(clicked.size(), 1);
}

void MainLayoutTest::decodedTextFitsItsBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // The texts are long ones for each box. 65535 is the largest unsigned 16-bit number; -327.68
    // and -3276.8 are the smallest signed one, -32768, in hundredths and in tenths.
    QTest::newRow("offset 1") << "just1" << "-20.48";
    QTest::newRow("offset 2") << "just2" << "-20.48";
    QTest::newRow("resistance 1") << "RES0" << "65535";
    QTest::newRow("resistance 2") << "RES1" << "65535";
    QTest::newRow("B value 1") << "Array_type_CH1" << "65535";
    QTest::newRow("B value 2") << "Array_type_CH2" << "65535";
    QTest::newRow("station register") << "fhGPRSaddr" << "65535";
    QTest::newRow("ID") << "random_ID" << "65535";
    QTest::newRow("failed sensor 1") << "CH1" << "错误";
    QTest::newRow("failed sensor 2") << "CH2" << "错误";
    QTest::newRow("0.01 degree reading") << "CH1" << "-327.68";
    QTest::newRow("0.1 degree reading") << "CH2" << "-3276.8";
    QTest::newRow("module temperature") << "NtcTemp" << "-3276.8";
}

void MainLayoutTest::decodedTextFitsItsBox()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    WindowFixture f;
    auto* edit = f.window.findChild<QLineEdit*>(box);
    QVERIFY(edit);
    // What QLineEdit leaves for its text: the inside of its frame less the text
    // margins, and within that a fixed 2-pixel margin left and right.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    // The style takes this width off each side to get the inside, so it has to be set before the
    // contents are asked for.
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect inside = edit->style()
                             ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                             .marginsRemoved(edit->textMargins())
                             .intersected(edit->rect());
    // The 2 pixels come from QLineEdit and not from the style, which is why no style call reports
    // them.
    const QRect room = inside.adjusted(2, 0, -2, 0);
    const QFontMetrics fm(edit->font());
    QVERIFY2(fm.horizontalAdvance(text) <= room.width(),
             qPrintable(QStringLiteral("%1 px wide in %2").arg(fm.horizontalAdvance(text)).arg(room.width())));
    // Measured from the baseline, so top is negative for ink above it. This is the height of the
    // drawn glyphs, less than fm.height(), which allows for the tallest ones in the font.
    const QRect ink = fm.tightBoundingRect(text);
    QVERIFY2(ink.height() <= room.height(),
             qPrintable(QStringLiteral("%1 px high in %2").arg(ink.height()).arg(room.height())));
    // Centred in the room, the glyphs' ink stays inside it.
    const int baseline = room.top() + (room.height() - fm.height()) / 2 + fm.ascent();
    // For a room from 3 to 21 (19 high) and a font 21 high with ascent 17, the baseline is 3 - 1 +
    // 17 = 19. Ink from -11 to 0 then covers 8 to 19 and fits. QRect's bottom is the last row
    // inside, hence <= and not <.
    QVERIFY2(baseline + ink.top() >= room.top() && baseline + ink.bottom() <= room.bottom(),
             qPrintable(QStringLiteral("ink %1..%2 in %3..%4")
                            .arg(baseline + ink.top()).arg(baseline + ink.bottom()).arg(room.top()).arg(room.bottom())));
}

void MainLayoutTest::captionFitsItsBoxInEitherLanguage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("english");
    for (const Expected& e : Layout()) {
        const QByteArray kind(e.kind);
        // What these two show is data and not a caption. The line edits have decodedTextFitsItsBox
        // for that.
        if (kind == "QLineEdit" || kind == "QPlainTextEdit")
            continue;
        // Two rows per control, 110 in all. The table holds just the Chinese texts, so the English
        // ones are taken from the window after the switch.
        QTest::addRow("%s zh", e.name) << QString::fromLatin1(e.name) << false;
        QTest::addRow("%s en", e.name) << QString::fromLatin1(e.name) << true;
    }
}

void MainLayoutTest::captionFitsItsBoxInEitherLanguage()
{
    QFETCH(QString, name);
    QFETCH(bool, english);
    WindowFixture f;
    f.window.Form_Load(); // the port list gets its entries
    f.window.show();
    // Made after the window, so that the window is there to get the change, and destroyed before
    // it, so that it is turned back while it still exists.
    const LanguageForTest inLanguage(english ? Language::English : Language::Chinese);
    QVERIFY(inLanguage.ok);
    QWidget* w = f.window.findChild<QWidget*>(name);
    QVERIFY(w);
    // Point sizes become pixels by the screen's dpi, while the boxes are fixed in pixels. At
    // another dpi the widths below would say nothing about the layout.
    QCOMPARE(w->logicalDpiX(), 96);
    for (const CaptionRoom& c : CaptionRooms(w))
        QVERIFY2(c.needed <= c.room,
                 qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3").arg(c.text).arg(c.needed).arg(c.room)));
}

void MainLayoutTest::chineseTextsHaveACjkFont()
{
    WindowFixture f;
    // Takes in the whole window, including widgets that have no row in the table.
    for (QWidget* w : f.window.findChildren<QWidget*>()) {
        const QString text = ShownText(w);
        if (text.isEmpty())
            continue;
        const QFontMetrics fm(w->font());
        // A glyph missing from the font would be drawn as an empty box, and the width checks would
        // still pass, so each character is looked up by itself.
        for (const QChar c : text)
            QVERIFY2(fm.inFont(c), qPrintable(QStringLiteral("%1: '%2' in %3")
                                                  .arg(w->objectName(), c, QFontInfo(w->font()).family())));
    }
}

// Makes a QApplication, which widgets need, and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(MainLayoutTest)
#include "tst_mainlayout.moc"
