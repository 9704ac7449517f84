#pragma once
// One request of a tool window at a time through the main window's request
// cycle, and only while the line is free: a request that another sender (a
// button of the main window, another tool) has sent and whose reply is still
// awaited keeps the line until its reply is taken or dropped, or the line's wait
// has passed. The line keeps that wait, one for every sender, so a silent module
// ends a turn as "no reply" exactly when the line is free for the next request;
// a button pressed while our reply is awaited waits for it on the line's side.
//
// A turn may end early: when no byte has come back within the time a reply
// needs to begin, the line gives the reply up and listens out a while longer
// (nothing else is sent meanwhile); the turn ends as no reply, marked late
// when a reply came in the listen-out (it is dropped). Any byte in time means the whole
// reply is awaited as usual.
//
// On a line whose adapter echoes, what comes back begins with a copy of the
// request: the line takes that echo off before it hands a reply over (a copy
// alone is no reply, and the reply is awaited on), so the turn takes what it is
// handed; its early end counts only bytes beyond the echo.
//
// Outcomes are reported from the event loop (a zero timer), never from inside
// the cycle's own signal: the cycle logs a reply after announcing it, so a next
// request sent at once would be logged before the reply it follows.

#include "RequestCatalogue.h"
#include "RequestLine.h"
#include "RequestOutcome.h"
#include "Seams.h"

#include <QByteArray>
#include <QObject>
#include <memory>
#include <optional>

// When a turn may end early: no byte within silentAfterMs of sending, then the
// line is held listenOutMs more for a late reply.
struct EarlyEnd
{
    int silentAfterMs = 0;
    int listenOutMs = 0;
};

struct TurnResult
{
    RequestOutcome outcome = RequestOutcome::NoReply;
    int32_t code = 0;  // the code the reply was taken under
    QByteArray reply;  // the accepted reply; with late, the late one that was dropped
    bool late = false; // NoReply ending early: a reply came after it was given up
};

class RequestTurn : public QObject
{
    Q_OBJECT
public:
    RequestTurn(RequestLine& line, const Seams& seams);
    ~RequestTurn() override;

    // A reply is awaited, ours or another sender's.
    bool Busy() const { return line.ReplyAwaited(); }
    // Sends the plan's request under its code. Call only while not Busy(); the
    // outcome comes by Finished, at once when nothing could be sent.
    void Take(const RequestPlan& plan, std::optional<EarlyEnd> early = std::nullopt);
    // Stops waiting for our reply; a reply that still comes is not reported, but
    // the line stays busy until it has come (or the line's wait has passed).
    void Abandon();

signals:
    void Finished(const TurnResult& result);
    // The reply another sender awaited has come or will not come.
    void LineFree();

private:
    enum class Awaited { Nothing, Ours, Foreign };

    void OnFrameSent();
    void OnReplyAccepted(int32_t code, const QByteArray& reply);
    void OnFrameDropped(const QByteArray& bytes);
    void OnLateReply(const QByteArray& bytes);
    void OnOverdue();
    void OnBytes(const QByteArray& bytes);
    void OnSilent();
    void End(TurnResult result);
    void Report(TurnResult result);
    void OnHandOver();

    RequestLine& line;
    std::unique_ptr<ITimer> handOver;
    std::unique_ptr<ITimer> silence; // the early end's wait for a first byte
    int listenOutMs = 0;
    int32_t ourCode = 0;
    QByteArray ourFrame;                // our request as it went out, CRC included
    QByteArray received;                // bytes read since, as far as they tell an echo from a reply
    bool givenUp = false;               // our reply was given up (the line decides at its next poll)
    std::optional<TurnResult> finished; // waiting for the hand-over
    bool lineFreed = false;             // likewise
    Awaited awaited = Awaited::Nothing;
    bool sending = false; // inside our own Send: the frame sent is ours
};
