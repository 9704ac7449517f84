/*
 * Changes the fixed texts of a widget tree from one language to another. TranslateStaticTexts
 * visits root and its descendants, RetextWidget picks out the texts that each widget class has,
 * and Retext decides what a text's source is and what to show for it. Source and shown text are
 * then stored with the object, as a dynamic property or as item data, so that the next change
 * starts from the recorded source. TranslationTable, read from the .ts resource, supplies the
 * lookups in both directions.
 */
#include "StaticTexts.h"

#include "ControlLayout.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <functional>

namespace {

// Where the built-in translation's source is kept beside the compiled one.
const QString kTranslationSource = QStringLiteral(":/i18n-source/zrv7716_en.ts");

// What this translation set last, kept with the text: its source and the text itself.
constexpr const char* kRecordPrefix = "zrvStaticText:";
// Both roles lie well above Qt::UserRole, which is where a combo box puts the user data given to
// addItem, so the records do not overwrite it.
constexpr int kItemSourceRole = Qt::UserRole + 0x5354;
constexpr int kItemSetRole = Qt::UserRole + 0x5355;

// The pair kept for each text. The member set serves to tell whether the text on show is still the
// one put there; only then does source still belong to it.
struct Record
{
    QString source, set;
};

// The text in the new language; itself for a text the translation does not hold.
// Every text seen is recorded, so that a text kept as it stands (an English word
// of the described window, a number) is known as such on the way back.
std::optional<QString> Retext(const QString& current, const std::optional<Record>& record, Language language,
                              const TranslationTable& table, Record& updated)
{
    // An empty text gets neither a translation nor a record.
    if (current.isEmpty())
        return std::nullopt;
    QString source = current;
    // With the record {A, B} and B still on show, the source is A, even if the table cannot lead B
    // back because two sources share it. Once a window has put another text in, the record no
    // longer matches and the current text is looked at afresh.
    if (record && current == record->set) {
        source = record->source;
    } else if (!table.English(current) && language == Language::Chinese) {
        // Not seen before, or changed since: a window may have set it with tr() while in English.
        if (const std::optional<QString> chinese = table.Chinese(current))
            source = *chinese;
    }
    const QString text = language == Language::English ? table.English(source).value_or(source) : source;
    updated = {source, text};
    return text;
}

// One text of an object, kept in a dynamic property under its slot name.
void RetextProperty(QObject* o, const char* slot, const std::function<QString()>& get,
                    const std::function<void(const QString&)>& set, Language language, const TranslationTable& table)
{
    // The prefix is needed: setProperty("text", ...) on a label would write its real text
    // property, while "zrvStaticText:text" makes a dynamic one beside it.
    const QByteArray name = QByteArray(kRecordPrefix) + slot;
    // A property that was never set gives an empty list, which counts as no record. The order is
    // source first, then the text set.
    const QStringList stored = o->property(name.constData()).toStringList();
    const std::optional<Record> record =
        stored.size() == 2 ? std::optional<Record>(Record{stored[0], stored[1]}) : std::nullopt;
    Record updated;
    const QString current = get();
    if (const std::optional<QString> text = Retext(current, record, language, table, updated)) {
        // The setter runs only for a text that differs, but the record below is written either
        // way.
        if (*text != current)
            set(*text);
        o->setProperty(name.constData(), QStringList{updated.source, updated.set});
    }
}

// One text of an item, kept in two data roles of the item.
void RetextItem(const QString& current, const QVariant& source, const QVariant& setBefore,
                const std::function<void(const QString& text, const Record& record)>& apply, Language language,
                const TranslationTable& table)
{
    // A role that was never set gives an invalid QVariant, which means no record yet.
    const std::optional<Record> record =
        source.isValid() ? std::optional<Record>(Record{source.toString(), setBefore.toString()}) : std::nullopt;
    Record updated;
    // Unlike RetextProperty, this calls apply even when the text stays the same, since apply also
    // has to store the record.
    if (const std::optional<QString> text = Retext(current, record, language, table, updated))
        apply(*text, updated);
}

void RetextHeader(QTableWidgetItem* item, Language language, const TranslationTable& table)
{
    // QTableWidget returns null for a section that was given no header item; such a section shows
    // its default number.
    if (!item)
        return;
    RetextItem(
        item->text(), item->data(kItemSourceRole), item->data(kItemSetRole),
        [item](const QString& text, const Record& r) {
            item->setText(text);
            item->setData(kItemSourceRole, r.source);
            item->setData(kItemSetRole, r.set);
        },
        language, table);
}

void RetextWidget(QWidget* w, Language language, const TranslationTable& table)
{
    if (w->property(kLayoutToolTipProperty).isValid())
        return; // a control of a layout table, which sets its texts itself
    // Binds language and table for the calls below. It takes a QObject rather than a widget
    // because the actions at the end go through it too.
    auto prop = [&](QObject* o, const char* slot, std::function<QString()> get,
                    std::function<void(const QString&)> set) { RetextProperty(o, slot, get, set, language, table); };

    if (w->isWindow())
        prop(
            w, "windowTitle", [w] { return w->windowTitle(); }, [w](const QString& t) { w->setWindowTitle(t); });
    prop(
        w, "toolTip", [w] { return w->toolTip(); }, [w](const QString& t) { w->setToolTip(t); });
    prop(
        w, "statusTip", [w] { return w->statusTip(); }, [w](const QString& t) { w->setStatusTip(t); });
    prop(
        w, "whatsThis", [w] { return w->whatsThis(); }, [w](const QString& t) { w->setWhatsThis(t); });

    // The first class that matches decides which texts are handled. For a line edit that is the
    // placeholder only, as its text is what the user typed. A label showing a value is visited as
    // well, but a value the table does not hold comes back unchanged.
    if (auto* label = qobject_cast<QLabel*>(w))
        prop(
            w, "text", [label] { return label->text(); }, [label](const QString& t) { label->setText(t); });
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        prop(
            w, "text", [button] { return button->text(); }, [button](const QString& t) { button->setText(t); });
    else if (auto* frame = qobject_cast<QGroupBox*>(w))
        prop(
            w, "title", [frame] { return frame->title(); }, [frame](const QString& t) { frame->setTitle(t); });
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        prop(
            w, "placeholderText", [edit] { return edit->placeholderText(); },
            [edit](const QString& t) { edit->setPlaceholderText(t); });
    else if (auto* menu = qobject_cast<QMenu*>(w))
        prop(
            w, "title", [menu] { return menu->title(); }, [menu](const QString& t) { menu->setTitle(t); });
    else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        prop(
            w, "suffix", [spin] { return spin->suffix(); }, [spin](const QString& t) { spin->setSuffix(t); });
        prop(
            w, "prefix", [spin] { return spin->prefix(); }, [spin](const QString& t) { spin->setPrefix(t); });
    } else if (auto* real = qobject_cast<QDoubleSpinBox*>(w)) {
        prop(
            w, "suffix", [real] { return real->suffix(); }, [real](const QString& t) { real->setSuffix(t); });
        prop(
            w, "prefix", [real] { return real->prefix(); }, [real](const QString& t) { real->setPrefix(t); });
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
        // Entries are changed in place rather than removed and added again, so the selected
        // position stays as it is.
        for (int i = 0; i < list->count(); ++i)
            RetextItem(
                list->itemText(i), list->itemData(i, kItemSourceRole), list->itemData(i, kItemSetRole),
                [list, i](const QString& text, const Record& r) {
                    list->setItemText(i, text);
                    list->setItemData(i, r.source, kItemSourceRole);
                    list->setItemData(i, r.set, kItemSetRole);
                },
                language, table);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            // Records go by position: the third tab's is "zrvStaticText:tab2" on the tab widget.
            // If tabs move, the record found there no longer matches the text on show, and Retext
            // treats that text as unrecorded.
            const QByteArray slot = "tab" + QByteArray::number(i);
            prop(
                w, slot.constData(), [tabs, i] { return tabs->tabText(i); },
                [tabs, i](const QString& t) { tabs->setTabText(i, t); });
        }
    } else if (auto* grid = qobject_cast<QTableWidget*>(w)) {
        for (int c = 0; c < grid->columnCount(); ++c)
            RetextHeader(grid->horizontalHeaderItem(c), language, table);
        for (int r = 0; r < grid->rowCount(); ++r)
            RetextHeader(grid->verticalHeaderItem(r), language, table);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        QTreeWidgetItem* header = tree->headerItem();
        // The header's records are kept on the tree widget, as header0, header1 and so on, and not
        // in the header item's data roles.
        for (int c = 0; header && c < header->columnCount(); ++c) {
            const QByteArray slot = "header" + QByteArray::number(c);
            prop(
                w, slot.constData(), [header, c] { return header->text(c); },
                [header, c](const QString& t) { header->setText(c, t); });
        }
    }

    // An action placed in both a menu and a toolbar comes up once for each. The second visit finds
    // the record the first one left on the action, works out the same text and sets nothing.
    for (QAction* action : w->actions()) {
        if (action->menu() || action->isSeparator())
            continue; // a menu's own action carries its title, set with the menu
        prop(
            action, "text", [action] { return action->text(); }, [action](const QString& t) { action->setText(t); });
        prop(
            action, "statusTip", [action] { return action->statusTip(); },
            [action](const QString& t) { action->setStatusTip(t); });
    }
}

} // namespace

TranslationTable TranslationTable::FromTs(const QByteArray& ts)
{
    TranslationTable table;
    QXmlStreamReader xml(ts);
    QString source, translation;
    bool finished = false, numerus = false;
    // atEnd() is also true after a parse error, so a broken text ends the loop and the messages
    // read before the error are kept.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            // Cleared for each message, or one without a translation element would take over the
            // translation of the message before it.
            source.clear();
            translation.clear();
            finished = false;
            // A text with a count (%n) is always built with its number: never a fixed text.
            numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            // Reads on to the closing tag, so no end of source or translation is met in the loop.
            // With the default behaviour a nested element would raise an error and stop the
            // reading.
            source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            // Linguist marks unfinished, vanished and obsolete entries with a type attribute; a
            // finished one has none.
            finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // When a source occurs again in another context, its first translation stays. Skipping
            // the repeat before the count below makes englishUses count different sources, not
            // messages.
            if (!finished || numerus || source.isEmpty() || translation.isEmpty() || table.toEnglish.contains(source))
                continue;
            // If A and B both translate to X, A enters X in toChinese and B, at count 2, removes
            // it. A third source brings the count to 3, so X stays out; without the count it would
            // be entered again.
            table.toEnglish.insert(source, translation);
            // A translation that two sources share cannot be taken back to one of them.
            if (++table.englishUses[translation] == 1)
                table.toChinese.insert(translation, source);
            else
                table.toChinese.remove(translation);
        }
    }
    return table;
}

const TranslationTable& TranslationTable::BuiltIn()
{
    // Parsed once, at the first call. If the resource cannot be opened the table stays empty, and
    // lookups in it find nothing.
    static const TranslationTable table = [] {
        QFile file(kTranslationSource);
        return file.open(QIODevice::ReadOnly) ? FromTs(file.readAll()) : TranslationTable{};
    }();
    return table;
}

std::optional<QString> TranslationTable::English(const QString& chinese) const
{
    const auto it = toEnglish.constFind(chinese);
    return it == toEnglish.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QString> TranslationTable::Chinese(const QString& english) const
{
    const auto it = toChinese.constFind(english);
    return it == toChinese.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void TranslateStaticTexts(QWidget* root, Language language, const TranslationTable& table)
{
    RetextWidget(root, language, table);
    // findChildren goes down through all levels but leaves out root itself, hence the separate
    // call above.
    for (QWidget* w : root->findChildren<QWidget*>())
        RetextWidget(w, language, table);
}
