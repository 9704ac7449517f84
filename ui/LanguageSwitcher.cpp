#include "LanguageSwitcher.h"

#include "StaticTexts.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

LanguageSwitcher::LanguageSwitcher(QObject* parent) : QObject(parent) {}

LanguageSwitcher::~LanguageSwitcher()
{
    // Owned by the application object, this may go once the application is gone.
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(&english);
}

bool LanguageSwitcher::Switch(Language language)
{
    if (language == current)
        return true;
    if (language == Language::English) {
        if (english.isEmpty() && !english.load(kEnglishTranslation))
            return false;
        QCoreApplication::installTranslator(&english);
    } else {
        QCoreApplication::removeTranslator(&english);
    }
    current = language;
    // The windows that set their own texts again do so now, the others are done after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        TranslateStaticTexts(window, language, TranslationTable::BuiltIn());
    emit Switched(language);
    return true;
}

LanguageSwitcher& ApplicationLanguage()
{
    static QPointer<LanguageSwitcher> instance;
    if (!instance)
        instance = new LanguageSwitcher(QCoreApplication::instance());
    return *instance;
}
