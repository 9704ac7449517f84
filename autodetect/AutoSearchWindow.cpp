#include "AutoSearchWindow.h"

#include <QComboBox>
#include <QPushButton>

class cAutoComm {};

AutoSearchWindow::AutoSearchWindow(Seams s, QWidget* parent) : ParameterWindow(std::move(s), parent)
{
    ComboPort = new QComboBox(this);
    ComboPort->setObjectName(QStringLiteral("ComboPort"));
    Combt = new QComboBox(this);
    Combt->setObjectName(QStringLiteral("Combt"));
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
}

AutoSearchWindow::~AutoSearchWindow() = default;

// Filled by the auto-search.
void AutoSearchWindow::CreateAutoDetect() {}
void AutoSearchWindow::ReleaseAutoDetect() {}
void AutoSearchWindow::Command1_Click() {}
void AutoSearchWindow::oAC_StartDetect(int32_t, int32_t) {}
void AutoSearchWindow::oAC_EndDetect(int32_t, int32_t, bool) {}
void AutoSearchWindow::oAC_RecvData(QByteArray&, bool&) {}
void AutoSearchWindow::oAC_AllOK() {}
bool AutoSearchWindow::SearchRunning() const { return false; }
void AutoSearchWindow::LockForSearch(bool) {}
