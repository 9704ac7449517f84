#include "frmMain.h"

#include <QCloseEvent>

frmMain::frmMain(Seams s, QWidget* parent) : AutoSearchWindow(std::move(s), parent) {}

frmMain::~frmMain() = default;

void frmMain::Form_Load()
{
    AllowMonitor = true;
    CreatePortObject();
}

void frmMain::Form_Unload()
{
    if (oComm)
        oComm->CloseComm();
    ReleasePortObject();
}
