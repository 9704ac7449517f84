/*
 * Fills a menu with one checkable entry per available language. A click goes through
 * ChooseLanguage to the switcher, whose Switched signal then updates the ticks, so they also
 * follow a switch made elsewhere.
 */
#include "LanguageMenu.h"

#include "LanguageSwitcher.h"
#include "SettingsStore.h"

#include <QActionGroup>
#include <QMenu>

void ChooseLanguage(LanguageSwitcher& switcher, Language language)
{
    // Stored only after a successful switch, so a translation that fails to load does not replace
    // the earlier choice.
    if (switcher.Switch(language))
        StoreLanguage(*OpenSettingsStore(), language);
}

void AddLanguageChoices(QMenu* menu, LanguageSwitcher& switcher)
{
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);

    auto addChoice = [&](const QString& name, const QString& text, Language language) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        action->setCheckable(true);
        action->setChecked(switcher.Current() == language);
        group->addAction(action);
        // The switcher is held by reference and must outlive the menu; with the menu as context,
        // the connection ends when the menu goes.
        QObject::connect(action, &QAction::triggered, menu,
                         [&switcher, language] { ChooseLanguage(switcher, language); });
        QObject::connect(&switcher, &LanguageSwitcher::Switched, action,
                         [action, language](Language now) { action->setChecked(now == language); });
    };
    addChoice(QStringLiteral("actionChinese"), QStringLiteral("简体中文"), Language::Chinese);
    // Only where the build made the translation (it needs OpenCC).
    if (LanguageAvailable(Language::TraditionalChinese))
        addChoice(QStringLiteral("actionTraditionalChinese"), QStringLiteral("繁體中文"), Language::TraditionalChinese);
    addChoice(QStringLiteral("actionEnglish"), QStringLiteral("English"), Language::English);
}
