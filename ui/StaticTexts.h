#pragma once
// Puts the fixed texts of every open window into the new language when the
// language changes, for windows that set their texts once, with tr(), when they
// are made: captions, titles, tooltips, status tips, menu and action texts, list
// entries, tab texts and table headers. A text counts as fixed when the
// translation holds it as it stands (a Chinese source, or, going back, an
// English translation of exactly one source). Values, logs and texts built with
// numbers are left to their windows. Windows that set their texts again on
// LanguageChange themselves come first and are then left alone.

#include "Language.h"

#include <QHash>
#include <QString>
#include <optional>

class QWidget;

// Every text of the built-in translation, whatever its context.
class TranslationTable
{
public:
    // Reads a Qt Linguist .ts text; entries without a translation are left out.
    static TranslationTable FromTs(const QByteArray& ts);
    // The table of the program's own translation (a resource of the ui library).
    static const TranslationTable& BuiltIn();

    std::optional<QString> English(const QString& chinese) const;
    // None when no source, or more than one, has this translation.
    std::optional<QString> Chinese(const QString& english) const;
    qsizetype Size() const { return toEnglish.size(); }

private:
    QHash<QString, QString> toEnglish;
    QHash<QString, QString> toChinese;
    QHash<QString, int> englishUses;
};

// Translates the fixed texts of root and everything in it into language.
void TranslateStaticTexts(QWidget* root, Language language, const TranslationTable& table);
