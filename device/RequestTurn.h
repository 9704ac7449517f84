#pragma once
// One request of a tool window at a time through the main window's request
// cycle, and only while the line is free: a request that another sender (a
// button of the main window) has sent and whose reply is still awaited keeps the
// line until its reply is taken or dropped, or the reply limit has passed.
//
// The cycle itself has no reply time-out; a tool that waits for a reply needs
// one, so a silent module ends a turn as "no reply" after the limit.
//
// Outcomes are reported from the event loop (a zero timer), never from inside
// the cycle's own signal: the cycle logs a reply after announcing it, so a next
// request sent at once would be logged before the reply it follows.

#include "RequestCatalogue.h"
#include "RequestLine.h"
#include "Seams.h"

#include <QByteArray>
#include <QObject>
#include <memory>
#include <optional>

enum class TurnOutcome {
    Accepted,      // a reply passed length and CRC
    Dropped,       // the bytes that came back failed the CRC
    NoReply,       // nothing within the limit
    Interrupted,   // another request was sent while ours awaited its reply
    PortClosed,    // nothing was sent
    SearchRunning, // the auto-search holds the line; nothing was sent
};

struct TurnResult
{
    TurnOutcome outcome = TurnOutcome::NoReply;
    int32_t code = 0; // the code the reply was taken under
    QByteArray reply;
};

class RequestTurn : public QObject
{
    Q_OBJECT
public:
    // A reply is taken 400 to 500 ms after its last byte; the limit leaves room for slow lines.
    static constexpr int kReplyLimitMs = 1500;

    RequestTurn(RequestLine& line, const Seams& seams, int replyLimitMs = kReplyLimitMs);
    ~RequestTurn() override;

    // A reply is awaited, ours or another sender's.
    bool Busy() const { return awaited != Awaited::Nothing; }
    // Sends the plan's request under its code. Call only while not Busy(); the
    // outcome comes by Finished, at once when nothing could be sent.
    void Take(const RequestPlan& plan);
    // Stops waiting for our reply; a reply that still comes is not reported, but
    // the line stays busy until it has come (or the limit has passed).
    void Abandon();

signals:
    void Finished(const TurnResult& result);
    // The reply another sender awaited has come or will not come.
    void LineFree();

private:
    enum class Awaited { Nothing, Ours, Foreign };

    void OnFrameSent();
    void OnReplyAccepted(int32_t code, const QByteArray& reply);
    void OnFrameDropped();
    void OnLimit();
    void End(TurnResult result);
    void Report(TurnResult result);
    void OnHandOver();

    RequestLine& line;
    std::unique_ptr<ITimer> limit;
    std::unique_ptr<ITimer> handOver;
    std::optional<TurnResult> finished; // waiting for the hand-over
    bool lineFreed = false;             // likewise
    Awaited awaited = Awaited::Nothing;
    bool sending = false; // inside our own Send: the frame sent is ours
};
