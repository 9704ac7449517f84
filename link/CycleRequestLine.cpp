/*
 * Lets a tool window send its requests through a borrowed RequestCycle, whose signals it relays as
 * its own. The cycle is held by reference, so it has to outlive every call made here.
 */
#include "CycleRequestLine.h"

CycleRequestLine::CycleRequestLine(RequestCycle& c, QObject* parent) : RequestLine(parent), cycle(c)
{
    connect(&cycle, &RequestCycle::FrameSent, this, &RequestLine::FrameSent);
    connect(&cycle, &RequestCycle::ReplyAccepted, this, &RequestLine::ReplyAccepted);
    connect(&cycle, &RequestCycle::FrameDropped, this, &RequestLine::FrameDropped);
    connect(&cycle, &RequestCycle::ReplyOverdue, this, &RequestLine::ReplyOverdue);
    connect(&cycle, &RequestCycle::BytesArrived, this, &RequestLine::BytesArrived);
    connect(&cycle, &RequestCycle::LateReplyDropped, this, &RequestLine::LateReplyDropped);
    connect(&cycle, &RequestCycle::LineEchoesChanged, this, &CycleRequestLine::ShowLineEchoes);
    // The connection above brings only later changes, so what the cycle already knows is fetched
    // once.
    ShowLineEchoes(cycle.LineEchoes());
}

// An empty value means not known, which differs from false: it clears the earlier finding.
void CycleRequestLine::ShowLineEchoes(std::optional<bool> echoes)
{
    if (echoes)
        NoteLineEchoes(*echoes);
    else
        ForgetLineEchoes();
}

// oComm() can be null; DeviceGone relies on this test running first before it dereferences the
// pointer itself.
bool CycleRequestLine::PortOpen() const { return cycle.oComm() && cycle.oComm()->PortOpen(); }

// The search's own state: PendingCmd stays -1 after a search until a button sets its code.
bool CycleRequestLine::SearchRunning() const { return cycle.SearchRunning(); }

bool CycleRequestLine::DeviceGone() const { return PortOpen() && cycle.oComm()->LineGone(); }

bool CycleRequestLine::ReplyAwaited() const { return cycle.ReplyAwaited(); }

void CycleRequestLine::Send(int32_t code, const QByteArray& requestWithoutCrc)
{
    cycle.SendToolRequest(code, requestWithoutCrc);
}

bool CycleRequestLine::GiveUpReply(int listenOutMs) { return cycle.GiveUpToolReply(listenOutMs); }
