#pragma once
// Installs or removes the English translation while the program runs. Qt then
// sends every window a LanguageChange event, on which each one sets its texts
// again; the fixed texts of windows that do not are translated after them
// (StaticTexts). The switch needs no restart and is done when Switch returns.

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
    bool Switch(Language language);

signals:
    void Switched(Language language);

private:
    QTranslator english;
    Language current = Language::Chinese;
};

// The program's one switcher, made on first use and owned by the application object.
LanguageSwitcher& ApplicationLanguage();

// The built-in English translation, as a resource of this library.
inline const QString kEnglishTranslation = QStringLiteral(":/i18n/zrv7716_en.qm");
