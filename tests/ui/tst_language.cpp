// The languages: --lang, the stored choice and the system's locale, the language
// menu, and that a switch retranslates every visible text of the main window and
// its messages at once, and a switch back restores every text exactly as it was.

#include "FindModuleWindow.h"
#include "HelpTexts.h"
#include "Language.h"
#include "LanguageMenu.h"
#include "LanguageSwitcher.h"
#include "Line.h"
#include "MainMenuBar.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "ParameterFilesMenu.h"
#include "PortDetailsWindow.h"
#include "Prompt.h"
#include "ReadingText.h"
#include "RecordingPrompt.h"
#include "ReplyDecoder.h"
#include "RequestCatalogue.h"
#include "RequestMessages.h"
#include "SettingsStore.h"
#include "SongFont.h"
#include "Startup.h"
#include "ToolWindows.h"
#include "TranslatingPrompt.h"
#include "frmMain.h"

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

// A Chinese character or CJK punctuation: what an English screen must not show.
bool IsChinese(QChar c)
{
    // Tests one UTF-16 unit at a time against three ranges: the ideographs, CJK punctuation and
    // the fullwidth forms. Signs such as "℃" (U+2103) and "…" (U+2026) lie outside all three, so
    // "Temperature (℃)" and "Load parameters…" still count as English. A character stored as a
    // surrogate pair is not recognised.
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF);
}

// False for an empty text. The callers test whole "object: text" entries, so a Chinese object name
// would count as well.
bool HasChinese(const QString& text) { return std::any_of(text.begin(), text.end(), IsChinese); }

// Every text the operator can see on a window, each as "object: text":
// captions, values, list entries, tooltips, the window title, the log, and the
// menus' titles and entries.
QStringList VisibleTexts(QWidget* window)
{
    QStringList texts;
    // Empty texts are left out, so a text that vanishes after a switch shortens the list and the
    // whole-list comparisons notice it. An object without a name gives an entry that begins with
    // ": ", which is how the titles of some tool windows are looked up later.
    auto add = [&texts](const QObject* o, const QString& text) {
        if (!text.isEmpty())
            texts << o->objectName() + QStringLiteral(": ") + text;
    };
    add(window, window->windowTitle());
    // The search goes through all descendants, so a tool window is covered when the main window is
    // its ancestor. The entries come in the order of the object tree, and the callers compare
    // lists with that order included.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo stops at the first window on the way up, so the controls of a closed tool
        // window are skipped with it. Menus are exempt because a menu that is not popped up is
        // hidden, yet its texts must be translated too.
        if (!w->isVisibleTo(window) && !qobject_cast<QMenu*>(w))
            continue;
        add(w, w->toolTip());
        if (w->isWindow())
            add(w, w->windowTitle());
        // From here one branch applies per widget, chosen by its type. A widget that matches none
        // of the types still gives its tooltip above and its actions below.
        if (auto* frame = qobject_cast<QGroupBox*>(w))
            add(w, frame->title());
        else if (auto* label = qobject_cast<QLabel*>(w))
            add(w, label->text());
        else if (auto* box = qobject_cast<QLineEdit*>(w)) {
            add(w, box->text());
            add(w, box->placeholderText());
        } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) {
            add(w, spin->prefix());
            add(w, spin->suffix());
        } else if (auto* count = qobject_cast<QSpinBox*>(w)) {
            add(w, count->prefix());
            add(w, count->suffix());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(w, button->text());
        else if (auto* log = qobject_cast<QPlainTextEdit*>(w))
            add(w, log->toPlainText());
        else if (auto* menu = qobject_cast<QMenu*>(w))
            add(w, menu->title());
        else if (auto* grid = qobject_cast<QTableWidget*>(w)) {
            // The headers of tables: the words above and beside the values.
            for (int c = 0; c < grid->columnCount(); ++c)
                if (const QTableWidgetItem* item = grid->horizontalHeaderItem(c))
                    add(w, item->text());
            // A vertical header item exists where the code set one; the plain row numbers a table
            // draws by itself have no item, so they are not listed.
            for (int r = 0; r < grid->rowCount(); ++r)
                if (const QTableWidgetItem* item = grid->verticalHeaderItem(r))
                    add(w, item->text());
        } else if (auto* list = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < list->count(); ++i) {
                add(w, list->itemText(i));
                // Entries of a list can carry their own tooltip in the item data. They are read
                // from there, since the tooltip of the box itself is a separate text.
                add(w, list->itemData(i, Qt::ToolTipRole).toString());
            }
        // Covers the menu bar and the menus, whose entries are actions and not widgets. An action
        // without a tooltip of its own reports one derived from its text, so the same caption can
        // stand in the list twice.
        for (QAction* action : w->actions()) {
            add(action, action->text());
            add(action, action->toolTip());
            add(action, action->statusTip());
        }
    }
    return texts;
}

// The language menu names each language in itself, in both languages.
bool IsLanguageMenuText(const QString& text)
{
    // Cuts the object name off at the first ": " and drops the keyboard mark, so "x: 语言 /
    // &Language" is compared as "语言 / Language". The callers use this to exempt the texts that
    // stay Chinese on an English screen.
    const QString shown = text.section(QStringLiteral(": "), 1).remove(QLatin1Char('&'));
    return shown == QStringLiteral("语言 / Language") || shown == QStringLiteral("简体中文") ||
           shown == QStringLiteral("繁體中文");
}

// The Traditional Chinese translation is made where the build has OpenCC; the
// test suite's set-up installs it, so there a missing one is a fault.
bool TraditionalChineseBuilt()
{
#ifdef ZRV_TRADITIONAL_CHINESE_BUILT
    return true;
#else
    return false;
#endif
}

// A macro and not a function, because QSKIP and QVERIFY leave the function they stand in: inside a
// helper the test itself would run on. The order separates two cases: a build without the
// translation skips, while a build that claims to have it but cannot offer it fails.
#define REQUIRE_TRADITIONAL_CHINESE()                                                                                  \
    do {                                                                                                               \
        if (!TraditionalChineseBuilt())                                                                                \
            QSKIP("built without OpenCC: no Traditional Chinese translation");                                         \
        QVERIFY(LanguageAvailable(Language::TraditionalChinese));                                                      \
    } while (false)

// Simplified forms of words the window shows often: a text in Traditional Chinese holds none.
const QStringList kSimplifiedWords = {"串口", "波特率", "校验", "模块", "设置", "读取", "实时", "窗口", "参数"};

// Looks for the words anywhere in an entry, so "Frame7: 波特率" is caught and "Frame7: 鮑率" is not. It
// samples a few words and does not prove that no other simplified character is left.
bool HasSimplifiedWord(const QString& text)
{
    return std::any_of(kSimplifiedWords.begin(), kSimplifiedWords.end(),
                       [&text](const QString& word) { return text.contains(word); });
}

// A failed QVERIFY here marks the test as failed but returns from this helper alone, so the caller
// goes on. cleanup also calls it when Chinese is already current, so Switch has to report success
// for a switch that changes nothing.
void SwitchTo(Language language)
{
    QVERIFY(ApplicationLanguage().Switch(language));
    // Without this the windows would still hold their old texts when the caller reads them,
    // because the event is queued and no event loop runs between the lines of a test.
    QCoreApplication::processEvents(); // the windows retranslate on the posted LanguageChange
}

// A complete main window on serial ports held in memory, a clock moved by hand and a prompt that
// records messages instead of showing them. The order of the members matters: each is built from
// the ones above it, and the window, declared last, is destroyed first, while its clock and prompt
// still exist.
struct WindowFixture
{
    WindowFixture()
    {
        serial->AddPort(1);
        serial->AddPort(2).opens = false; // the status bar tells of it
        // Form_Load comes after the backend is set, so what it does with ports meets the two made
        // here and not those of the machine. The window object itself is already constructed at
        // this point, as members are built before this body runs.
        PComm::UseBackend(serial);
        window.Form_Load();
    }
    // Runs before the members are destroyed, so the backend is taken out while the window still
    // exists. Two fixtures can live at once in a test; the one made later sets the backend then in
    // use.
    ~WindowFixture() { PComm::UseBackend(nullptr); }

    std::shared_ptr<MemorySerialBackend> serial = std::make_shared<MemorySerialBackend>();
    ManualClock clock;
    RecordingPrompt recorded;
    // Wraps the recorder, so a message is translated first and recorded afterwards. That is why
    // the tests find in recorded.messages the words the operator would read.
    TranslatingPrompt prompt{&recorded};
    frmMain window{clock.MakeSeams(&prompt)};
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot with a _data
// partner once for each row of it. The language and the settings store are shared by all tests in
// the process, so each test has to leave both as the next one expects them.
class LanguageTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also after a failure. Tests
    // such as badArgumentChangesNothing and menuSwitchesAndKeepsTheChoice rely on it, since they
    // expect to begin in Chinese.
    void cleanup() { SwitchTo(Language::Chinese); }

    void languageArgument_data();
    void languageArgument();
    void storedLanguage_data();
    void storedLanguage();
    void startLanguageTakesArgumentOverStore();
    void badArgumentChangesNothing();
    void menuSwitchesAndKeepsTheChoice();
    void switchingBackAndForthLeavesNoUntranslatedText();
    void menuOffersTraditionalChinese();
    void startsInTraditionalChinese_data();
    void startsInTraditionalChinese();
    void switchingToTraditionalChineseAndBack();
    void logKeepsWhatWasWritten();
    void messagesShownInTheCurrentLanguage();
    void everyCatalogueMessageIsTranslated();
    void failedSensorInEnglish();
    void startingInALanguageLooksLikeSwitchingToIt_data();
    void startingInALanguageLooksLikeSwitchingToIt();
    void englishCaptionsTakeALatinFace();
    void qtOwnButtonsFollowTheLanguage();
    void qtOwnButtonsFollowTraditionalChinese();
    void guideNamesWhatTheWindowShows_data();
    void guideNamesWhatTheWindowShows();
    void findWindowFollowsTheLanguage();
};

// The rows tell three outcomes apart: a language code, no choice at all ("" without an error) and
// a refused argument ("" with an error).
void LanguageTest::languageArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language"); // "" none
    QTest::addColumn<bool>("error");
    QTest::newRow("none") << QStringList{"zrv7716"} << "" << false;
    QTest::newRow("en") << QStringList{"zrv7716", "--lang", "en"} << "en" << false;
    QTest::newRow("zh") << QStringList{"zrv7716", "--lang", "zh"} << "zh" << false;
    QTest::newRow("zh_TW") << QStringList{"zrv7716", "--lang", "zh_TW"} << "zh_TW" << false;
    // The hyphen is accepted as another spelling, but the result is the one code zh_TW, so what
    // follows has a single form to deal with. Letter case is not forgiven, as the next row shows.
    QTest::newRow("zh-TW") << QStringList{"zrv7716", "--lang=zh-TW"} << "zh_TW" << false;
    QTest::newRow("zh_TW's case matters") << QStringList{"zrv7716", "--lang", "zh_tw"} << "" << true;
    QTest::newRow("with =") << QStringList{"zrv7716", "--lang=en"} << "en" << false;
    QTest::newRow("last counts") << QStringList{"zrv7716", "--lang", "en", "--lang=zh"} << "zh" << false;
    QTest::newRow("other arguments left alone")
        << QStringList{"zrv7716", "-style", "fusion", "--lang", "en"} << "en" << false;
    // The first argument is the name the program was started by, so it is skipped even when it
    // looks exactly like the option.
    QTest::newRow("program name is not an option") << QStringList{"--lang=en"} << "" << false;
    QTest::newRow("missing value") << QStringList{"zrv7716", "--lang"} << "" << true;
    QTest::newRow("empty value") << QStringList{"zrv7716", "--lang="} << "" << true;
    QTest::newRow("unknown language") << QStringList{"zrv7716", "--lang", "fr"} << "" << true;
    QTest::newRow("case matters") << QStringList{"zrv7716", "--lang", "EN"} << "" << true;
    // An error outweighs a good value found before it: "en" is not kept, and the result holds no
    // language.
    QTest::newRow("bad one after a good one") << QStringList{"zrv7716", "--lang", "en", "--lang", "x"} << "" << true;
}

void LanguageTest::languageArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QFETCH(bool, error);
    const LanguageArgument result = LanguageFromArguments(arguments);
    // The rows say whether there is an error, not how it is worded, so the message can change
    // without touching them.
    QCOMPARE(!result.error.isEmpty(), error);
    // The language is optional; when none is set the empty string stands for it, matching the ""
    // of the rows.
    QCOMPARE(result.language ? LanguageCode(*result.language) : QString(), language);
}

// Each row gives a stored value, a system locale and the language that must come out. An invalid
// QVariant stands for a store without the key.
void LanguageTest::storedLanguage_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<Language>("expected");
    // The C locale names no Chinese-speaking region, so the rows that use it show the effect of
    // the stored value alone.
    const QLocale c(QLocale::C), taiwan(QStringLiteral("zh_TW")), hongKong(QStringLiteral("zh_HK")),
        china(QStringLiteral("zh_CN")), english(QStringLiteral("en_US"));
    QTest::newRow("nothing") << QVariant() << c << Language::Chinese;
    QTest::newRow("en") << QVariant(QStringLiteral("en")) << c << Language::English;
    QTest::newRow("zh") << QVariant(QStringLiteral("zh")) << c << Language::Chinese;
    QTest::newRow("zh_TW") << QVariant(QStringLiteral("zh_TW")) << c << Language::TraditionalChinese;
    QTest::newRow("unknown") << QVariant(QStringLiteral("english")) << c << Language::Chinese;
    // A stored value of another type must not upset the reading: 7 matches no language code and is
    // treated like an unknown text.
    QTest::newRow("number") << QVariant(7) << c << Language::Chinese;
    // With nothing stored the system's locale counts; a stored choice goes before it.
    QTest::newRow("nothing, Taiwan") << QVariant() << taiwan << Language::TraditionalChinese;
    // Hong Kong leads to Traditional Chinese just as Taiwan does, although the code stored for
    // that language is zh_TW.
    QTest::newRow("nothing, Hong Kong") << QVariant() << hongKong << Language::TraditionalChinese;
    QTest::newRow("nothing, China") << QVariant() << china << Language::Chinese;
    // An English system does not lead to English. Among these rows English comes out just where
    // "en" is stored; otherwise the fallback is Chinese.
    QTest::newRow("nothing, English") << QVariant() << english << Language::Chinese;
    // A value that is not understood counts as nothing stored, so the locale decides: "tw" is no
    // code, and Taiwan gives Traditional Chinese.
    QTest::newRow("unknown, Taiwan") << QVariant(QStringLiteral("tw")) << taiwan << Language::TraditionalChinese;
    QTest::newRow("zh, Taiwan") << QVariant(QStringLiteral("zh")) << taiwan << Language::Chinese;
    QTest::newRow("en, Taiwan") << QVariant(QStringLiteral("en")) << taiwan << Language::English;
    QTest::newRow("zh_TW, China") << QVariant(QStringLiteral("zh_TW")) << china << Language::TraditionalChinese;
}

void LanguageTest::storedLanguage()
{
    QFETCH(QVariant, stored);
    QFETCH(QLocale, system);
    QFETCH(Language, expected);
    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    // Clears what an earlier test or row may have left. A failed QCOMPARE returns before the
    // removal at the end, so this one gives the next row its clean start.
    store->remove(kLanguageKey);
    // The row "nothing" needs a missing key, not a key that holds an invalid value, so setValue is
    // not called for it.
    if (stored.isValid())
        store->setValue(kLanguageKey, stored);
    QCOMPARE(StoredLanguage(*store, system), expected);
    store->remove(kLanguageKey);
}

void LanguageTest::startLanguageTakesArgumentOverStore()
{
    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    StoreLanguage(*store, Language::English);
    // StartLanguage is given just the arguments and opens the settings itself, so the pending
    // change is written out before it looks.
    store->sync();
    // An empty result means success; otherwise it is the error text. Without --lang the stored
    // English is taken.
    QCOMPARE(StartLanguage({"zrv7716"}), QString());
    QCOMPARE(ApplicationLanguage().Current(), Language::English);

    QCOMPARE(StartLanguage({"zrv7716", "--lang", "zh"}), QString());
    QCOMPARE(ApplicationLanguage().Current(), Language::Chinese);
    // For this run only: the stored choice stays.
    QCOMPARE(StoredLanguage(*OpenSettingsStore()), Language::English);
    store->remove(kLanguageKey);
}

void LanguageTest::badArgumentChangesNothing()
{
    // "de" is no known language, so an error text comes back. Chinese is still current afterwards,
    // being the language each test begins in.
    QVERIFY(!StartLanguage({"zrv7716", "--lang", "de"}).isEmpty());
    QCOMPARE(ApplicationLanguage().Current(), Language::Chinese);
}

void LanguageTest::menuSwitchesAndKeepsTheChoice()
{
    OpenSettingsStore()->remove(kLanguageKey);
    QMenuBar bar;
    QMenu* menu = bar.addMenu(QStringLiteral("语言 / &Language"));
    // The entries must become children of the menu with fixed object names, since they are looked
    // up that way here and not by caption.
    AddLanguageChoices(menu, ApplicationLanguage());
    auto* chinese = menu->findChild<QAction*>(QStringLiteral("actionChinese"));
    auto* english = menu->findChild<QAction*>(QStringLiteral("actionEnglish"));
    QVERIFY(chinese && english);
    // The tick has to match the current language as soon as the menu is filled, before anything
    // was chosen.
    QVERIFY(chinese->isChecked() && !english->isChecked());

    // trigger does what a click on the entry does. The switch, the tick and the stored value are
    // expected at once, so no events are processed in between.
    english->trigger();
    QCOMPARE(ApplicationLanguage().Current(), Language::English);
    QVERIFY(english->isChecked() && !chinese->isChecked());
    QCOMPARE(OpenSettingsStore()->value(kLanguageKey).toString(), QStringLiteral("en"));

    chinese->trigger();
    QCOMPARE(ApplicationLanguage().Current(), Language::Chinese);
    QCOMPARE(OpenSettingsStore()->value(kLanguageKey).toString(), QStringLiteral("zh"));

    // A switch from elsewhere (--lang) moves the tick too.
    SwitchTo(Language::English);
    QVERIFY(english->isChecked());
    OpenSettingsStore()->remove(kLanguageKey);
}

void LanguageTest::menuOffersTraditionalChinese()
{
    // Offered only where the build made the translation.
    const bool offered = [] {
        // A menu of its own, used to see whether the entry is offered and then thrown away. The
        // result is a plain bool, so nothing points into it later.
        QMenu probe;
        AddLanguageChoices(&probe, ApplicationLanguage());
        return probe.findChild<QAction*>(QStringLiteral("actionTraditionalChinese")) != nullptr;
    }();
    // Stands before the skip on purpose: in a build without the translation this still checks that
    // the menu does not offer it.
    QCOMPARE(offered, LanguageAvailable(Language::TraditionalChinese));
    REQUIRE_TRADITIONAL_CHINESE();

    OpenSettingsStore()->remove(kLanguageKey);
    QMenuBar bar;
    QMenu* menu = bar.addMenu(QStringLiteral("语言 / &Language"));
    AddLanguageChoices(menu, ApplicationLanguage());
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    // Fixes the order as well as the words: the two Chinese forms first, then English.
    QCOMPARE(entries, QStringList({"简体中文", "繁體中文", "English"}));
    auto* chinese = menu->findChild<QAction*>(QStringLiteral("actionChinese"));
    auto* traditionalChoice = menu->findChild<QAction*>(QStringLiteral("actionTraditionalChinese"));
    auto* english = menu->findChild<QAction*>(QStringLiteral("actionEnglish"));

    traditionalChoice->trigger();
    QCOMPARE(ApplicationLanguage().Current(), Language::TraditionalChinese);
    QVERIFY(traditionalChoice->isChecked() && !chinese->isChecked() && !english->isChecked());
    QCOMPARE(OpenSettingsStore()->value(kLanguageKey).toString(), QStringLiteral("zh_TW"));
    // The entries name each language in itself, whatever the language.
    QCOMPARE(traditionalChoice->text(), QStringLiteral("繁體中文"));
    QCOMPARE(chinese->text(), QStringLiteral("简体中文"));

    english->trigger();
    QCOMPARE(ApplicationLanguage().Current(), Language::English);
    // Goes from Traditional to Simplified Chinese with no English between them, so that one
    // Chinese form must fully replace the other, in the tick and in the store.
    traditionalChoice->trigger();
    chinese->trigger();
    QCOMPARE(ApplicationLanguage().Current(), Language::Chinese);
    QVERIFY(chinese->isChecked() && !traditionalChoice->isChecked());
    QCOMPARE(OpenSettingsStore()->value(kLanguageKey).toString(), QStringLiteral("zh"));
    OpenSettingsStore()->remove(kLanguageKey);
}

// Takes the list of visible texts in Chinese as the reference, then goes to English and back
// twice. In English no entry outside the language menu may hold Chinese; back in Chinese the list
// must equal the reference entry by entry.
void LanguageTest::switchingBackAndForthLeavesNoUntranslatedText()
{
    WindowFixture f;
    f.window.show();
    // The tool windows opened from the menus, beside it.
    f.window.findChild<ParameterFilesMenu*>()->Window();
    f.window.Ports().PortDetails()->show();
    FindModuleWindow::ShowFor(&f.window, f.window.ComboPort, f.window.Combt);
    f.window.findChild<QAction*>(QStringLiteral("trendAction"))->trigger();
    f.window.findChild<QAction*>(QStringLiteral("calibrationAction"))->trigger();
    f.window.findChild<QAction*>(QStringLiteral("recordsAction"))->trigger();
    f.window.MenuBar()->networkPortsAction->trigger();
    f.window.Tools().Records().Settle(); // the listing, read off the window's thread, is shown
    // Read after all tool windows are open and the records are listed. A text that arrived later
    // would make the comparison at the end of a round fail although nothing was translated
    // wrongly.
    const QStringList chinese = VisibleTexts(&f.window);
    QVERIFY(std::any_of(chinese.begin(), chinese.end(), HasChinese));

    // The second round starts from texts that were already switched and restored, so a text that
    // survives one trip but not the next is found.
    for (int round = 0; round < 2; ++round) {
        SwitchTo(Language::English);
        const QStringList english = VisibleTexts(&f.window);
        for (const QString& text : english)
            if (!IsLanguageMenuText(text))
                QVERIFY2(!HasChinese(text), qPrintable(text));
        // The absence of Chinese alone would also hold for a blank or wrong caption. These samples
        // of buttons, ranges, menus and entries pin the actual English words.
        QVERIFY(english.contains(QStringLiteral("Command8: Read CH1")));
        QVERIFY(english.contains(QStringLiteral("just1: Range (-10.00 to +10.00)")));
        QVERIFY(english.contains(QStringLiteral("actionEnglish: English")));
        QVERIFY(english.contains(QStringLiteral("loadParametersAction: Load parameters…")));
        QVERIFY(english.contains(QStringLiteral("fileMenu: &File")));
        QVERIFY(english.contains(QStringLiteral("recordsAction: Records…")));
        // The chart's own texts, which are no widget's.
        QStringList chartTexts;
        // Axis titles are drawn inside the chart's scene, so VisibleTexts cannot reach them. The
        // order, time before temperature, is part of the check.
        for (QAbstractAxis* axis : f.window.findChild<QChartView*>()->chart()->axes())
            chartTexts << axis->titleText();
        QCOMPARE(chartTexts, QStringList({"Time", "Temperature (℃)"}));
        for (const char* title : {": Find module", ": Parameter files", ": Port details", ": Live trend",
                                  ": Calibration", ": Records", ": Network ports"})
            QVERIFY2(std::any_of(english.begin(), english.end(),
                                 [title](const QString& t) { return t.endsWith(QLatin1String(title)); }),
                     title);
        // Of the fixture's two ports the second refuses to open, which is the one counted here.
        // The start of the text is compared, as the rest is not of interest.
        QVERIFY(std::any_of(english.begin(), english.end(),
                            [](const QString& t) { return t.startsWith(QStringLiteral("statusNotice: 1 port")); }));
        QVERIFY(
            english.contains(QStringLiteral("statusCounters: Sent 0  Replies 0  Dropped 0  Exceptions 0  No reply 0")));
        QVERIFY(f.window.windowTitle().startsWith(QStringLiteral("ZRV7716 Thermistor Transmitter")));

        SwitchTo(Language::Chinese);
        // Compares the full lists, so a missing, added or reordered text fails just like a changed
        // one.
        QCOMPARE(VisibleTexts(&f.window), chinese);
    }
}

namespace {

// The main window with its tool windows open beside it, as the operator opens them.
void OpenToolWindows(frmMain& window)
{
    window.findChild<ParameterFilesMenu*>()->Window();
    window.Ports().PortDetails()->show();
    FindModuleWindow::ShowFor(&window, window.ComboPort, window.Combt);
    window.findChild<QAction*>(QStringLiteral("trendAction"))->trigger();
    window.findChild<QAction*>(QStringLiteral("calibrationAction"))->trigger();
    window.findChild<QAction*>(QStringLiteral("recordsAction"))->trigger();
    window.Tools().Records().Settle();
}

} // namespace

void LanguageTest::startsInTraditionalChinese_data()
{
    // The test looks for a whole entry, not a part of one, so a row must give the object name and
    // the complete text, keyboard mark included. Windows without an object name are given with a
    // leading ": ".
    QTest::addColumn<QString>("shown"); // "object: text", as VisibleTexts lists it
    // The main window: Taiwan's words for the serial line.
    QTest::newRow("port frame") << "Frame1: 通訊埠";
    QTest::newRow("baud rate") << "Frame7: 鮑率";
    QTest::newRow("stop bits") << "Frame24: 停止位元";
    QTest::newRow("parity") << "Frame23: 同位";
    QTest::newRow("live temperature") << "Frame3: 即時溫度(℃)";
    QTest::newRow("read button") << "Command8: 讀取CH1";
    QTest::newRow("port menu") << "portMenu: 序列埠(&P)";
    QTest::newRow("help menu") << "helpMenu: 說明(&H)";
    QTest::newRow("find module entry") << "findModuleAction: 尋找模組…";
    QTest::newRow("load parameters entry") << "loadParametersAction: 載入參數…";
    // The tool windows beside it.
    QTest::newRow("find module title") << ": 尋找模組";
    QTest::newRow("calibration title") << "CalibrationWindow: 校正";
    QTest::newRow("port details title") << "PortDetailsWindow: 序列埠詳情";
}

void LanguageTest::startsInTraditionalChinese()
{
    REQUIRE_TRADITIONAL_CHINESE();
    QFETCH(QString, shown);
    // Goes through the program's start and not through SwitchTo, so the windows below are made in
    // Traditional Chinese from the beginning and have nothing to retranslate.
    QCOMPARE(StartLanguage({"zrv7716", "--lang", "zh_TW"}), QString());
    QCOMPARE(ApplicationLanguage().Current(), Language::TraditionalChinese);
    WindowFixture f;
    f.window.show();
    OpenToolWindows(f.window);
    const QStringList texts = VisibleTexts(&f.window);
    // On failure the entries that contain the same object name are printed: for "Frame1: 通訊埠" all
    // those with "Frame1" in them, so the wrong caption can be read off directly.
    QVERIFY2(texts.contains(shown), qPrintable(texts.filter(shown.section(QStringLiteral(": "), 0, 0)).join('\n')));
    // The find window's columns.
    QStringList columns;
    const QTableWidget* found = f.window.findChild<FindModuleWindow*>()->Found;
    for (int c = 0; c < found->columnCount(); ++c)
        columns << found->horizontalHeaderItem(c)->text();
    QCOMPARE(columns, QStringList({"序列埠", "裝置", "鮑率", "同位", "停止位元", "站號", "ID"}));
    // The title, the log's first line and a message, in Traditional Chinese too.
    QVERIFY(f.window.windowTitle().startsWith(QStringLiteral("ZRV7716 熱敏電阻變送器 調試軟體")));
    QVERIFY(f.window.MonitorText().startsWith(QStringLiteral("本軟體不支援43000鮑率\r\n")));
    f.window.Command8_Click(); // the port is closed
    // value(0) gives an empty message when none was recorded, so a missing message fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(f.recorded.messages.value(0).text, QStringLiteral("序列埠未開啟!"));
}

void LanguageTest::switchingToTraditionalChineseAndBack()
{
    REQUIRE_TRADITIONAL_CHINESE();
    WindowFixture f;
    f.window.show();
    OpenToolWindows(f.window);
    const QStringList chinese = VisibleTexts(&f.window);
    // Makes sure that the words looked for do occur before the switch; otherwise their absence
    // afterwards would prove nothing.
    QVERIFY(std::any_of(chinese.begin(), chinese.end(), HasSimplifiedWord));
    for (int round = 0; round < 2; ++round) {
        SwitchTo(Language::TraditionalChinese);
        const QStringList traditional = VisibleTexts(&f.window);
        // The same number of entries means that no text was lost or added by the translation,
        // which a search for simplified words would not show.
        QCOMPARE(traditional.size(), chinese.size());
        for (const QString& text : traditional)
            QVERIFY2(!HasSimplifiedWord(text), qPrintable(text));
        QVERIFY(traditional.contains(QStringLiteral("Frame7: 鮑率")));
        // Through English and back: each language's texts come back exactly.
        SwitchTo(Language::English);
        SwitchTo(Language::TraditionalChinese);
        // The same language reached by two ways, from Chinese and from English, must give the same
        // texts. A translation made from the text last shown, and not from its source, would
        // differ here.
        QCOMPARE(VisibleTexts(&f.window), traditional);
        SwitchTo(Language::Chinese);
        QCOMPARE(VisibleTexts(&f.window), chinese);
    }
}

// The log is treated in two ways: while it holds just its opening text it follows the language,
// and once a line has been added it stays as written, whatever language comes next.
void LanguageTest::logKeepsWhatWasWritten()
{
    WindowFixture f;
    SwitchTo(Language::English);
    QVERIFY(f.window.MonitorText().startsWith(QStringLiteral("This tool does not support 43000 baud\r\n")));
    // This is the step that fixes the log. The window was made in Chinese and its opening text has
    // turned English above; from here on a switch may no longer touch it.
    f.window.AddMonitorLine(QStringLiteral("01 03 00 28 00 01 04 02"));
    const QString logged = f.window.MonitorText();
    SwitchTo(Language::Chinese);
    QCOMPARE(f.window.MonitorText(), logged);

    // New lines are written in the language of the moment.
    SwitchTo(Language::English);
    f.window.oAC_StartDetect(3, 9600);
    // The last argument tells whether the try succeeded; false gives the line that ends in "timed
    // out". Both lines come after the older ones, so the end of the log is compared.
    f.window.oAC_EndDetect(3, 9600, false);
    QVERIFY(f.window.MonitorText().endsWith(
        QStringLiteral("Trying: COM-3, baud rate = 9600\r\nTried: COM-3, baud rate = 9600, timed out\r\n")));
    SwitchTo(Language::Chinese);
    f.window.oAC_StartDetect(3, 9600);
    QVERIFY(f.window.MonitorText().endsWith(QStringLiteral("开始检测: COM-3, 波特率 = 9600\r\n")));

    // A window made in English starts its log in English; back in Chinese it is the described text.
    SwitchTo(Language::English);
    // A second window beside the first, made while English is current. Nothing is added to its
    // log, so a switch to Chinese must turn it into the exact initial text.
    WindowFixture g;
    QVERIFY(!HasChinese(g.window.MonitorText()));
    SwitchTo(Language::Chinese);
    QCOMPARE(g.window.MonitorText(), frmMain::InitialMonitorText);
}

void LanguageTest::messagesShownInTheCurrentLanguage()
{
    WindowFixture f;
    f.window.Command8_Click(); // the port is closed
    QCOMPARE(f.recorded.messages.size(), 1);
    QCOMPARE(f.recorded.messages[0].text, QStringLiteral("串口未打开!"));
    QCOMPARE(f.recorded.messages[0].title, QStringLiteral("温度测试仪数据读"));

    SwitchTo(Language::English);
    // The same action as above is repeated in English, so the two recorded messages differ by
    // language alone.
    f.window.Command8_Click();
    // The port is still closed, yet the next click reports the address. So the address is checked
    // before the port, and the order of these two checks decides which message is recorded.
    f.window.Slaveaddr->setText(QStringLiteral("x"));
    f.window.Command8_Click();
    f.window.Command6_Click(); // no selection in bt
    QCOMPARE(f.recorded.messages.size(), 4);
    QCOMPARE(f.recorded.messages[1].text, QStringLiteral("The serial port is not open!"));
    QCOMPARE(f.recorded.messages[1].title, QStringLiteral("Temperature Tester Data Reader"));
    QCOMPARE(f.recorded.messages[2].text, QStringLiteral("Address format error: must be a whole number from 0 to 255"));
    // The line break at the end belongs to the message and has to survive the translation.
    QCOMPARE(f.recorded.messages[3].text, QStringLiteral("Please make a selection first\n"));
}

void LanguageTest::everyCatalogueMessageIsTranslated()
{
    SwitchTo(Language::English);
    QStringList messages{SelectionMessage(), kAppTitle, RequestCycle::PortClosedMessage, QStringLiteral("未发现串口!"),
                         QStringLiteral("警告")};
    // Walks the enumeration by number, so it relies on the fields from Slaveaddr to usart_PS
    // having consecutive values. A field added outside these two ends is not covered.
    for (int f = int(Field::Slaveaddr); f <= int(Field::usart_PS); ++f)
        messages << EncodingErrorMessage(Field(f));
    for (const QString& message : messages) {
        const QString shown = TranslatedMessage(message);
        // Prints the Chinese source on failure and not the result, since the source is what has to
        // be found in the translation.
        QVERIFY2(!HasChinese(shown), qPrintable(message));
    }
}

void LanguageTest::failedSensorInEnglish()
{
    // A Modbus reply: address 01, function 03, two data bytes F8 00, then two bytes of checksum.
    // F800 is 63488 unsigned, and 63488 - 65536 = -2048 as a signed 16-bit number, which stands
    // for a failed sensor and not a temperature.
    const QByteArray failed = QByteArray::fromHex("010302F8003A3C"); // -2048 in CH1
    // The decoder gives the same value in either language; the window's words follow the language.
    const QList<FieldUpdate> decoded{FieldUpdate::Value(Field::CH1, Reading::SensorFault())};
    SwitchTo(Language::English);
    // The decoder must give a language-free value, so the result is the same list before and after
    // the switch. The words come from ShownText, at the moment the value is shown.
    QCOMPARE(DecodeReplyFields(2, failed, false), decoded);
    QCOMPARE(ShownText(Reading::SensorFault()), QStringLiteral("Error"));
    SwitchTo(Language::Chinese);
    QCOMPARE(DecodeReplyFields(2, failed, false), decoded);
    QCOMPARE(ShownText(Reading::SensorFault()), QStringLiteral("错误"));

    // And the window shows it so.
    WindowFixture f;
    f.window.Parameters().DecodeReply(2, failed);
    QCOMPARE(f.window.CH1->text(), QStringLiteral("错误"));
    SwitchTo(Language::English);
    // The reply is decoded again after the switch, so this checks the word used for a newly shown
    // value, not the retranslation of the one already there.
    f.window.Parameters().DecodeReply(2, failed);
    QCOMPARE(f.window.CH1->text(), QStringLiteral("Error"));
}

namespace {

// Where each menu of the bar sits, as "title x,y w×h"; an empty place is a menu folded away.
QStringList MenuPlaces(QWidget* window)
{
    QStringList places;
    auto* bar = window->findChild<QMenuBar*>(QStringLiteral("mainMenuBar"));
    for (QAction* action : bar->actions()) {
        // Relative to the menu bar, so the places of two different windows can be compared
        // wherever the windows stand on the screen.
        const QRect r = bar->actionGeometry(action);
        places << QStringLiteral("%1 %2,%3 %4x%5")
                      .arg(action->text())
                      .arg(r.x())
                      .arg(r.y())
                      .arg(r.width())
                      .arg(r.height());
    }
    return places;
}

} // namespace

void LanguageTest::startingInALanguageLooksLikeSwitchingToIt_data()
{
    QTest::addColumn<Language>("language");
    QTest::newRow("English") << Language::English;
    QTest::newRow("Chinese") << Language::Chinese;
    // The row is left out when the translation is missing, so the test needs no skip of its own.
    if (LanguageAvailable(Language::TraditionalChinese))
        QTest::newRow("Traditional Chinese") << Language::TraditionalChinese;
}

void LanguageTest::startingInALanguageLooksLikeSwitchingToIt()
{
    QFETCH(Language, language);
    // Always differs from the language under test: English is reached from Chinese, and both
    // Chinese forms are reached from English. The first window thus really goes through a switch.
    const Language other = language == Language::English ? Language::Chinese : Language::English;

    // A window made in the other language and switched.
    SwitchTo(other);
    WindowFixture switched;
    switched.window.show();
    // The places of the menus are final once the window has been laid out and shown. Read earlier,
    // the two windows could differ for reasons that have nothing to do with the language.
    QVERIFY(QTest::qWaitForWindowExposed(&switched.window));
    SwitchTo(language);

    // A window made after the program started in the language.
    WindowFixture started;
    started.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&started.window));
    QCoreApplication::processEvents();

    auto* bar = started.window.findChild<QMenuBar*>(QStringLiteral("mainMenuBar"));
    QCOMPARE(bar->actions().size(), 5);
    for (QAction* menu : bar->actions()) {
        // A menu that found no room has an empty place. One that is cut off has a place reaching
        // beyond the bar, which is why both are checked.
        const QRect place = bar->actionGeometry(menu);
        QVERIFY2(!place.isEmpty(), qPrintable(menu->text()));
        QVERIFY2(bar->rect().contains(place), qPrintable(menu->text()));
    }
    // No menu folded into the bar's "»" button.
    for (QWidget* child : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QMenu*>(child))
            QVERIFY2(!child->isVisible(), qPrintable(child->objectName()));

    // The caption is part of each entry, so a menu with the right size but the wrong words differs
    // too.
    QCOMPARE(MenuPlaces(&started.window), MenuPlaces(&switched.window));
    QCOMPARE(started.window.size(), switched.window.size());
    const QStringList startedTexts = VisibleTexts(&started.window), switchedTexts = VisibleTexts(&switched.window);
    QCOMPARE(startedTexts, switchedTexts);
}

void LanguageTest::englishCaptionsTakeALatinFace()
{
    // The Song stand-ins draw "l" like "1": English captions take a Latin face, Chinese ones keep Song.
    const QStringList latin =
        FamiliesFor(Language::English).mid(0, FamiliesFor(Language::English).size() - SongFamilies().size());
    WindowFixture f;
    // In Chinese just the direct children of the client area are looked at; after the switches
    // below the search goes through all levels.
    const QList<QWidget*> controls =
        f.window.ClientArea()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Guards the loop below, which would pass without checking anything if the client area were
    // empty or its controls lay elsewhere.
    QVERIFY(controls.size() > 10);
    for (QWidget* w : controls)
        QCOMPARE(w->font().families(), SongFamilies());

    SwitchTo(Language::English);
    for (QWidget* w : f.window.ClientArea()->findChildren<QWidget*>()) {
        // Widgets without an object name are left out, in both loops over all levels.
        if (w->objectName().isEmpty())
            continue;
        // This compares the list of families asked for. Which face the system really picked from
        // it is a separate question, answered by QFontInfo below.
        QCOMPARE(w->font().families(), FamiliesFor(Language::English));
        if (std::none_of(latin.begin(), latin.end(),
                         [](const QString& family) { return QFontDatabase::hasFamily(family); }))
            continue; // no Latin face installed: nothing to show
        QVERIFY2(latin.contains(QFontInfo(w->font()).family()), qPrintable(w->objectName()));
    }

    SwitchTo(Language::Chinese);
    for (QWidget* w : f.window.ClientArea()->findChildren<QWidget*>())
        if (!w->objectName().isEmpty())
            QCOMPARE(w->font().families(), SongFamilies());
}

void LanguageTest::qtOwnButtonsFollowTheLanguage()
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm")))
        QSKIP("Qt's own Chinese translation is not installed (Debian: qt6-translations-l10n)");
    // Builds a new box for each call, so the caption is the one Qt gives to a button made in the
    // current language. The text is copied out before the box is destroyed, and "&Cancel" becomes
    // "Cancel".
    auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
    };
    // Two rounds, so that Qt's translation must be put in and taken out more than once and leave
    // nothing behind.
    for (int round = 0; round < 2; ++round) {
        SwitchTo(Language::Chinese);
        QVERIFY(ApplicationLanguage().QtTextsInChinese());
        QCOMPARE(cancelText(), QStringLiteral("取消"));
        SwitchTo(Language::English);
        QVERIFY(!ApplicationLanguage().QtTextsInChinese());
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    }
}

void LanguageTest::qtOwnButtonsFollowTraditionalChinese()
{
    REQUIRE_TRADITIONAL_CHINESE();
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_TW.qm")))
        QSKIP("Qt's own Traditional Chinese translation is not installed (Debian: qt6-translations-l10n)");
    // Looks at Close and not at Cancel, because "關閉" and "关闭" differ between the two Chinese
    // forms, while "取消" is written the same in both and could not tell them apart.
    auto closeText = [] {
        QDialogButtonBox box(QDialogButtonBox::Close);
        return box.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&'));
    };
    for (int round = 0; round < 2; ++round) {
        SwitchTo(Language::TraditionalChinese);
        // Qt's texts count as Chinese for the traditional form as well; the caption below tells
        // which of the two is loaded.
        QVERIFY(ApplicationLanguage().QtTextsInChinese());
        QCOMPARE(closeText(), QStringLiteral("關閉"));
        // Straight from one Chinese form to the other: texts left over from the traditional one
        // would still read "關閉" here.
        SwitchTo(Language::Chinese);
        QCOMPARE(closeText(), QStringLiteral("关闭"));
        SwitchTo(Language::English);
        QCOMPARE(closeText(), QStringLiteral("Close"));
    }
}

void LanguageTest::guideNamesWhatTheWindowShows_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("menu");   // object name of the menu
    QTest::addColumn<QString>("action"); // object name of its entry
    QList<Language> languages{Language::Chinese, Language::English};
    if (LanguageAvailable(Language::TraditionalChinese))
        languages << Language::TraditionalChinese;
    for (Language language : languages) {
        // Keeps the bytes alive for the whole pass of the loop. A pointer taken directly from the
        // temporary would be dangling by the time the rows are named.
        const QByteArray codeText = LanguageCode(language).toLatin1();
        const char* code = codeText.constData();
        QTest::addRow("%s find module", code) << language << "portMenu"
                                              << "findModuleAction";
        QTest::addRow("%s port details", code) << language << "portMenu"
                                               << "portDetailsAction";
        QTest::addRow("%s save parameters", code) << language << "fileMenu"
                                                  << "saveParametersAction";
        QTest::addRow("%s load parameters", code) << language << "fileMenu"
                                                  << "loadParametersAction";
        QTest::addRow("%s trend", code) << language << "toolsMenu"
                                        << "trendAction";
        QTest::addRow("%s calibration", code) << language << "toolsMenu"
                                              << "calibrationAction";
    }
}

void LanguageTest::guideNamesWhatTheWindowShows()
{
    QFETCH(Language, language);
    QFETCH(QString, menu);
    QFETCH(QString, action);
    SwitchTo(language);
    WindowFixture f;
    // As the operator reads it: without the keyboard marks "(&T)" and "&".
    auto shown = [](QString text) {
        static const QRegularExpression mark(QStringLiteral("\\(&.\\)"));
        return text.remove(mark).remove(QLatin1Char('&'));
    };
    auto* m = f.window.findChild<QMenu*>(menu);
    auto* a = f.window.findChild<QAction*>(action);
    QVERIFY(m && a);
    const QString guide = GuideText();
    // Built from what the window really shows, for instance "File → Load parameters…". A renamed
    // menu or entry therefore fails here until the guide says the same.
    const QString path = shown(m->title()) + QStringLiteral(" → ") + shown(a->text());
    QVERIFY2(guide.contains(path), qPrintable(path));
    // The station box is named by its frame's caption.
    const QString title = f.window.Frame15->title();
    // Each language quotes the caption in its own way: straight quotes and "box", corner brackets,
    // or curved quotes. The guide must use exactly that form around the title read from the
    // window.
    const QString caption = language == Language::English              ? QStringLiteral("\"%1\" box").arg(title)
                            : language == Language::TraditionalChinese ? QStringLiteral("「%1」框").arg(title)
                                                                       : QStringLiteral("“%1”框").arg(title);
    QVERIFY2(guide.contains(caption), qPrintable(caption));
    // The guide must not speak of a box called "站地址", in either style of Chinese quotes.
    QVERIFY(!guide.contains(QStringLiteral("“站地址”框")));
    QVERIFY(!guide.contains(QStringLiteral("「站地址」框")));
}

namespace {

// A line on which no device is found: every port is absent.
class AbsentLine final : public ILine
{
public:
    SerialError Open(const QString& device) override { return {SerialErrorKind::Absent, device, {}, {}, {}}; }
    bool Configure(const LineSettings&) override { return true; }
    void Discard() override {}
    void Write(const QByteArray&) override {}
    void Close() override {}
};

} // namespace

void LanguageTest::findWindowFollowsTheLanguage()
{
    // Declared before the window, and so destroyed after it: the function that makes the timers
    // holds a reference to this clock.
    ManualClock clock;
    ScanEnvironment environment;
    // A new line is handed out for each call, so the search gets as many as it asks for and owns
    // each of them.
    environment.NewLine = [] { return std::make_unique<AbsentLine>(); };
    environment.NewTimer = [&clock] { return clock.NewTimer(); };
    FindModuleWindow find(environment);
    find.SetTargets({{1, QStringLiteral("/dev/ttyS0")}});
    find.Start();
    // Moves time on by hand, so the timers of the search fall due without real waiting. The next
    // line checks that this was enough to finish it.
    clock.Advance(5000);
    QVERIFY(!find.Running());
    // The search is over, so no new progress will overwrite this text. A change after a switch can
    // therefore come just from the window retranslating its result.
    const QString chinese = find.Current->text();
    QVERIFY2(chinese.startsWith(QStringLiteral("查找完成")), qPrintable(chinese));
    const QString none = FindModuleWindow::ParityText(ScanParity::None);
    QCOMPARE(none, QStringLiteral("无校验"));
    for (int round = 0; round < 2; ++round) {
        SwitchTo(Language::English);
        QVERIFY2(find.Current->text().startsWith(QStringLiteral("Search done")), qPrintable(find.Current->text()));
        QVERIFY(!HasChinese(find.windowTitle()));
        // ParityText is asked anew each time and must answer in the language of the moment, unlike
        // the label, which has to be updated in place.
        QCOMPARE(FindModuleWindow::ParityText(ScanParity::None), QStringLiteral("no parity"));
        SwitchTo(Language::Chinese);
        QCOMPARE(find.Current->text(), chinese);
        QCOMPARE(FindModuleWindow::ParityText(ScanParity::None), none);
    }
    // Returns and does not skip, so the Chinese and English checks above still count as passed in
    // a build without the third language.
    if (!LanguageAvailable(Language::TraditionalChinese))
        return;
    SwitchTo(Language::TraditionalChinese);
    QVERIFY2(find.Current->text().startsWith(QStringLiteral("尋找完成")), qPrintable(find.Current->text()));
    QCOMPARE(FindModuleWindow::ParityText(ScanParity::None), QStringLiteral("無同位"));
    SwitchTo(Language::Chinese);
    // The result went through two other languages in the meantime and must still come back word
    // for word.
    QCOMPARE(find.Current->text(), chinese);
}

// Makes the main function, with a QApplication, since the tests create widgets. The include below
// is needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
