#include "RequestCycle.h"

#include "Module1.h"
#include "Prompt.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// A monitor label as the window's current language shows it; as written while no translation is installed.
QString InCurrentLanguage(const QString& label)
{
    return QCoreApplication::translate("Monitor", label.toUtf8().constData());
}

} // namespace

RequestCycle::RequestCycle(Seams s, QObject* parent) : QObject(parent), seams(std::move(s))
{
    settleTimer = seams.NewTimer();
    settleTimer->setInterval(300);
    lentSettleTimer = std::make_unique<LentTimer>(*settleTimer);
    connect(settleTimer.get(), &ITimer::Timer, this, &RequestCycle::OnTimer1Tick);
    pollTimer = seams.NewTimer();
}

RequestCycle::~RequestCycle() = default;

void RequestCycle::CreatePortObject()
{
    port = std::make_unique<cComm>(seams.GetTickCount);
    port->InitObject(pollTimer.get());
    connect(port.get(), &cComm::OnComm, this, &RequestCycle::oComm_OnComm);
    connect(port.get(), &cComm::BytesRead, this, &RequestCycle::BytesArrived);
}

void RequestCycle::ReleasePortObject() { port.reset(); }

void RequestCycle::SendCommand(const QString& text)
{
    const std::optional<QByteArray> body = GetByteArrForHexString(text, QStringLiteral(" "));
    if (!body)
        return; // the request builders check their fields; a text that does not convert sends nothing
    const QByteArray frame = WithCRC(*body);
    if (port && port->PortOpen()) {
        port->SendData(frame);
        emit FrameSent(frame);
        if (allowMonitor)
            emit MonitorLine(InCurrentLanguage(SentLabel) + QStringLiteral("\r\n") + GetHEXString(frame));
    } else if (seams.prompt) {
        seams.prompt->Show(PortClosedMessage, kAppTitle, PromptIcon::Information);
    }
}

void RequestCycle::oComm_OnComm()
{
    if (pendingCmd == -1)
        return; // the frame stays in the port object for the auto-search
    settleTimer->stop();
    settleTimer->start();
}

void RequestCycle::OnTimer1Tick()
{
    Timer1_Timer();
    lentSettleTimer->PassOnTick();
}

void RequestCycle::Timer1_Timer()
{
    settleTimer->stop();
    if (pendingCmd != -1)
        ParseReply();
}

void RequestCycle::ParseReply()
{
    if (pendingCmd == -1 || !port)
        return;
    replyBytes = port->GetData();
    if (replyBytes.size() < 2 ||
        !CheckCRC(replyBytes, static_cast<int16_t>(std::min<qsizetype>(replyBytes.size(), INT16_MAX)))) {
        emit FrameDropped(replyBytes);
        return;
    }
    emit ReplyAccepted(pendingCmd, replyBytes);
    if (allowMonitor)
        emit MonitorLine(InCurrentLanguage(ReceivedLabel) + QStringLiteral("\r\n") + GetHEXString(replyBytes));
}
