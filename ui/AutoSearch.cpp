/*
 * Runs one port and rate scan at a time on the request cycle's port object and timer, and turns
 * the engine's events into signals for the window. A click locks the controls, makes a fresh
 * engine and starts it. The engine then calls back for each attempt and each answer, and its final
 * event releases it and unlocks the controls. Handlers run inside the engine's own calls, so the
 * engine must not be destroyed in them.
 */
#include "AutoSearch.h"

#include "Module1.h"
#include "RequestCycle.h"

#include <QPushButton>
#include <QWidget>

namespace {

QString attemptText(int32_t port, int32_t rate)
{
    // Port 3 at 9600 gives "COM-3, 波特率 = 9600".
    return QStringLiteral("COM-") + QString::number(port) + QStringLiteral(", 波特率 = ") + QString::number(rate);
}

} // namespace

AutoSearch::AutoSearch(RequestCycle& cycle, std::function<void()> doEvents, QWidget* client, QObject* parent)
    : QObject(parent), cycle(cycle), doEvents(std::move(doEvents))
{
    Command1 = new QPushButton(QStringLiteral("自动查找"), client);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("请先关闭串口"));
    Command1->setFocusPolicy(Qt::NoFocus); // hidden: no keyboard path may reach it
    connect(Command1, &QPushButton::clicked, this, &AutoSearch::Command1_Click);
}

AutoSearch::~AutoSearch() = default;

void AutoSearch::CreateAutoDetect()
{
    ReleaseAutoDetect();
    engine = std::make_unique<cAutoComm>(doEvents);
    const cAutoComm* e = engine.get();
    // Direct, because RecvData hands over references: isContinue has to be set before the emit
    // returns to the engine.
    connect(e, &cAutoComm::StartDetect, this, &AutoSearch::oAC_StartDetect, Qt::DirectConnection);
    connect(e, &cAutoComm::EndDetect, this, &AutoSearch::oAC_EndDetect, Qt::DirectConnection);
    connect(e, &cAutoComm::RecvData, this, &AutoSearch::oAC_RecvData, Qt::DirectConnection);
    connect(e, &cAutoComm::AllOK, this, &AutoSearch::oAC_AllOK, Qt::DirectConnection);
}

void AutoSearch::ReleaseAutoDetect()
{
    if (!engine)
        return;
    // The pointer is emptied first, so oAC() is null from here on although the object lives until
    // its deferred deletion.
    cAutoComm* e = engine.release();
    e->disconnect(this);
    // The timer and the port object outlive the engine, so their connections to it are cut by
    // hand; otherwise a late tick or reply could still reach it before it is deleted.
    cycle.LentTimer1()->disconnect(e);
    if (cComm* oComm = cycle.oComm())
        oComm->disconnect(e);
    // This part as parent deletes it should the event loop not run again.
    e->setParent(this);
    e->deleteLater();
}

void AutoSearch::Command1_Click()
{
    if (!cycle.oComm())
        return; // the port object exists from the load on
    emit Starting();

    const QByteArray probe = WithCRC(GetByteArrForHexString(ProbeText, QStringLiteral(" ")).value_or(QByteArray()));

    Command1->setEnabled(false);
    // Flag and lock are set before the start, so a handler called during it already finds the
    // search running and the controls locked.
    searchRunning = true;
    emit LockForSearch(true);
    cycle.SetPendingCmd(-1);
    CreateAutoDetect();
    // The lent timer passes each tick on after the cycle's own handler has stopped
    // the timer, so the engine's setting is the last one on every tick.
    engine->InitComm(cycle.oComm(), cycle.LentTimer1(), probe);
    engine->StartAutoDetect();
}

void AutoSearch::oAC_StartDetect(int32_t CurCommPort, int32_t CurBaudrate)
{
    emit MonitorLine(QStringLiteral("开始检测: ") + attemptText(CurCommPort, CurBaudrate));
}

void AutoSearch::oAC_EndDetect(int32_t CurCommPort, int32_t CurBaudrate, bool isOK)
{
    emit MonitorLine(QStringLiteral("完成检测: ") + attemptText(CurCommPort, CurBaudrate) + QStringLiteral(", ") +
                     (isOK ? QStringLiteral("通讯正常") : QStringLiteral("通讯超时")));
}

void AutoSearch::oAC_RecvData(QByteArray& outData, bool& isContinue)
{
    emit MonitorLine(QStringLiteral("收到: \r\n    ") + cAutoComm::GetHEXString(outData));
    isContinue = false;
    // Read here while the engine still exists; after AllOK there is none to ask for the port and
    // rate.
    emit Found(engine->ComPort(), engine->Baudrate());
}

void AutoSearch::oAC_AllOK()
{
    emit MonitorLine(DoneLine);
    ReleaseAutoDetect();
    Command1->setEnabled(true);
    searchRunning = false;
    emit LockForSearch(false);
}
