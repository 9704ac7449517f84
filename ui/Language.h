#pragma once
// The window's two languages: Chinese, the texts as written in the code, and
// English from the translation built into the program. The choice is kept in
// the settings store ("Config"/"Language": "zh" or "en"); --lang en|zh on the
// command line overrides it for one run.

#include <QString>
#include <QStringList>
#include <optional>

class QSettings;

enum class Language { Chinese, English };

inline const QString kLanguageKey = QStringLiteral("Config/Language");

// "zh" or "en"; nothing else.
std::optional<Language> LanguageFromCode(const QString& code);
QString LanguageCode(Language language);

// What --lang asks for: no language when the option is absent, an error text
// when its value is missing or not a language. The last --lang given counts.
struct LanguageArgument
{
    std::optional<Language> language;
    QString error;
};
LanguageArgument LanguageFromArguments(const QStringList& arguments);

// Chinese when nothing, or nothing known, is stored.
Language StoredLanguage(QSettings& store);
void StoreLanguage(QSettings& store, Language language);
