#include "MessageBoxPrompt.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MessageBoxPrompt prompt;
    Main(&prompt);
    return QApplication::exec();
}
