#include "RequestCycle.h"

#include "LineCounters.h"
#include "Module1.h"
#include "Prompt.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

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
    replyWait = seams.NewTimer();
    connect(replyWait.get(), &ITimer::Timer, this, &RequestCycle::OnReplyWaitOver);
}

RequestCycle::~RequestCycle() = default;

void RequestCycle::CreatePortObject()
{
    port = std::make_unique<cComm>(seams.GetTickCount);
    port->InitObject(pollTimer.get());
    connect(port.get(), &cComm::OnComm, this, &RequestCycle::oComm_OnComm);
    connect(port.get(), &cComm::LineLost, this, &RequestCycle::LineLost);
}

void RequestCycle::ReleasePortObject() { port.reset(); }

void RequestCycle::SetPendingCmd(int32_t code)
{
    if (code == -1) {
        // A search takes the line over: nothing held goes out on it.
        heldCode.reset();
        heldText.reset();
        toolAwaiting = false;
        if (replyWait->isActive()) {
            replyWait->stop();
            emit ReplyOverdue();
        }
    } else if (toolAwaiting) {
        heldCode = code; // the tool's reply is still decoded under the tool's code
        return;
    }
    pendingCmd = code;
}

void RequestCycle::SendCommand(const QString& text)
{
    if (toolAwaiting) {
        heldText = text;
        return;
    }
    Transmit(text);
}

void RequestCycle::SendToolRequest(int32_t code, const QString& text)
{
    pendingCmd = code;
    if (Transmit(text))
        toolAwaiting = true;
}

int RequestCycle::ReplyWaitMs(qsizetype requestBytes) const
{
    const bool open = port && port->PortOpen();
    const CycleDelays delays{cComm::PollIntervalMs, open ? port->FrameGapMs() : CycleDelays{}.frameGapMs,
                             settleTimer->interval()};
    return LineCounters::ReplyWaitMs(open ? port->LineRate() : 0, requestBytes, delays);
}

bool RequestCycle::Transmit(const QString& text)
{
    const std::optional<QByteArray> body = GetByteArrForHexString(text, QStringLiteral(" "));
    if (!body)
        return false; // the request builders check their fields; a text that does not convert sends nothing
    const QByteArray frame = WithCRC(*body);
    if (port && port->PortOpen()) {
        port->SendData(frame);
        replyWait->setInterval(ReplyWaitMs(frame.size()));
        replyWait->start();
        toolAwaiting = false;
        emit FrameSent(frame);
        if (allowMonitor)
            emit MonitorLine(InCurrentLanguage(SentLabel) + QStringLiteral("\r\n") + GetHEXString(frame));
        return true;
    }
    if (seams.prompt)
        seams.prompt->Show(PortClosedMessage, kAppTitle, PromptIcon::Information);
    return false;
}

void RequestCycle::OnReplyWaitOver()
{
    replyWait->stop();
    emit ReplyOverdue();
    EndWait();
}

void RequestCycle::EndWait()
{
    replyWait->stop();
    toolAwaiting = false;
    if (heldCode)
        pendingCmd = *std::exchange(heldCode, std::nullopt);
    if (const std::optional<QString> text = std::exchange(heldText, std::nullopt))
        Transmit(*text);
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
        EndWait();
        return;
    }
    emit ReplyAccepted(pendingCmd, replyBytes);
    if (allowMonitor)
        emit MonitorLine(InCurrentLanguage(ReceivedLabel) + QStringLiteral("\r\n") + GetHEXString(replyBytes));
    EndWait();
}
