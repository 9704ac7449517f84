#include "MessageBoxPrompt.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MessageBoxPrompt prompt;
    frmMain window(Seams::Real(&prompt));
    window.Form_Load();
    window.show();
    const int rc = QApplication::exec();
    window.Form_Unload();
    return rc;
}
