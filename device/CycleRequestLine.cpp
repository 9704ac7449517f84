/*
 * Presents a RequestCycle through the RequestLine interface, passing the cycle's signals on as its
 * own. The cycle is held by reference and must outlive this object.
 */
#include "CycleRequestLine.h"

CycleRequestLine::CycleRequestLine(RequestCycle& c, QObject* parent) : RequestLine(parent), cycle(c)
{
    connect(&cycle, &RequestCycle::FrameSent, this, &RequestLine::FrameSent);
    connect(&cycle, &RequestCycle::ReplyAccepted, this, &RequestLine::ReplyAccepted);
    connect(&cycle, &RequestCycle::FrameDropped, this, &RequestLine::FrameDropped);
}

// A cycle without an oComm counts as a closed port.
bool CycleRequestLine::PortOpen() const { return cycle.oComm() && cycle.oComm()->PortOpen(); }

bool CycleRequestLine::SearchRunning() const { return cycle.PendingCmd() == -1; }

void CycleRequestLine::Send(int32_t code, const QString& request)
{
    // As a request button does: the code first, then the request.
    cycle.SetPendingCmd(code);
    cycle.SendCommand(request);
}
