#include "RequestTurn.h"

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
}

RequestTurn::~RequestTurn() = default;

void RequestTurn::Take(const RequestPlan& plan, std::optional<EarlyEnd> early)
{
    if (!line.PortOpen()) {
        Report({TurnOutcome::PortClosed, 0, {}});
        return;
    }
    if (line.DeviceGone()) {
        Report({TurnOutcome::DeviceGone, 0, {}});
        return;
    }
    if (line.SearchRunning()) {
        Report({TurnOutcome::SearchRunning, 0, {}});
        return;
    }
    sending = true;
    line.Send(plan.pendingCmd.value_or(0), plan.request);
    sending = false;
    if (early && awaited == Awaited::Ours) {
        listenOutMs = early->listenOutMs;
        silence->setInterval(std::max(early->silentAfterMs, 1));
        silence->start();
    }
}

void RequestTurn::OnBytes()
{
    // A byte in time: the reply is awaited whole, as without an early end.
    if (awaited == Awaited::Ours && !givenUp)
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
        Report({TurnOutcome::Interrupted, 0, {}});
    }
}

void RequestTurn::OnReplyAccepted(int32_t code, const QByteArray& reply) { End({TurnOutcome::Accepted, code, reply}); }

void RequestTurn::OnFrameDropped() { End({TurnOutcome::Dropped, 0, {}}); }

void RequestTurn::OnLateReply(const QByteArray& bytes) { End({TurnOutcome::NoReply, 0, bytes, true}); }

void RequestTurn::OnOverdue() { End({TurnOutcome::NoReply, 0, {}}); }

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
