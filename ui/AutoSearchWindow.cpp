/*
 * Adds a port and rate scan to the parameter window, using the window's own port object and timer.
 * A click empties the result fields, locks the controls and starts a new engine, which reports
 * back through direct calls. An answer moves the two connection lists to the port and rate it came
 * from, while the closing event drops the engine and unlocks the controls. The lock must be in
 * place before the engine starts, and the engine must outlive the handler it is calling.
 */
#include "AutoSearchWindow.h"

#include "Module1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString attemptText(int32_t port, int32_t rate)
{
    return QStringLiteral("COM-") + QString::number(port) + QStringLiteral(", 波特率 = ") + QString::number(rate);
}

} // namespace

AutoSearchWindow::AutoSearchWindow(Seams s, QWidget* parent) : ParameterWindow(std::move(s), parent)
{
    ComboPort = new QComboBox(this);
    ComboPort->setObjectName(QStringLiteral("ComboPort"));
    Combt = new QComboBox(this);
    Combt->setObjectName(QStringLiteral("Combt"));
    // Each entry has to stay a plain number: oAC_RecvData parses these texts to find the rate that
    // answered.
    Combt->addItems({QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"), QStringLiteral("2400"),
                     QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                     QStringLiteral("43000"), QStringLiteral("56000"), QStringLiteral("57600"),
                     QStringLiteral("115200")});
    Command1 = new QPushButton(QStringLiteral("自动查找"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("请先关闭串口"));
    Command1->setFocusPolicy(Qt::NoFocus); // hidden: no keyboard path may reach it
    connect(Command1, &QPushButton::clicked, this, &AutoSearchWindow::Command1_Click);
}

AutoSearchWindow::~AutoSearchWindow() = default;

void AutoSearchWindow::CreateAutoDetect()
{
    // An engine left from before is detached first, so two never listen to the same timer and port
    // object.
    ReleaseAutoDetect();
    oAC = std::make_unique<cAutoComm>(seams.DoEvents);
    const cAutoComm* engine = oAC.get();
    // Direct connections keep the handlers inside the engine's call; RecvData relies on this to
    // give isContinue back by reference.
    connect(engine, &cAutoComm::StartDetect, this, &AutoSearchWindow::oAC_StartDetect, Qt::DirectConnection);
    connect(engine, &cAutoComm::EndDetect, this, &AutoSearchWindow::oAC_EndDetect, Qt::DirectConnection);
    connect(engine, &cAutoComm::RecvData, this, &AutoSearchWindow::oAC_RecvData, Qt::DirectConnection);
    connect(engine, &cAutoComm::AllOK, this, &AutoSearchWindow::oAC_AllOK, Qt::DirectConnection);
}

void AutoSearchWindow::ReleaseAutoDetect()
{
    if (!oAC)
        return;
    // Ownership leaves oAC before anything else, so the member is null at once while the object
    // itself waits for deleteLater(). oAC_AllOK depends on this, as it gets here from a signal the
    // engine is still emitting.
    cAutoComm* engine = oAC.release();
    engine->disconnect(this);
    // Either may not exist yet, or any more, so each is checked before its signals to the engine
    // are cut.
    if (Timer1)
        Timer1->disconnect(engine);
    if (oComm)
        oComm->disconnect(engine);
    // The window as parent deletes it should the event loop not run again.
    engine->setParent(this);
    engine->deleteLater();
}

void AutoSearchWindow::Command1_Click()
{
    if (!oComm)
        return; // the port object exists from the load on
    // Results of an earlier search or read are cleared, so what stands here afterwards is not left
    // over from before.
    CH1->setText(QStringLiteral(" "));
    bt->setCurrentIndex(0);
    just1->setText(QStringLiteral(" "));
    fhGPRSaddr->setText(QStringLiteral(" "));

    const QByteArray probe = WithCRC(GetByteArrForHexString(ProbeText, QStringLiteral(" ")).value_or(QByteArray()));

    Command1->setEnabled(false);
    searchRunning = true;
    LockForSearch(true);
    PendingCmd = -1;
    CreateAutoDetect();
    // The engine only borrows both pointers; the window keeps ownership of the port object and the
    // timer.
    oAC->InitComm(oComm.get(), Timer1.get(), probe);
    oAC->StartAutoDetect();
}

void AutoSearchWindow::oAC_StartDetect(int32_t CurCommPort, int32_t CurBaudrate)
{
    AddMonitorLine(QStringLiteral("开始检测: ") + attemptText(CurCommPort, CurBaudrate));
}

void AutoSearchWindow::oAC_EndDetect(int32_t CurCommPort, int32_t CurBaudrate, bool isOK)
{
    AddMonitorLine(QStringLiteral("完成检测: ") + attemptText(CurCommPort, CurBaudrate) + QStringLiteral(", ") +
                   (isOK ? QStringLiteral("通讯正常") : QStringLiteral("通讯超时")));
}

void AutoSearchWindow::oAC_RecvData(QByteArray& outData, bool& isContinue)
{
    AddMonitorLine(QStringLiteral("收到: \r\n    ") + oAC->GetHEXString(outData));
    isContinue = false;

    // The port list holds only the ports that opened at load, so the entry is found by its number.
    const int portEntry = ComboPort->findText(QStringLiteral("COM") + QString::number(oAC->ComPort()));
    // Port 3 is looked up as "COM3", without the hyphen the log lines use. If the list has no such
    // entry the selection stays as it was.
    if (portEntry >= 0)
        ComboPort->setCurrentIndex(portEntry);
    for (int i = 0; i < Combt->count(); ++i) {
        bool ok = false;
        // Compared as numbers: 9600 matches the entry at index 5. The ok flag keeps a text that
        // does not parse, and so yields 0, from counting as a match.
        if (Combt->itemText(i).trimmed().toLongLong(&ok) == oAC->Baudrate() && ok) {
            Combt->setCurrentIndex(i);
            break;
        }
    }
}

void AutoSearchWindow::oAC_AllOK()
{
    AddMonitorLine(DoneLine);
    // From here oAC is null, so anything needed from the engine has to be read earlier.
    ReleaseAutoDetect();
    Command1->setEnabled(true);
    searchRunning = false;
    LockForSearch(false);
}

bool AutoSearchWindow::SearchRunning() const { return searchRunning; }

void AutoSearchWindow::LockForSearch(bool locked)
{
    for (QPushButton* b : RequestButtons())
        if (b != Command1)
            b->setEnabled(!locked);
    ComboPort->setEnabled(!locked);
    Combt->setEnabled(!locked);
}
