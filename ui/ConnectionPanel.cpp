// frmMain's connection panel: load and unload, open and close of the port, and
// the two list positions kept between runs.

#include "frmMain.h"

#include "PComm.h"
#include "Prompt.h"
#include "SettingsStore.h"
#include "StoredPositions.h"

#include <QComboBox>
#include <QPushButton>

namespace {
const QString kPortPrefix = QStringLiteral("COM");
}

void frmMain::Form_Load()
{
    AllowMonitor = true;
    CreateAutoDetect();
    CreatePortObject(); // hands timerPCComm to oComm as its poll timer
    StopBit->setCurrentIndex(0);
    Parity->setCurrentIndex(0);
    SetButtonState();

    QList<int32_t> ports;
    const int32_t count = oComm->GetComPortList(ports);
    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    if (count > 0) {
        PComm::Backend& serial = PComm::CurrentBackend();
        for (int32_t i = 0; i < count; ++i) {
            ComboPort->addItem(kPortPrefix + QString::number(ports[i]));
            ComboPort->setItemData(i, serial.DeviceName(ports[i]), Qt::ToolTipRole);
        }
        ComboPort->setCurrentIndex(PortPositionFromStore(store->value(kComPortKey), ComboPort->count()));
    } else {
        seams.prompt->Show(NoPortMessage, NoPortTitle, PromptIcon::Information);
    }
    Combt->setCurrentIndex(BaudPositionFromStore(store->value(kBaudrateKey), Combt->count()));
}

void frmMain::Form_Unload()
{
    if (oComm)
        oComm->CloseComm();
    ReleaseAutoDetect();
    ReleasePortObject();
}

void frmMain::cmdOpenPort_Click()
{
    if (!oComm || ComboPort->currentText().isEmpty())
        return;
    const int32_t port = ComboPort->currentText().mid(kPortPrefix.size()).toInt();
    const int32_t baudrate = Combt->currentText().toInt();
    oComm->OpenComm(port, baudrate, StopBit->currentIndex(), Parity->currentIndex());
    SetButtonState();

    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    store->setValue(kComPortKey, QString::number(ComboPort->currentIndex()));
    store->setValue(kBaudrateKey, QString::number(Combt->currentIndex()));
    Command1->setEnabled(false);
}

void frmMain::cmdClosePort_Click()
{
    if (oComm)
        oComm->CloseComm();
    SetButtonState();
    Command1->setEnabled(true);
}

void frmMain::SetButtonState()
{
    const bool open = oComm && oComm->PortOpen();
    ComboPort->setEnabled(!open);
    cmdOpenPort->setEnabled(!open);
    cmdClosePort->setEnabled(open);
}
