#include "Startup.h"

#include "AppIcon.h"
#include "LanguageSwitcher.h"
#include "ModOpenFile.h"
#include "SettingsStore.h"
#include "WindowPlacement.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QApplication>

bool SplashRun = false;

void Main(Prompt* prompt)
{
    QApplication::setWindowIcon(AppIcon());
    SplashRun = true;
    auto makeMainWindow = [prompt] {
        auto* window = new frmMain(Seams::Real(prompt));
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
    auto* splash = new frmSplash(Seams::Real(prompt), makeMainWindow, ShellOpen);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->Form_Load();
    CentreOnScreen(splash);
    splash->show();
}

QString StartLanguage(const QStringList& arguments)
{
    const LanguageArgument asked = LanguageFromArguments(arguments);
    if (!asked.error.isEmpty())
        return asked.error;
    const Language language = asked.language ? *asked.language : StoredLanguage(*OpenSettingsStore());
    if (!ApplicationLanguage().Switch(language))
        qWarning("zrv7716: the English translation could not be loaded; the window stays in Chinese");
    return QString();
}
