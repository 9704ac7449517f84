#include "Language.h"

#include <QSettings>

namespace {
const QString kOption = QStringLiteral("--lang");
}

std::optional<Language> LanguageFromCode(const QString& code)
{
    if (code == QLatin1String("zh"))
        return Language::Chinese;
    if (code == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

QString LanguageCode(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh");
}

LanguageArgument LanguageFromArguments(const QStringList& arguments)
{
    LanguageArgument result;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        if (argument == kOption) {
            if (i + 1 >= arguments.size())
                return {std::nullopt, QStringLiteral("--lang needs a value: en or zh")};
            value = arguments[++i];
        } else if (argument.startsWith(kOption + QLatin1Char('='))) {
            value = argument.mid(kOption.size() + 1);
        } else {
            continue;
        }
        result.language = LanguageFromCode(value);
        if (!result.language)
            return {std::nullopt, QStringLiteral("--lang takes en or zh, not \"%1\"").arg(value.left(40))};
    }
    return result;
}

Language StoredLanguage(QSettings& store)
{
    return LanguageFromCode(store.value(kLanguageKey).toString()).value_or(Language::Chinese);
}

void StoreLanguage(QSettings& store, Language language) { store.setValue(kLanguageKey, LanguageCode(language)); }
