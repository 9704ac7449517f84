#include "RequestTurn.h"

#include "Module1.h"
#include "RequestEcho.h"

#include <algorithm>
#include <utility>

RequestTurn::RequestTurn(RequestLine& l, const Seams& seams)
    : line(l), handOver(seams.NewTimer()), silence(seams.NewTimer())
{
    handOver->setInterval(0);
    connect(handOver.get(), &ITimer::Timer, this, &RequestTurn::OnHandOver);
    connect(silence.get(), &ITimer::Timer, this, &RequestTurn::OnSilent);
    connect(&line, &RequestLine::BytesArrived, this, &RequestTurn::OnBytes);
    connect(&line, &RequestLine::ReplyOverdue, this, &RequestTurn::OnOverdue);
    connect(&line, &RequestLine::FrameSent, this, &RequestTurn::OnFrameSent);
    connect(&line, &RequestLine::ReplyAccepted, this, &RequestTurn::OnReplyAccepted);
    connect(&line, &RequestLine::FrameDropped, this, &RequestTurn::OnFrameDropped);
    connect(&line, &RequestLine::LateReplyDropped, this, &RequestTurn::OnLateReply);
    // A turn made while another sender's reply is awaited (a tool window opened
    // meanwhile) hears its end too, and so tells its owner when the line is free.
    if (line.ReplyAwaited())
        awaited = Awaited::Foreign;
}

RequestTurn::~RequestTurn() = default;

void RequestTurn::Take(const RequestPlan& plan, std::optional<EarlyEnd> early)
{
    if (!line.PortOpen()) {
        Report({RequestOutcome::PortClosed, 0, {}});
        return;
    }
    if (line.DeviceGone()) {
        Report({RequestOutcome::LineGone, 0, {}});
        return;
    }
    if (line.SearchRunning()) {
        Report({RequestOutcome::SearchRunning, 0, {}});
        return;
    }
    if (plan.request.isEmpty()) {
        // Nothing to send: no reply will come (the line would not even say so).
        Report({RequestOutcome::NoReply, 0, {}});
        return;
    }
    ourCode = plan.pendingCmd.value_or(0);
    ourFrame = WithCRC(plan.request);
    received.clear();
    sending = true;
    line.Send(ourCode, plan.request);
    sending = false;
    if (early && awaited == Awaited::Ours) {
        listenOutMs = early->listenOutMs;
        silence->setInterval(std::max(early->silentAfterMs, 1));
        silence->start();
    }
}

void RequestTurn::OnBytes(const QByteArray& bytes)
{
    if (awaited != Awaited::Ours || givenUp)
        return;
    received += bytes.left(std::max<qsizetype>(0, ourFrame.size() + 1 - received.size()));
    // A reply's byte in time (beyond an echo): the reply is awaited whole, as without an early end.
    if (ReplyBegun(ourFrame, received))
        silence->stop();
}

void RequestTurn::OnSilent()
{
    silence->stop();
    if (awaited == Awaited::Ours && !givenUp)
        givenUp = line.GiveUpReply(listenOutMs);
}

void RequestTurn::Abandon()
{
    // The request is out all the same: its reply keeps the line until it comes,
    // is dropped or the line's wait passes, but it is no longer reported.
    if (awaited == Awaited::Ours)
        awaited = Awaited::Foreign;
    silence->stop();
    finished.reset();
}

void RequestTurn::OnFrameSent()
{
    const Awaited before = awaited;
    awaited = sending ? Awaited::Ours : Awaited::Foreign;
    // Buttons wait for our reply, so only a sender that takes the line over
    // (an auto-search) can get here: our reply, if any, is not ours to take.
    if (before == Awaited::Ours && awaited == Awaited::Foreign) {
        silence->stop();
        givenUp = false;
        Report({RequestOutcome::Interrupted, 0, {}});
    }
}

void RequestTurn::OnReplyAccepted(int32_t code, const QByteArray& reply) { End({RequestOutcome::Accepted, code, reply}); }

void RequestTurn::OnFrameDropped(const QByteArray&) { End({RequestOutcome::Dropped, 0, {}}); }

void RequestTurn::OnLateReply(const QByteArray& bytes)
{
    // The echo alone of a request given up is no late reply.
    const bool late = awaited != Awaited::Ours || BytesBeyondEcho(ourFrame, bytes) > 0;
    End({RequestOutcome::NoReply, 0, late ? bytes : QByteArray(), late});
}

void RequestTurn::OnOverdue() { End({RequestOutcome::NoReply, 0, {}}); }

void RequestTurn::End(TurnResult result)
{
    const Awaited ended = awaited;
    awaited = Awaited::Nothing;
    silence->stop();
    givenUp = false;
    if (ended == Awaited::Ours) {
        Report(result);
    } else if (ended == Awaited::Foreign) {
        lineFreed = true;
        handOver->start();
    }
}

void RequestTurn::Report(TurnResult result)
{
    finished = std::move(result);
    handOver->start();
}

void RequestTurn::OnHandOver()
{
    handOver->stop();
    const std::optional<TurnResult> result = std::exchange(finished, std::nullopt);
    const bool freed = std::exchange(lineFreed, false);
    if (result)
        emit Finished(*result);
    if (freed)
        emit LineFree();
}
