#include "RequestCycle.h"

#include "LineCounters.h"
#include "Module1.h"
#include "Prompt.h"
#include "RequestEcho.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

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
    connect(port.get(), &cComm::BytesRead, this, [this](const QByteArray& bytes, uint32_t) { OnBytesRead(bytes); });
    connect(port.get(), &cComm::BytesRead, this, &RequestCycle::BytesArrived);
    // Connected after the port object's own poll, so it runs once the poll has read.
    disconnect(polled);
    polled = connect(pollTimer.get(), &ITimer::Timer, this, &RequestCycle::OnPolled);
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
        giveUp = GiveUp::No;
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

bool RequestCycle::GiveUpToolReply(int ms)
{
    if (!toolAwaiting || !replyWait->isActive() || ReplyBegun() || giveUp != GiveUp::No)
        return false;
    giveUp = GiveUp::AtNextPoll;
    listenOutMs = ms;
    pollTimer->Rouse(); // the give-up is taken at the next poll, which a dozing timer would skip
    return true;
}

bool RequestCycle::ReplyBegun() const { return BytesBeyondEcho(sentFrame, readSinceSend) > 0; }

void RequestCycle::OnBytesRead(const QByteArray& bytes)
{
    // Kept as far as they tell an echo of the request from a reply's first byte.
    const bool begun = ReplyBegun();
    readSinceSend += bytes.left(std::max<qsizetype>(0, sentFrame.size() + 1 - readSinceSend.size()));
    // A late reply's first bytes hold the line a full wait more, so that it is
    // taken before anything else goes out (once: endless bytes do not hold it for ever).
    if (!begun && ReplyBegun() && giveUp == GiveUp::ListeningOut) {
        replyWait->setInterval(ReplyWaitMs(0));
        replyWait->start();
    }
}

void RequestCycle::OnPolled()
{
    const uint32_t now = seams.GetTickCount();
    switch (giveUp) {
    case GiveUp::No:
        // Nothing is being gathered or listened out: the poll sleeps until the port stirs.
        if (port && port->PollIdle())
            pollTimer->Doze();
        return;
    case GiveUp::AtNextPoll:
        if (ReplyBegun()) {
            giveUp = GiveUp::No; // the reply has begun: it is awaited whole
            return;
        }
        giveUp = GiveUp::ListeningOut;
        listenOutFrom = now;
        return;
    case GiveUp::ListeningOut:
        // A late reply that has begun keeps the line until it is taken (or the wait runs out).
        if (ReplyBegun() || now - listenOutFrom < static_cast<uint32_t>(listenOutMs))
            return;
        giveUp = GiveUp::No;
        replyWait->stop();
        if (port && !readSinceSend.isEmpty()) {
            // The echo of the request given up waits in the port object: dropped with
            // it, so that it is never taken for the reply to the next request.
            settleTimer->stop();
            port->GetData();
        }
        emit ReplyOverdue();
        EndWait();
        return;
    }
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
        sentFrame = frame;
        readSinceSend.clear();
        giveUp = GiveUp::No;
        emit FrameSent(frame);
        if (allowMonitor)
            emit MonitorLine(sentLabel + QStringLiteral("\r\n") + GetHEXString(frame));
        return true;
    }
    if (seams.prompt)
        seams.prompt->Show(PortClosedMessage, kAppTitle, PromptIcon::Information);
    return false;
}

void RequestCycle::OnReplyWaitOver()
{
    replyWait->stop();
    giveUp = GiveUp::No;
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
    if (std::exchange(giveUp, GiveUp::No) == GiveUp::ListeningOut) {
        // The reply of a request given up: not the answer to anything awaited now.
        emit LateReplyDropped(replyBytes);
        EndWait();
        return;
    }
    if (replyBytes.size() < 2 ||
        !CheckCRC(replyBytes, static_cast<int16_t>(std::min<qsizetype>(replyBytes.size(), INT16_MAX)))) {
        emit FrameDropped(replyBytes);
        EndWait();
        return;
    }
    emit ReplyAccepted(pendingCmd, replyBytes);
    if (allowMonitor)
        emit MonitorLine(receivedLabel + QStringLiteral("\r\n") + GetHEXString(replyBytes));
    EndWait();
}
