/*
 * Describes the main window's controls as data: one row each, with place, size, text, font, tip
 * and tab position. Nothing is created here; the table is handed out read-only through one
 * function. Rows without a parent lie in the client area, and the others name the frame that holds
 * them. Texts are stored in their source language and only marked for translation, so whoever
 * shows them has to look them up in the "Layout" context. The shared constants stand above the
 * table because its rows copy them when it is built.
 */
#include "MainWindowLayout.h"

#include <vector>

namespace {

using K = ControlKind;
// Rows with W follow the window's own font size, so a change of kWindowFontPoints reaches them
// all. Rows that give 9, 10.5 or 27.75 keep their size whatever the window uses.
constexpr double W = kWindowFontPoints;
// Used by the title, Label5, alone. Rows that name no colour are left with the default of
// LayoutRow.
const QColor kBlue(0, 0, 255);
// Used by temp_High alone, the check box on the upper edge of the temperature frame.
const QColor kRed(255, 0, 0);
// Centres in both directions. All twelve single-line text boxes use it; the log, txtMonitor, sets
// no alignment of its own.
constexpr Qt::Alignment kCentred = Qt::AlignCenter;
// For the title only: centred across the 9480 width but held at the upper edge, so spare height in
// the 615 stays below the text.
constexpr Qt::Alignment kCentredTop = Qt::AlignHCenter | Qt::AlignTop;

// QT_TRANSLATE_NOOP translates nothing: it yields the source text and lets the translation tools
// collect it under "Layout". A lookup needs that context and exactly this text, so changing a
// character here loses the existing translation until the translation files are updated. Three
// lists share this tip and change together.
const QString kBaudTip = QT_TRANSLATE_NOOP("Layout", "不支持43000");
// Shown by just1 and just2. It only informs: no row carries a limit, so the range has to be
// checked where the typed value is used, and this text kept in step with that check.
const QString kOffsetTip = QT_TRANSLATE_NOOP("Layout", "设置范围为(-10.00~+10.00)");
// Shown by Array_type_CH1 and Array_type_CH2. Like the offset tip it sets no limit on the input by
// itself.
const QString kBValueTip = QT_TRANSLATE_NOOP("Layout", "设置范围为(-12.8~12.7)");
// Eight buttons carry this caption and so share one translation. The narrowest of them are 735
// wide, so a longer word in another language has to fit that width, not the 855 of the others.
const QString kSet = QT_TRANSLATE_NOOP("Layout", "设置");
// Also on eight buttons, the narrowest again 735 wide. A button that needs a different word needs
// a source text of its own, since equal texts in one context are translated alike.
const QString kRead = QT_TRANSLATE_NOOP("Layout", "读取");
// The channel number is part of the text and not put in later, so a translation can place it
// freely. The narrowest of the three buttons is 1230 wide.
const QString kReadCh1 = QT_TRANSLATE_NOOP("Layout", "读取CH1");
// The counterpart for the second channel, on three buttons of the same widths. A new wording for
// one channel has to be made in both texts.
const QString kReadCh2 = QT_TRANSLATE_NOOP("Layout", "读取CH2");
// On four buttons, all at 10.5 points rather than W; the narrowest are 1395 wide.
const QString kReadAll = QT_TRANSLATE_NOOP("Layout", "读取所有");
// On two buttons, both 1350 wide, in the offset and B value frames. The other frames have no such
// button.
const QString kSetAll = QT_TRANSLATE_NOOP("Layout", "设置所有");

// Entries of lists that a floor below does not fill.
const QStringList kStopBits = {QStringLiteral("1"), QStringLiteral("2")};
// The order is a rule, not a matter of looks: FollowLine uses the module's parity code directly as
// the index, so code 2 selects "Even", and MainStatusBar::LineText turns 0, 1 and 2 into N, O and
// E. Sorting the list would open the port with the wrong parity. The stop bits depend on their
// order too, as FollowLine takes entry 1 for stop code 2. Neither list is marked for translation.
const QStringList kParities = {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")};

// A child's left and top count from its frame: CH1 at 120, 315 in Frame3 at 240, 2025 lies at 360,
// 2340 in the client area. Moving a frame therefore moves its contents. Every frame stands before
// its children, so its name is known when they are reached. Row order decides what lies in front,
// while tabIndex is separate: txtMonitor is the fourteenth row but has index 0. No index is used
// twice. The fields have to be written in the order LayoutRow declares them, and those left out
// take their defaults.
const std::vector<LayoutRow> kLayout = {
    // Top level, in the client area. txtMonitor comes before Command23 so that
    // CLR, which overlaps the log's top edge, stays in front of it.
    {.name = "Label5", .kind = K::Label, .left = 240, .top = 120, .width = 9480, .height = 615,
     .text = QT_TRANSLATE_NOOP("Layout", "ZRV7716 调试软件"), .pointSize = 27.75, .bold = true, .textColour = kBlue,
     .alignment = kCentredTop, .tabIndex = 2},
    {.name = "Frame1", .kind = K::Frame, .left = 240, .top = 840, .width = 3810, .height = 1095,
     .text = QT_TRANSLATE_NOOP("Layout", "通迅口"), .pointSize = 9, .tabIndex = 1},
    {.name = "Frame15", .kind = K::Frame, .left = 7680, .top = 960, .width = 975, .height = 810,
     .text = QT_TRANSLATE_NOOP("Layout", "地址"), .pointSize = 10.5, .tabIndex = 52},
    {.name = "Frame3", .kind = K::Frame, .left = 240, .top = 2025, .width = 2895, .height = 1860,
     .text = QT_TRANSLATE_NOOP("Layout", "实时温度(℃)"), .pointSize = 10.5, .tabIndex = 16},
    {.name = "Frame2", .kind = K::Frame, .left = 3240, .top = 2025, .width = 3135, .height = 1860,
     .text = QT_TRANSLATE_NOOP("Layout", "偏移值设置"), .pointSize = 10.5, .toolTip = QStringLiteral("(-12.8-12.7)"),
     .tabIndex = 60},
    {.name = "Frame4", .kind = K::Frame, .left = 6480, .top = 2040, .width = 3375, .height = 1875,
     .text = QT_TRANSLATE_NOOP("Layout", "传感器B值设置"), .pointSize = 10.5, .tabIndex = 28},
    {.name = "Frame5", .kind = K::Frame, .left = 225, .top = 3975, .width = 2910, .height = 855,
     .text = QT_TRANSLATE_NOOP("Layout", "站地址设置"), .pointSize = 10.5, .tabIndex = 3},
    {.name = "Frame7", .kind = K::Frame, .left = 3240, .top = 3975, .width = 3105, .height = 855,
     .text = QT_TRANSLATE_NOOP("Layout", "波特率"), .pointSize = 10.5, .tabIndex = 6},
    {.name = "Frame8", .kind = K::Frame, .left = 6480, .top = 3960, .width = 3375, .height = 1860,
     .text = QT_TRANSLATE_NOOP("Layout", "NTC阻值(Ω)"), .pointSize = 10.5, .tabIndex = 54},
    {.name = "Frame24", .kind = K::Frame, .left = 240, .top = 4920, .width = 2895, .height = 855,
     .text = QT_TRANSLATE_NOOP("Layout", "停止位"), .pointSize = 10.5, .tabIndex = 41},
    {.name = "Frame23", .kind = K::Frame, .left = 3240, .top = 4920, .width = 3135, .height = 885,
     .text = QT_TRANSLATE_NOOP("Layout", "校验"), .pointSize = 10.5, .tabIndex = 45},
    {.name = "Frame6", .kind = K::Frame, .left = 240, .top = 5880, .width = 2895, .height = 855,
     .text = QT_TRANSLATE_NOOP("Layout", "模块温度"), .pointSize = 10.5, .tabIndex = 25},
    {.name = "Frame11", .kind = K::Frame, .left = 3240, .top = 5880, .width = 3135, .height = 810,
     .text = QStringLiteral("ID"), .pointSize = 10.5, .tabIndex = 49},
    {.name = "txtMonitor", .kind = K::MultiLineTextBox, .left = 240, .top = 6840, .width = 9435, .height = 1605,
     .pointSize = 9, .tabIndex = 0},
    {.name = "Command23", .kind = K::Button, .left = 8520, .top = 6720, .width = 825, .height = 330,
     .text = QStringLiteral("CLR"), .pointSize = W, .tabIndex = 24},

    // 通迅口: the connection panel.
    {.name = "ComboPort", .kind = K::List, .parent = "Frame1", .left = 120, .top = 240, .width = 975, .height = 300,
     .pointSize = 9, .tabIndex = 13},
    {.name = "Combt", .kind = K::List, .parent = "Frame1", .left = 1200, .top = 240, .width = 1215, .height = 330,
     .pointSize = 10.5, .toolTip = kBaudTip, .tabIndex = 19},
    {.name = "StopBit", .kind = K::List, .parent = "Frame1", .left = 2520, .top = 240, .width = 1215, .height = 330,
     .entries = kStopBits, .pointSize = 10.5, .toolTip = QT_TRANSLATE_NOOP("Layout", "不支持1.5位"), .tabIndex = 40},
    {.name = "Parity", .kind = K::List, .parent = "Frame1", .left = 2520, .top = 600, .width = 1215, .height = 330,
     .entries = kParities, .pointSize = 10.5, .toolTip = kBaudTip, .tabIndex = 39},
    {.name = "cmdClosePort", .kind = K::Button, .parent = "Frame1", .left = 480, .top = 600, .width = 555,
     .height = 345, .text = QT_TRANSLATE_NOOP("Layout", "关闭"), .pointSize = 9, .tabIndex = 11},
    {.name = "cmdOpenPort", .kind = K::Button, .parent = "Frame1", .left = 1440, .top = 585, .width = 585,
     .height = 345, .text = QT_TRANSLATE_NOOP("Layout", "打开"), .pointSize = 9, .tabIndex = 12},
    {.name = "Command1", .kind = K::Button, .parent = "Frame1", .left = 4680, .top = 240, .width = 1335,
     .height = 735, .text = QT_TRANSLATE_NOOP("Layout", "自动查找"), .pointSize = W,
     .toolTip = QT_TRANSLATE_NOOP("Layout", "请先关闭串口"), .tabIndex = 20, .hidden = true},

    // 地址
    {.name = "Slaveaddr", .kind = K::TextBox, .parent = "Frame15", .left = 105, .top = 315, .width = 735,
     .height = 375, .text = QStringLiteral("0"), .pointSize = W,
     .toolTip = QT_TRANSLATE_NOOP("Layout", "需要配置的设备的站地址"), .alignment = kCentred, .tabIndex = 53},

    // 实时温度(℃)
    {.name = "temp_High", .kind = K::CheckBox, .parent = "Frame3", .left = 1680, .top = 0, .width = 975,
     .height = 285, .text = QT_TRANSLATE_NOOP("Layout", "0.01度"), .pointSize = 9, .bold = true, .textColour = kRed,
     .tabIndex = 38},
    {.name = "CH1", .kind = K::TextBox, .parent = "Frame3", .left = 120, .top = 315, .width = 1215, .height = 375,
     .pointSize = W, .alignment = kCentred, .tabIndex = 17},
    {.name = "Command8", .kind = K::Button, .parent = "Frame3", .left = 1455, .top = 315, .width = 1335,
     .height = 375, .text = kReadCh1, .pointSize = W, .tabIndex = 18},
    {.name = "CH2", .kind = K::TextBox, .parent = "Frame3", .left = 105, .top = 765, .width = 1215, .height = 375,
     .pointSize = W, .alignment = kCentred, .tabIndex = 22},
    {.name = "Command9", .kind = K::Button, .parent = "Frame3", .left = 1455, .top = 765, .width = 1335,
     .height = 375, .text = kReadCh2, .pointSize = W, .tabIndex = 21},
    {.name = "Command12", .kind = K::Button, .parent = "Frame3", .left = 480, .top = 1320, .width = 1665,
     .height = 375, .text = kReadAll, .pointSize = 10.5, .tabIndex = 23},

    // 偏移值设置
    {.name = "Command24", .kind = K::Button, .parent = "Frame2", .left = 2340, .top = 0, .width = 780,
     .height = 330, .text = QStringLiteral("Reset"), .pointSize = 9, .tabIndex = 61},
    {.name = "Command3", .kind = K::Button, .parent = "Frame2", .left = 120, .top = 360, .width = 855,
     .height = 375, .text = kSet, .pointSize = W, .tabIndex = 67},
    {.name = "just1", .kind = K::TextBox, .parent = "Frame2", .left = 1125, .top = 315, .width = 855,
     .height = 375, .text = QStringLiteral("0"), .pointSize = W, .toolTip = kOffsetTip, .alignment = kCentred,
     .tabIndex = 69},
    {.name = "Command2", .kind = K::Button, .parent = "Frame2", .left = 2160, .top = 360, .width = 855,
     .height = 375, .text = kRead, .pointSize = W, .tabIndex = 68},
    {.name = "Command13", .kind = K::Button, .parent = "Frame2", .left = 135, .top = 810, .width = 855,
     .height = 375, .text = kSet, .pointSize = W, .tabIndex = 66},
    {.name = "just2", .kind = K::TextBox, .parent = "Frame2", .left = 1140, .top = 765, .width = 855,
     .height = 375, .text = QStringLiteral("0"), .pointSize = W, .toolTip = kOffsetTip, .alignment = kCentred,
     .tabIndex = 64},
    {.name = "Command14", .kind = K::Button, .parent = "Frame2", .left = 2175, .top = 810, .width = 855,
     .height = 375, .text = kRead, .pointSize = W, .tabIndex = 65},
    {.name = "Command19", .kind = K::Button, .parent = "Frame2", .left = 135, .top = 1320, .width = 1350,
     .height = 375, .text = kSetAll, .pointSize = 10.5, .tabIndex = 63},
    {.name = "Command22", .kind = K::Button, .parent = "Frame2", .left = 1620, .top = 1320, .width = 1395,
     .height = 375, .text = kReadAll, .pointSize = 10.5, .tabIndex = 62},

    // 传感器B值设置
    {.name = "Command56", .kind = K::Button, .parent = "Frame4", .left = 2400, .top = 0, .width = 780,
     .height = 330, .text = QStringLiteral("Reset"), .pointSize = 9, .tabIndex = 35},
    {.name = "Command26", .kind = K::Button, .parent = "Frame4", .left = 135, .top = 360, .width = 735,
     .height = 375, .text = kSet, .pointSize = W, .tabIndex = 29},
    {.name = "Array_type_CH1", .kind = K::TextBox, .parent = "Frame4", .left = 960, .top = 360, .width = 975,
     .height = 375, .text = QStringLiteral("0"), .pointSize = W, .toolTip = kBValueTip, .alignment = kCentred,
     .tabIndex = 37},
    {.name = "Command27", .kind = K::Button, .parent = "Frame4", .left = 2040, .top = 360, .width = 1230,
     .height = 375, .text = kReadCh1, .pointSize = W, .tabIndex = 30},
    {.name = "Command41", .kind = K::Button, .parent = "Frame4", .left = 135, .top = 855, .width = 735,
     .height = 375, .text = kSet, .pointSize = W, .tabIndex = 32},
    {.name = "Array_type_CH2", .kind = K::TextBox, .parent = "Frame4", .left = 960, .top = 810, .width = 975,
     .height = 375, .text = QStringLiteral("0"), .pointSize = W, .toolTip = kBValueTip, .alignment = kCentred,
     .tabIndex = 36},
    {.name = "Command40", .kind = K::Button, .parent = "Frame4", .left = 2040, .top = 855, .width = 1230,
     .height = 375, .text = kReadCh2, .pointSize = W, .tabIndex = 31},
    {.name = "Command55", .kind = K::Button, .parent = "Frame4", .left = 360, .top = 1290, .width = 1350,
     .height = 375, .text = kSetAll, .pointSize = 10.5, .tabIndex = 34},
    {.name = "Command54", .kind = K::Button, .parent = "Frame4", .left = 1845, .top = 1290, .width = 1395,
     .height = 375, .text = kReadAll, .pointSize = 10.5, .tabIndex = 33},

    // 站地址设置
    {.name = "Command21", .kind = K::Button, .parent = "Frame5", .left = 75, .top = 360, .width = 855,
     .height = 375, .text = kSet, .pointSize = W, .tabIndex = 4},
    {.name = "fhGPRSaddr", .kind = K::TextBox, .parent = "Frame5", .left = 1035, .top = 360, .width = 855,
     .height = 375, .text = QStringLiteral("1"), .pointSize = W, .alignment = kCentred, .tabIndex = 9},
    {.name = "Command20", .kind = K::Button, .parent = "Frame5", .left = 1935, .top = 360, .width = 855,
     .height = 375, .text = kRead, .pointSize = W, .tabIndex = 5},

    // 波特率 (bt's entries are filled by the parameter floor)
    {.name = "Command6", .kind = K::Button, .parent = "Frame7", .left = 90, .top = 315, .width = 735,
     .height = 375, .text = kSet, .pointSize = W, .tabIndex = 7},
    {.name = "bt", .kind = K::List, .parent = "Frame7", .left = 945, .top = 360, .width = 1215, .height = 330,
     .pointSize = 10.5, .toolTip = kBaudTip, .tabIndex = 10},
    {.name = "Command7", .kind = K::Button, .parent = "Frame7", .left = 2280, .top = 315, .width = 735,
     .height = 375, .text = kRead, .pointSize = W, .tabIndex = 8},

    // NTC阻值(Ω)
    {.name = "RES0", .kind = K::TextBox, .parent = "Frame8", .left = 120, .top = 315, .width = 1695, .height = 375,
     .pointSize = W, .alignment = kCentred, .tabIndex = 59},
    {.name = "Command70", .kind = K::Button, .parent = "Frame8", .left = 1920, .top = 315, .width = 1335,
     .height = 375, .text = kReadCh1, .pointSize = W, .tabIndex = 58},
    {.name = "RES1", .kind = K::TextBox, .parent = "Frame8", .left = 105, .top = 765, .width = 1695, .height = 375,
     .pointSize = W, .alignment = kCentred, .tabIndex = 56},
    {.name = "Command69", .kind = K::Button, .parent = "Frame8", .left = 1920, .top = 765, .width = 1335,
     .height = 375, .text = kReadCh2, .pointSize = W, .tabIndex = 57},
    {.name = "Command66", .kind = K::Button, .parent = "Frame8", .left = 720, .top = 1200, .width = 1665,
     .height = 375, .text = kReadAll, .pointSize = 10.5, .tabIndex = 55},

    // 停止位
    {.name = "Command64", .kind = K::Button, .parent = "Frame24", .left = 120, .top = 360, .width = 735,
     .height = 375, .text = kSet, .pointSize = W, .tabIndex = 44},
    {.name = "usart_stop", .kind = K::List, .parent = "Frame24", .left = 960, .top = 360, .width = 975,
     .height = 330, .pointSize = 10.5, .toolTip = QT_TRANSLATE_NOOP("Layout", "PC端不支持1.5，可使用2.0停止位测试"),
     .tabIndex = 42},
    {.name = "Command65", .kind = K::Button, .parent = "Frame24", .left = 2040, .top = 360, .width = 735,
     .height = 375, .text = kRead, .pointSize = W, .tabIndex = 43},

    // 校验
    {.name = "Command60", .kind = K::Button, .parent = "Frame23", .left = 120, .top = 360, .width = 735,
     .height = 375, .text = kSet, .pointSize = W, .tabIndex = 46},
    {.name = "usart_PS", .kind = K::List, .parent = "Frame23", .left = 960, .top = 360, .width = 1095,
     .height = 330, .pointSize = 10.5, .toolTip = QT_TRANSLATE_NOOP("Layout", "可设置为物理量或AD值显示"), .tabIndex = 48},
    {.name = "Command57", .kind = K::Button, .parent = "Frame23", .left = 2160, .top = 360, .width = 855,
     .height = 375, .text = kRead, .pointSize = W, .tabIndex = 47},

    // 模块温度
    {.name = "NtcTemp", .kind = K::TextBox, .parent = "Frame6", .left = 240, .top = 360, .width = 1455,
     .height = 375, .text = QStringLiteral("1"), .pointSize = W, .alignment = kCentred, .tabIndex = 26},
    {.name = "Command25", .kind = K::Button, .parent = "Frame6", .left = 1800, .top = 360, .width = 855,
     .height = 375, .text = kRead, .pointSize = W, .tabIndex = 27},

    // ID
    {.name = "random_ID", .kind = K::TextBox, .parent = "Frame11", .left = 240, .top = 240, .width = 1695,
     .height = 375, .pointSize = W, .toolTip = QT_TRANSLATE_NOOP("Layout", "硬件随机编号"), .alignment = kCentred,
     .tabIndex = 51},
    {.name = "Command58", .kind = K::Button, .parent = "Frame11", .left = 2025, .top = 315, .width = 855,
     .height = 375, .text = kRead, .pointSize = W, .tabIndex = 50},
};

} // namespace

// The span points into the table and copies nothing. The table is constant and lives until the
// program ends, so the span and references to its rows stay valid for all normal use. The table is
// filled during static initialisation, so the initialiser of a global in another source file must
// not call this: it could run earlier and find no rows.
std::span<const LayoutRow> MainWindowLayout() { return kLayout; }
