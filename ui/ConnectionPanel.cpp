#include "ConnectionPanel.h"

#include "NamedChild.h"
#include "PComm.h"
#include "Prompt.h"
#include "RequestCycle.h"
#include "ScanPlan.h"
#include "SettingsStore.h"
#include "StoredPositions.h"

#include <QComboBox>
#include <QPushButton>

namespace {

const QString kPortPrefix = QStringLiteral("COM");
const QString kNoPortMessage = QT_TRANSLATE_NOOP("Messages", "未发现串口!");
const QString kNoPortTitle = QT_TRANSLATE_NOOP("Messages", "警告");

} // namespace

ConnectionPanel::ConnectionPanel(RequestCycle& cycle, Prompt* prompt, QWidget* client, QObject* parent)
    : QObject(parent), cycle(cycle), prompt(prompt)
{
    ComboPort = makeChild<QComboBox>(client, "ComboPort");
    Combt = makeChild<QComboBox>(client, "Combt");
    // The twelve rates from 300 to 115200, one list with the scans that try them.
    for (int rate : ScanPlan::WindowRates())
        Combt->addItem(QString::number(rate));
    StopBit = makeChild<QComboBox>(client, "StopBit");
    Parity = makeChild<QComboBox>(client, "Parity");
    cmdOpenPort = makeChild<QPushButton>(client, "cmdOpenPort");
    cmdClosePort = makeChild<QPushButton>(client, "cmdClosePort");
    connect(cmdOpenPort, &QPushButton::clicked, this, &ConnectionPanel::cmdOpenPort_Click);
    connect(cmdClosePort, &QPushButton::clicked, this, &ConnectionPanel::cmdClosePort_Click);
}

ConnectionPanel::~ConnectionPanel() = default;

void ConnectionPanel::Load()
{
    StopBit->setCurrentIndex(0);
    Parity->setCurrentIndex(0);
    SetButtonState();

    cComm* oComm = cycle.oComm();
    QList<int32_t> ports;
    const int32_t count = oComm ? oComm->GetComPortList(ports) : 0;
    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    if (count > 0) {
        PComm::Backend& serial = PComm::CurrentBackend();
        for (int32_t i = 0; i < count; ++i) {
            ComboPort->addItem(kPortPrefix + QString::number(ports[i]));
            ComboPort->setItemData(i, serial.DeviceName(ports[i]), Qt::ToolTipRole);
        }
        ComboPort->setCurrentIndex(PortPositionFromStore(store->value(kComPortKey), ComboPort->count()));
    } else if (prompt) {
        prompt->Show(kNoPortMessage, kNoPortTitle, PromptIcon::Information);
    }
    Combt->setCurrentIndex(BaudPositionFromStore(store->value(kBaudrateKey), Combt->count()));
}

void ConnectionPanel::cmdOpenPort_Click()
{
    cComm* oComm = cycle.oComm();
    if (!oComm || ComboPort->currentText().isEmpty())
        return;
    const int32_t port = ComboPort->currentText().mid(kPortPrefix.size()).toInt();
    const int32_t baudrate = Combt->currentText().toInt();
    oComm->OpenComm(port, baudrate, StopBit->currentIndex(), Parity->currentIndex());
    SetButtonState();

    const std::unique_ptr<QSettings> store = OpenSettingsStore();
    store->setValue(kComPortKey, QString::number(ComboPort->currentIndex()));
    store->setValue(kBaudrateKey, QString::number(Combt->currentIndex()));
    emit OpenClicked();
}

void ConnectionPanel::cmdClosePort_Click()
{
    if (cComm* oComm = cycle.oComm())
        oComm->CloseComm();
    SetButtonState();
    emit CloseClicked();
}

void ConnectionPanel::SetButtonState()
{
    const cComm* oComm = cycle.oComm();
    const bool open = oComm && oComm->PortOpen();
    ComboPort->setEnabled(!open);
    cmdOpenPort->setEnabled(!open);
    cmdClosePort->setEnabled(open);
}

void ConnectionPanel::SelectFound(int32_t port, int32_t rate)
{
    // The port list holds only the ports that opened at load, so the entry is found by its number.
    const int portEntry = ComboPort->findText(kPortPrefix + QString::number(port));
    if (portEntry >= 0)
        ComboPort->setCurrentIndex(portEntry);
    for (int i = 0; i < Combt->count(); ++i) {
        bool ok = false;
        if (Combt->itemText(i).trimmed().toLongLong(&ok) == rate && ok) {
            Combt->setCurrentIndex(i);
            break;
        }
    }
}

void ConnectionPanel::LockForSearch(bool locked)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ComboPort, Combt, StopBit, Parity, cmdOpenPort, cmdClosePort})
        w->setEnabled(!locked);
    if (!locked)
        SetButtonState();
}
