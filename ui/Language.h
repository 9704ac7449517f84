#pragma once
// The window's languages: Chinese, the texts as written in the code (Simplified),
// and English and Traditional Chinese (Taiwan) from the translations built into
// the program. The choice is kept in the settings store ("Config"/"Language":
// "zh", "en" or "zh_TW"); --lang on the command line overrides it for one run.
// With nothing stored, a Traditional Chinese system locale (zh_TW, zh_HK, ...)
// starts in Traditional Chinese, any other in Chinese.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

class QSettings;

enum class Language { Chinese, English, TraditionalChinese };

inline const QString kLanguageKey = QStringLiteral("Config/Language");

// "zh", "en" or "zh_TW" ("zh-TW" is taken too); nothing else.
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

// The system's language when nothing, or nothing known, is stored.
Language StoredLanguage(QSettings& store, const QLocale& system = QLocale::system());
// Traditional Chinese for a locale written in Traditional characters, else Chinese.
Language SystemLanguage(const QLocale& system);
void StoreLanguage(QSettings& store, Language language);
