// The fixed texts of windows that set them only once: translated on a switch and
// back exactly, texts the translation does not hold left alone, and the table
// read from a .ts text.

#include "LanguageSwitcher.h"
#include "StaticTexts.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Each message stands for one case: 读取 has a different English in each context, 关闭 and 关掉 share
// one English, 未完 is marked unfinished, 空 has an empty translation, 含<号 is escaped in the XML, and
// the last has plural forms instead of one text.
const QByteArray kTs = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context><name>A</name>
    <message><source>读取</source><translation>Read</translation></message>
    <message><source>未完</source><translation type="unfinished">Not yet</translation></message>
    <message><source>空</source><translation></translation></message>
    <message><source>关闭</source><translation>Close</translation></message>
</context>
<context><name>B</name>
    <message><source>读取</source><translation>Fetch</translation></message>
    <message><source>关掉</source><translation>Close</translation></message>
    <message><source>含&lt;号</source><translation>With &lt;</translation></message>
    <message numerus="yes"><source>%n 分钟</source><translation><numerusform>%n minute</numerusform><numerusform>%n minutes</numerusform></translation></message>
</context>
</TS>
)";

// A window of another tool, with its texts set once, in Chinese, when it is made.
struct ToolWindow : QWidget
{
    ToolWindow()
    {
        // Each kind of text that a switch has to find is set here: window title, label, tool tip,
        // button, combo box item, table header, menu title, action text and status tip. "已读取 3 项"
        // and "9600" are the two that must come through unchanged.
        setWindowTitle(QStringLiteral("参数文件"));
        auto* column = new QVBoxLayout(this);
        fixed = new QLabel(QStringLiteral("保存参数…"), this);
        fixed->setToolTip(QStringLiteral("不改写模块的站地址，只写入其余的设置"));
        counted = new QLabel(QStringLiteral("已读取 3 项"), this);
        button = new QPushButton(QStringLiteral("写入模块"), this);
        list = new QComboBox(this);
        list->addItems({QStringLiteral("模块"), QStringLiteral("9600")});
        grid = new QTableWidget(1, 2, this);
        grid->setHorizontalHeaderLabels({QStringLiteral("参数"), QStringLiteral("读回")});
        bar = new QMenuBar(this);
        menu = bar->addMenu(QStringLiteral("载入参数"));
        action = menu->addAction(QStringLiteral("取消"));
        action->setStatusTip(QStringLiteral("正在写入模块…"));
        for (QWidget* w : QList<QWidget*>{fixed, counted, button, list, grid})
            column->addWidget(w);
    }
    // The order here is the order of the expected list in
    // switchTranslatesFixedTextsAndBackExactly, which is compared by position. A text added here
    // needs its English at the same index there: "9600", for one, is index 6 in both.
    QStringList Texts() const
    {
        return {windowTitle(),
                fixed->text(),
                fixed->toolTip(),
                counted->text(),
                button->text(),
                list->itemText(0),
                list->itemText(1),
                grid->horizontalHeaderItem(0)->text(),
                grid->horizontalHeaderItem(1)->text(),
                menu->title(),
                action->text(),
                action->statusTip()};
    }
    // Qt's parent chain owns these: the window owns the widgets, the bar its menu and the menu its
    // action. The pointers hold as long as the window does and are not deleted by hand.
    QLabel *fixed, *counted;
    QPushButton* button;
    QComboBox* list;
    QTableWidget* grid;
    QMenuBar* bar;
    QMenu* menu;
    QAction* action;
};

} // namespace

// The first two tests only look texts up in a table; the other three build a window and switch the
// application's language around it. That language is shared by the whole process, so each
// switching test ends in Chinese, the state the next one starts from. The slots run in the order
// they are declared.
class StaticTextsTest : public QObject
{
    Q_OBJECT
private slots:
    void tableFromTs();
    void builtInTableHoldsTheProgramsTexts();
    void switchTranslatesFixedTextsAndBackExactly();
    void textSetInEnglishGoesBackToItsSource();
    void englishWordsAsWrittenStayOnTheWayBack();
};

void StaticTextsTest::tableFromTs()
{
    // Lookups go by the text alone, without a context, so 读取 can have only one English although
    // the file gives two.
    const TranslationTable t = TranslationTable::FromTs(kTs);
    QCOMPARE(t.English(QStringLiteral("读取")), std::optional<QString>(QStringLiteral("Read"))); // the first context
    // An unfinished, empty or plural translation counts as none, which is what leaves such a text
    // as it stands on a switch.
    QCOMPARE(t.English(QStringLiteral("未完")), std::nullopt);
    QCOMPARE(t.English(QStringLiteral("空")), std::nullopt);
    QCOMPARE(t.English(QStringLiteral("含<号")), std::optional<QString>(QStringLiteral("With <")));
    QCOMPARE(t.English(QStringLiteral("%n 分钟")), std::nullopt);
    QCOMPARE(t.Chinese(QStringLiteral("Read")), std::optional<QString>(QStringLiteral("读取")));
    // Two sources share "Close": going back cannot tell which.
    QCOMPARE(t.Chinese(QStringLiteral("Close")), std::nullopt);
    // "Fetch" lost to "Read" for the same source, so no text is ever shown as "Fetch" and there is
    // no way back from it.
    QCOMPARE(t.Chinese(QStringLiteral("Fetch")), std::nullopt);
    // Input that is not XML gives an empty table, with nothing kept from the part before the
    // error.
    QCOMPARE(TranslationTable::FromTs("not xml <").Size(), 0);
}

void StaticTextsTest::builtInTableHoldsTheProgramsTexts()
{
    const TranslationTable& t = TranslationTable::BuiltIn();
    // A floor and not the exact count, so that texts can come and go while a table that failed to
    // load still shows.
    QVERIFY(t.Size() > 50);
    QCOMPARE(t.English(QStringLiteral("串口未打开!")),
             std::optional<QString>(QStringLiteral("The serial port is not open!")));
}

void StaticTextsTest::switchTranslatesFixedTextsAndBackExactly()
{
    ToolWindow w;
    w.show();
    // Taken before the first switch, so the way back is held to the window's own texts and not to
    // a second list written out here.
    const QStringList chinese = w.Texts();
    QVERIFY(ApplicationLanguage().Switch(Language::English));
    const QStringList english = {"Parameter files",
                                 "Save parameters…",
                                 "Leave the module's station address as it is; write the rest of the set-up",
                                 "已读取 3 项", // built with a number: its window's business
                                 "Write to module",
                                 "Module",
                                 "9600",
                                 "Parameter",
                                 "Read back",
                                 "Load parameters",
                                 "Cancel",
                                 "Writing to the module…"};
    QCOMPARE(w.Texts(), english);
    QVERIFY(ApplicationLanguage().Switch(Language::Chinese));
    QCOMPARE(w.Texts(), chinese);
    // And again: the records left on the texts do not get in the way.
    QVERIFY(ApplicationLanguage().Switch(Language::English));
    QCOMPARE(w.Texts(), english);
    QVERIFY(ApplicationLanguage().Switch(Language::Chinese));
    QCOMPARE(w.Texts(), chinese);
}

void StaticTextsTest::textSetInEnglishGoesBackToItsSource()
{
    // The window is made before the switch, so its labels have already been translated once when
    // their texts are replaced below.
    ToolWindow w;
    QVERIFY(ApplicationLanguage().Switch(Language::English));
    // The window changes a text while in English, as tr() gives it then.
    w.fixed->setText(QStringLiteral("Read back"));
    // In neither direction does the table know this text, so it stays in English after the switch
    // back. The other label must become 读回, the source of its new text, and not 保存参数…, which it
    // showed before the first switch.
    w.counted->setText(QStringLiteral("Reading stopped: 5"));
    QVERIFY(ApplicationLanguage().Switch(Language::Chinese));
    QCOMPARE(w.fixed->text(), QStringLiteral("读回"));
    QCOMPARE(w.counted->text(), QStringLiteral("Reading stopped: 5"));
}

void StaticTextsTest::englishWordsAsWrittenStayOnTheWayBack()
{
    // "File" is the English of "文件", but this window wrote it in English itself.
    QWidget w;
    // The label already says "File" while the language is Chinese. That sets it apart from the
    // test above, where the English text was set after the switch: the words are no guide, only
    // when they were set.
    auto* label = new QLabel(QStringLiteral("File"), &w);
    QVERIFY(ApplicationLanguage().Switch(Language::English));
    QCOMPARE(label->text(), QStringLiteral("File"));
    QVERIFY(ApplicationLanguage().Switch(Language::Chinese));
    QCOMPARE(label->text(), QStringLiteral("File"));
}

// Makes the QApplication that has to exist before a widget does. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(StaticTextsTest)
#include "tst_statictexts.moc"
