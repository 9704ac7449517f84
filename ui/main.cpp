#include "LeanMemory.h"
#include "MessageBoxPrompt.h"
#include "Startup.h"
#include "TranslatingPrompt.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    // Help, version and a bad option are answered before the window system is
    // touched, so they work without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<EarlyAnswer> answer = EarlyAnswerTo(arguments)) {
        std::fputs(qPrintable(answer->text), answer->exitCode == 0 ? stdout : stderr);
        return answer->exitCode;
    }
    LimitMallocArenas();
    QApplication app(argc, argv);
    LimitWorkerThreads();
    const QString languageError = StartLanguage(QApplication::arguments());
    if (!languageError.isEmpty()) {
        std::fprintf(stderr, "zrv7716: %s\n", qPrintable(languageError));
        return 2;
    }
    MessageBoxPrompt boxes;
    TranslatingPrompt prompt(&boxes);
    Main(&prompt);
    return QApplication::exec();
}
