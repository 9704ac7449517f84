/*
 * Swaps the program's own translation and Qt's when the language changes, then has the windows
 * reword themselves before telling listeners. The translators are members, loaded on first need
 * and kept for later switches. The current language changes only once its translation is loaded.
 */
#include "LanguageSwitcher.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QPointer>
#include <QWidget>

namespace {

QString TranslationResource(Language language)
{
    switch (language) {
    case Language::English: return kEnglishTranslation;
    case Language::TraditionalChinese: return kTraditionalTranslation;
    case Language::Chinese: break;
    }
    // An empty path means that no file is needed, as the source texts are Chinese;
    // LanguageAvailable relies on this.
    return QString();
}

} // namespace

bool LanguageAvailable(Language language)
{
    const QString resource = TranslationResource(language);
    return resource.isEmpty() || QFile::exists(resource);
}

LanguageSwitcher::LanguageSwitcher(QObject* parent) : QObject(parent) {}

LanguageSwitcher::~LanguageSwitcher()
{
    // Owned by the application object, this may go once the application is gone.
    if (QCoreApplication::instance()) {
        // Removing a translator that is not installed does nothing, so all four can be removed
        // without checking which are in use.
        QCoreApplication::removeTranslator(&english);
        QCoreApplication::removeTranslator(&traditional);
        QCoreApplication::removeTranslator(&qtChinese.translator);
        QCoreApplication::removeTranslator(&qtTraditional.translator);
    }
}

QTranslator* LanguageSwitcher::OwnTranslation(Language language)
{
    switch (language) {
    case Language::English: return &english;
    case Language::TraditionalChinese: return &traditional;
    case Language::Chinese: break;
    }
    return nullptr;
}

LanguageSwitcher::QtTexts* LanguageSwitcher::QtTranslation(Language language)
{
    switch (language) {
    case Language::Chinese: return &qtChinese;
    case Language::TraditionalChinese: return &qtTraditional;
    case Language::English: break;
    }
    // English needs none, because Qt's own texts are written in English.
    return nullptr;
}

void LanguageSwitcher::FollowWithQtTexts(Language language)
{
    QtTexts* wanted = QtTranslation(language);
    // Also covers English when nothing is installed: both pointers are null.
    if (wanted == qtTextsInstalled)
        return;
    if (qtTextsInstalled) {
        QCoreApplication::removeTranslator(&qtTextsInstalled->translator);
        qtTextsInstalled = nullptr;
    }
    if (!wanted)
        return;
    // Without Qt's translation (not installed) its dialogs stay in English; nothing else changes.
    bool loaded = !wanted->translator.isEmpty();
    // The file is tried once per language; after a failure, later switches do not search for it
    // again.
    if (!loaded && !wanted->tried) {
        wanted->tried = true;
        const QString name =
            language == Language::TraditionalChinese ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
        loaded = wanted->translator.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    // Set only after a successful install, so the pointer names what must be removed next time and
    // QtTextsInChinese reports what is in use.
    if (loaded && QCoreApplication::installTranslator(&wanted->translator))
        qtTextsInstalled = wanted;
}

bool LanguageSwitcher::Switch(Language language)
{
    if (language == current) {
        FollowWithQtTexts(language); // the first call, for the language the program starts in
        return true;
    }
    QTranslator* wanted = OwnTranslation(language);
    // Loading comes before the old translation is removed, so a failure leaves everything as it
    // was. A translator filled earlier is not loaded again.
    if (wanted && wanted->isEmpty() && !wanted->load(TranslationResource(language)))
        return false;
    if (QTranslator* old = OwnTranslation(current))
        QCoreApplication::removeTranslator(old);
    if (wanted)
        QCoreApplication::installTranslator(wanted);
    current = language;
    // Done before the events are delivered, so windows reword themselves with Qt's texts already
    // exchanged.
    FollowWithQtTexts(language);
    // Every window sets its texts again on the LanguageChange Qt posts it: done now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    emit Switched(language);
    return true;
}

LanguageSwitcher& ApplicationLanguage()
{
    // Becomes null when the application object deletes the switcher, so a later call under a new
    // application object makes another. Call it while one exists, since it becomes the owner.
    static QPointer<LanguageSwitcher> instance;
    if (!instance)
        instance = new LanguageSwitcher(QCoreApplication::instance());
    return *instance;
}
