#include "LeanMemory.h"
#include "MessageBoxPrompt.h"
#include "Startup.h"
#include "TranslatingPrompt.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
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
