#include "MessageBoxPrompt.h"
#include "WindowPlacement.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MessageBoxPrompt prompt;
    frmMain window(Seams::Real(&prompt));
    window.Form_Load();
    CentreOnScreen(&window);
    window.show();
    return QApplication::exec();
}
