#include "LanguageSwitcher.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QWidget>

LanguageSwitcher::LanguageSwitcher(QObject* parent) : QObject(parent) {}

LanguageSwitcher::~LanguageSwitcher()
{
    // Owned by the application object, this may go once the application is gone.
    if (QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(&english);
        QCoreApplication::removeTranslator(&qtChinese);
    }
}

void LanguageSwitcher::FollowWithQtTexts(Language language)
{
    const bool wanted = language == Language::Chinese;
    if (wanted && !qtChineseInstalled) {
        // Without Qt's translation (not installed) its dialogs stay in English; nothing else changes.
        bool loaded = !qtChinese.isEmpty();
        if (!qtChineseTried && !loaded)
            loaded = qtChinese.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        qtChineseTried = true;
        if (loaded)
            qtChineseInstalled = QCoreApplication::installTranslator(&qtChinese);
    } else if (!wanted && qtChineseInstalled) {
        QCoreApplication::removeTranslator(&qtChinese);
        qtChineseInstalled = false;
    }
}

bool LanguageSwitcher::Switch(Language language)
{
    if (language == current) {
        FollowWithQtTexts(language); // the first call, for the language the program starts in
        return true;
    }
    if (language == Language::English) {
        if (english.isEmpty() && !english.load(kEnglishTranslation))
            return false;
        QCoreApplication::installTranslator(&english);
    } else {
        QCoreApplication::removeTranslator(&english);
    }
    current = language;
    FollowWithQtTexts(language);
    // Every window sets its texts again on the LanguageChange Qt posts it: done now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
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
