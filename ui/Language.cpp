/*
 * Turns languages into short codes and back, and reads the choice from the command line, the
 * settings store or the system locale. LanguageFromCode checks both given and stored codes: one it
 * refuses is an error on the command line, but in the store it falls back to the locale.
 */
#include "Language.h"

#include <QSettings>

namespace {
const QString kOption = QStringLiteral("--lang");
}

// The match is exact, case included: "EN" gives no language.
std::optional<Language> LanguageFromCode(const QString& code)
{
    if (code == QLatin1String("zh"))
        return Language::Chinese;
    if (code == QLatin1String("en"))
        return Language::English;
    if (code == QLatin1String("zh_TW") || code == QLatin1String("zh-TW"))
        return Language::TraditionalChinese;
    return std::nullopt;
}

QString LanguageCode(Language language)
{
    switch (language) {
    case Language::English: return QStringLiteral("en");
    case Language::TraditionalChinese: return QStringLiteral("zh_TW");
    case Language::Chinese: break;
    }
    return QStringLiteral("zh");
}

LanguageArgument LanguageFromArguments(const QStringList& arguments)
{
    LanguageArgument result;
    // Starts past the program name. "--lang=en --lang zh" ends as Chinese, but a bad value returns
    // at once, even if a good one follows.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        if (argument == kOption) {
            if (i + 1 >= arguments.size())
                return {std::nullopt, QStringLiteral("--lang needs a value: en, zh or zh_TW")};
            // Steps over the value so that it is not read as an option itself.
            value = arguments[++i];
        } else if (argument.startsWith(kOption + QLatin1Char('='))) {
            value = argument.mid(kOption.size() + 1);
        } else {
            continue;
        }
        result.language = LanguageFromCode(value);
        if (!result.language)
            return {std::nullopt, QStringLiteral("--lang takes en, zh or zh_TW, not \"%1\"").arg(value.left(40))};
    }
    return result;
}

Language SystemLanguage(const QLocale& system)
{
    return system.language() == QLocale::Chinese && system.script() == QLocale::TraditionalHanScript
               ? Language::TraditionalChinese
               : Language::Chinese;
}

Language StoredLanguage(QSettings& store, const QLocale& system)
{
    return LanguageFromCode(store.value(kLanguageKey).toString()).value_or(SystemLanguage(system));
}

void StoreLanguage(QSettings& store, Language language) { store.setValue(kLanguageKey, LanguageCode(language)); }
