#pragma once
// Installs or removes the English translation while the program runs. Qt then
// sends every window a LanguageChange event, on which each one sets its texts
// again (tr() in changeEvent, or OnLanguageChange). The switch needs no restart
// and is done when Switch returns.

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
    // False when the English translation cannot be loaded; the language then stays.
    // Qt's own texts (its dialogs' buttons and labels) follow: Qt's Chinese
    // translation is installed with Chinese, where the system has it.
    bool Switch(Language language);
    // Whether Qt's own texts are in Chinese now.
    bool QtTextsInChinese() const { return qtChineseInstalled; }

signals:
    void Switched(Language language);

private:
    void FollowWithQtTexts(Language language);

    QTranslator english;
    QTranslator qtChinese; // Qt's own texts: qtbase_zh_CN.qm from Qt's translations folder
    bool qtChineseInstalled = false;
    bool qtChineseTried = false;
    Language current = Language::Chinese;
};

// The program's one switcher, made on first use and owned by the application object.
LanguageSwitcher& ApplicationLanguage();

// The built-in English translation, as a resource of this library.
inline const QString kEnglishTranslation = QStringLiteral(":/i18n/zrv7716_en.qm");
