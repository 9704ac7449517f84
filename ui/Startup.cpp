/*
 * Takes the program from its command line to its first window. EarlyAnswerTo finds the requests
 * that end the program at once, StartLanguage settles the language, and Main shows the splash with
 * a factory for the main window. The first two read --lang through the same LanguageFromArguments,
 * so they agree on what counts as an error.
 */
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
    // Set before the splash exists, because its timer follows this flag once the splash is
    // activated.
    SplashRun = true;
    // Main returns soon after show(), long before the splash may call this, so the pointer is
    // captured by value; a reference to the parameter would dangle.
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

std::optional<EarlyAnswer> EarlyAnswerTo(const QStringList& arguments)
{
    // Starts at 1 because entry 0 is the program's own name. The loop ends before --lang is
    // judged, so a --help beside a bad language still prints the help with exit code 0.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--help" || a == u"-h")
            return EarlyAnswer{
                QStringLiteral("Usage: zrv7716 [--lang en|zh|zh_TW]\n"
                               "The set-up window of the ZRV7716 temperature transmitter.\n\n"
                               "Options:\n"
                               "  --lang en|zh|zh_TW\n"
                               "                 the window's language: English, Chinese or Traditional\n"
                               "                 Chinese (else the one chosen last, or the system's)\n"
                               "  -h, --help     print this help and exit\n"
                               "  -v, --version  print the version and exit\n\n"
                               "ZRV7716_PORTS=COM1=/dev/ttyUSB0,... maps the window's COM numbers to devices.\n"
                               "The command line zrv7716-cli does the same work without a window.\n"),
                0};
        if (a == u"--version" || a == u"-v")
            return EarlyAnswer{QStringLiteral("zrv7716 %1\n").arg(QStringLiteral(ZRV7716_VERSION)), 0};
        // In "--lang -h" the -h is thus passed over here and left to LanguageFromArguments.
        if (a == u"--lang")
            ++i; // its value is no option
    }
    const LanguageArgument asked = LanguageFromArguments(arguments);
    if (!asked.error.isEmpty())
        return EarlyAnswer{QStringLiteral("zrv7716: %1\n").arg(asked.error), 2};
    return std::nullopt;
}

QString StartLanguage(const QStringList& arguments)
{
    const LanguageArgument asked = LanguageFromArguments(arguments);
    if (!asked.error.isEmpty())
        return asked.error;
    // The settings store is opened only when the command line names no language.
    const Language language = asked.language ? *asked.language : StoredLanguage(*OpenSettingsStore());
    if (!ApplicationLanguage().Switch(language))
        qWarning("zrv7716: the %s translation could not be loaded; the window stays in Chinese",
                 language == Language::English ? "English" : "Traditional Chinese");
    return QString();
}
