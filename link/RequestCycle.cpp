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
    echoesLearntOn = PortOpening{}; // a new port object counts its openings from none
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
        // A search takes the line over: nothing held goes out on it, and what
        // it reads is its own, never the echo of a request sent before.
        held.reset();
        state = RequestState::Idle;
        framesSinceTake = 0;
        echoAwaited.reset();
        if (replyWait->isActive()) {
            replyWait->stop();
            emit ReplyOverdue();
        }
    } else if (ToolReplyAwaited()) {
        // The tool's reply is still decoded under the tool's code.
        held = HeldRequest{code, held ? held->request : std::nullopt};
        return;
    }
    pendingCmd = code;
}

void RequestCycle::SendCommand(const QString& text)
{
    // The one place a request text becomes bytes; one that does not convert is no request.
    SendRequest(GetByteArrForHexString(text, QStringLiteral(" ")).value_or(QByteArray()));
}

void RequestCycle::SendRequest(const QByteArray& requestWithoutCrc)
{
    if (ToolReplyAwaited()) {
        held = HeldRequest{held ? held->code : std::nullopt, requestWithoutCrc};
        return;
    }
    Transmit(requestWithoutCrc);
}

void RequestCycle::SendToolRequest(int32_t code, const QByteArray& requestWithoutCrc)
{
    pendingCmd = code;
    if (Transmit(requestWithoutCrc))
        state = RequestState::AwaitingTool;
}

bool RequestCycle::GiveUpToolReply(int ms)
{
    if (state != RequestState::AwaitingTool || !replyWait->isActive() || ReplyBegun())
        return false;
    state = RequestState::GivingUpTool;
    listenOutMs = ms;
    pollTimer->Rouse(); // the give-up is taken at the next poll, which a dozing timer would skip
    return true;
}

void RequestCycle::StopGivingUp()
{
    if (state == RequestState::GivingUpTool || state == RequestState::ListeningOut)
        state = RequestState::AwaitingTool;
}

bool RequestCycle::ReplyBegun() const { return BytesBeyondEcho(sentFrame, readSinceSend) > 0; }

void RequestCycle::OnBytesRead(const QByteArray& bytes)
{
    // Kept as far as they tell an echo of the request from a reply's first byte.
    const bool begun = ReplyBegun();
    readSinceSend += bytes.left(std::max<qsizetype>(0, sentFrame.size() + 1 - readSinceSend.size()));
    // A late reply's first bytes hold the line a full wait more, so that it is
    // taken before anything else goes out (once: endless bytes do not hold it for ever).
    if (!begun && ReplyBegun() && state == RequestState::ListeningOut) {
        replyWait->setInterval(ReplyWaitMs(0));
        replyWait->start();
    }
}

void RequestCycle::OnPolled()
{
    const uint32_t now = seams.GetTickCount();
    switch (state) {
    case RequestState::Idle:
    case RequestState::AwaitingButton:
    case RequestState::AwaitingTool:
        // Nothing is being gathered or listened out: the poll sleeps until the port stirs.
        if (port && port->PollIdle())
            pollTimer->Doze();
        return;
    case RequestState::GivingUpTool:
        if (ReplyBegun()) {
            state = RequestState::AwaitingTool; // the reply has begun: it is awaited whole
            return;
        }
        state = RequestState::ListeningOut;
        listenOutFrom = now;
        return;
    case RequestState::ListeningOut:
        // A late reply that has begun keeps the line until it is taken (or the wait runs out).
        if (ReplyBegun() || now - listenOutFrom < static_cast<uint32_t>(listenOutMs))
            return;
        StopGivingUp();
        replyWait->stop();
        if (port && !readSinceSend.isEmpty()) {
            // The echo of the request given up waits in the port object: dropped with
            // it, so that it is never taken for the reply to the next request.
            settleTimer->stop();
            port->GetData();
            TakeGathering();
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

bool RequestCycle::Transmit(const QByteArray& requestWithoutCrc)
{
    if (requestWithoutCrc.isEmpty())
        return false; // the request builders check their fields; no request sends nothing
    const QByteArray frame = WithCRC(requestWithoutCrc);
    if (port && port->PortOpen()) {
        FollowPortOpening();
        port->SendData(frame);
        replyWait->setInterval(ReplyWaitMs(frame.size()));
        replyWait->start();
        state = RequestState::AwaitingButton;
        sentFrame = frame;
        readSinceSend.clear();
        echoAwaited = framesSinceTake++ == 0 ? std::optional(frame) : std::nullopt;
        emit FrameSent(frame);
        if (allowMonitor)
            emit MonitorLine(sentLabel + QStringLiteral("\r\n") + GetHEXString(frame));
        return true;
    }
    if (seams.prompt)
        seams.prompt->Show(PortClosedMessage, kAppTitle, PromptIcon::Information);
    return false;
}

void RequestCycle::FollowPortOpening()
{
    if (!echoesLearntOn.IsNew(port.get()))
        return;
    // Another adapter may be behind the port now, and nothing sent before leads what comes.
    framesSinceTake = 0;
    echoAwaited.reset();
    if (lineEchoes) {
        lineEchoes.reset();
        emit LineEchoesChanged(lineEchoes);
    }
}

std::optional<QByteArray> RequestCycle::TakeGathering()
{
    framesSinceTake = 0;
    return std::exchange(echoAwaited, std::nullopt);
}

void RequestCycle::NoteLineEchoes(std::optional<bool> shown)
{
    if (!shown || lineEchoes == shown)
        return;
    lineEchoes = shown;
    emit LineEchoesChanged(lineEchoes);
}

void RequestCycle::OnReplyWaitOver()
{
    replyWait->stop();
    StopGivingUp();
    // Nothing came back at all: the request leads no bytes that come later.
    if (readSinceSend.isEmpty())
        TakeGathering();
    emit ReplyOverdue();
    EndWait();
}

void RequestCycle::EndWait()
{
    replyWait->stop();
    state = RequestState::Idle;
    const std::optional<HeldRequest> button = std::exchange(held, std::nullopt);
    if (!button)
        return;
    if (button->code)
        pendingCmd = *button->code;
    if (button->request)
        Transmit(*button->request);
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
    const QByteArray gathered = port->GetData();
    FollowPortOpening();
    const std::optional<QByteArray> request = TakeGathering();
    if (state == RequestState::ListeningOut) {
        // The reply of a request given up: not the answer to anything awaited now.
        StopGivingUp();
        replyBytes = gathered;
        emit LateReplyDropped(replyBytes);
        EndWait();
        return;
    }
    const EchoedFrame split = request ? SplitEcho(*request, gathered, lineEchoes) : EchoedFrame{gathered, false};
    if (!split.reply) {
        // The request's echo alone: its reply, if any, is still to come.
        NoteLineEchoes(true);
        return;
    }
    StopGivingUp();
    replyBytes = *split.reply;
    const bool passed = replyBytes.size() >= 2 &&
                        CheckCRC(replyBytes, static_cast<int16_t>(std::min<qsizetype>(replyBytes.size(), INT16_MAX)));
    if (request)
        NoteLineEchoes(EchoShown(*request, split, passed));
    if (!passed) {
        emit FrameDropped(replyBytes);
        EndWait();
        return;
    }
    emit ReplyAccepted(pendingCmd, replyBytes);
    if (allowMonitor)
        emit MonitorLine(receivedLabel + QStringLiteral("\r\n") + GetHEXString(replyBytes));
    EndWait();
}
