/*
 * Plans a button's request, holds it while the line is busy and checks the reply before passing it
 * on. Issue sends through Send or parks the plan in waiting, which OnLineFree picks up; the turn's
 * outcome arrives in OnFinished and leaves as Answered or Failed. underWay marks a request from
 * Issue until its outcome or Abandon.
 */
#include "ToolRequests.h"

#include "FieldEncoding.h"
#include "ReplyDecoder.h"
#include "RtuFrame.h"

ToolRequests::ToolRequests(const ToolSources& s) : sources(s), turn(*s.line, s.seams)
{
    connect(&turn, &RequestTurn::Finished, this, &ToolRequests::OnFinished);
    connect(&turn, &RequestTurn::LineFree, this, &ToolRequests::OnLineFree);
}

ToolRequests::~ToolRequests() = default;

void ToolRequests::Issue(RequestButton button, FieldTexts texts)
{
    // Overwrites whatever the caller put in these two fields.
    texts.Slaveaddr = sources.stationText();
    texts.temp_High = sources.hundredths();
    const RequestPlan plan = PlanRequest(button, texts);
    if (plan.message || plan.request.isEmpty()) {
        // Emitted before Issue returns, so the caller must be ready for Failed during the call.
        emit Failed(plan.message && plan.message->field == Field::Slaveaddr ? Problem::BadStation : Problem::BadValue);
        return;
    }
    // Set before the busy test, since OnLineFree sends a parked plan only while this is true.
    underWay = true;
    if (turn.Busy()) {
        waiting = plan;
        return;
    }
    Send(plan);
}

void ToolRequests::Abandon()
{
    turn.Abandon();
    waiting.reset();
    underWay = false;
}

void ToolRequests::Send(const RequestPlan& plan)
{
    sentRequest = plan.request;
    turn.Take(plan);
}

void ToolRequests::OnLineFree()
{
    if (!waiting || !underWay)
        return;
    const RequestPlan plan = *waiting;
    // Emptied before sending, so a later LineFree cannot send the same plan twice.
    waiting.reset();
    Send(plan);
}

std::optional<Reading> ToolRequests::Read(int32_t code, const QByteArray& reply, Field field) const
{
    // Gives the first update for the field that holds a Reading; an update of another type is
    // passed over, and none gives nullopt.
    for (const FieldUpdate& u : DecodeReplyFields(code, reply, sources.hundredths()))
        if (u.field == field && std::holds_alternative<Reading>(u.value))
            return std::get<Reading>(u.value);
    return std::nullopt;
}

void ToolRequests::OnFinished(const TurnResult& result)
{
    if (!underWay)
        return;
    // Cleared before any signal, so a receiver can issue the next request from its handler.
    underWay = false;
    switch (result.outcome) {
    // A turn through the window's cycle hands an exception reply on as accepted;

    // the reply's own check tells it apart.

    case RequestOutcome::Exception:

    case RequestOutcome::Accepted: break;
    case RequestOutcome::Dropped: emit Failed(Problem::BadReply); return;
    case RequestOutcome::NoReply: emit Failed(Problem::NoReply); return;
    case RequestOutcome::Interrupted: emit Failed(Problem::Interrupted); return;
    case RequestOutcome::PortClosed: emit Failed(Problem::PortClosed); return;
    case RequestOutcome::LineGone: emit Failed(Problem::DeviceGone); return;
    case RequestOutcome::SearchRunning: emit Failed(Problem::SearchRunning); return;
    }
    // The cycle took the reply on its length and CRC; only the answer to our own request is ours.
    if (!CheckReply(sentRequest, result.reply).ok()) {
        emit Failed(Problem::BadReply);
        return;
    }
    emit Answered(result.code, result.reply);
}
