#pragma once
// Installs or removes the program's translations (English, Traditional Chinese)
// while the program runs. Qt then sends every window a LanguageChange event, on
// which each one sets its texts again (tr() in changeEvent, or OnLanguageChange).
// The switch needs no restart and is done when Switch returns.

#include "Language.h"

#include <QObject>
#include <QTranslator>

class LanguageSwitcher final : public QObject
{
    Q_OBJECT
public:
    explicit LanguageSwitcher(QObject* parent = nullptr);
    ~LanguageSwitcher() override;

    Language Current() const { return current; }
    // False when the language's translation cannot be loaded; the language then stays.
    // Qt's own texts (its dialogs' buttons and labels) follow: Qt's Simplified or
    // Traditional Chinese translation is installed with either Chinese, where the
    // system has it.
    bool Switch(Language language);
    // Whether Qt's own texts are in (Simplified or Traditional) Chinese now.
    bool QtTextsInChinese() const { return qtTextsInstalled != nullptr; }

signals:
    void Switched(Language language);

private:
    struct QtTexts
    {
        QTranslator translator;
        bool tried = false;
    };
    QTranslator* OwnTranslation(Language language);
    QtTexts* QtTranslation(Language language);
    void FollowWithQtTexts(Language language);

    QTranslator english;
    QTranslator traditional;
    QtTexts qtChinese;     // qtbase_zh_CN.qm from Qt's translations folder
    QtTexts qtTraditional; // qtbase_zh_TW.qm
    QtTexts* qtTextsInstalled = nullptr;
    Language current = Language::Chinese;
};

// The program's one switcher, made on first use and owned by the application object.
LanguageSwitcher& ApplicationLanguage();

// The built-in translations, as resources of this library.
inline const QString kEnglishTranslation = QStringLiteral(":/i18n/zrv7716_en.qm");
// Missing from a build made without OpenCC (ui/CMakeLists.txt).
inline const QString kTraditionalTranslation = QStringLiteral(":/i18n/zrv7716_zh_TW.qm");

// Whether the program carries the translation a language needs (Chinese needs none).
bool LanguageAvailable(Language language);
