#pragma once
// What the line did since the port was opened: frames sent, replies accepted
// (exception replies among them, counted once more on their own), frames dropped
// (bad CRC, too short), and requests that got no accepted reply: within their wait,
// or before the next request went out. A request waits for its reply as long as
// the request cycle takes to report one (its polls, frame gap and settle delay)
// plus the reply's time on the wire, and at least twice the report delay.

#include "TimeSeams.h"

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

// The request cycle's own delays between a reply's last byte and its report.
struct CycleDelays
{
    int pollMs = 50;      // the port object's poll interval
    int frameGapMs = 100; // the silence that ends a frame
    int settleMs = 300;   // Timer1's settle delay
};

struct LineCounts
{
    int sent = 0, accepted = 0, dropped = 0, exceptions = 0, noReply = 0;
    bool operator==(const LineCounts&) const = default;
};

class LineCounters : public QObject
{
    Q_OBJECT
public:
    explicit LineCounters(std::unique_ptr<ITimer> replyTimer, QObject* parent = nullptr);
    ~LineCounters() override;

    // How long a request of requestBytes at baudrate waits for its reply.
    static int ReplyWaitMs(int32_t baudrate, qsizetype requestBytes, CycleDelays delays = {});
    // Where the wait of each request comes from (the request cycle's); by default
    // ReplyWaitMs at the rate the port opened with and the default delays.
    void SetReplyWait(std::function<int(qsizetype requestBytes)> wait);

    const LineCounts& Counts() const { return counts; }
    bool AwaitingReply() const;

    // The port opened at baudrate: counting starts again.
    void Opened(int32_t baudrate);
    // The port closed: a request still waiting is no longer expected to get a reply.
    void Closed();
    void Reset();

    void FrameSent(const QByteArray& frame);
    void ReplyAccepted(int32_t code, const QByteArray& reply);
    void FrameDropped(const QByteArray& bytes);

signals:
    void CountsChanged(const LineCounts& counts);
    // A request got no reply within its wait.
    void NoReply();
    // A reply was accepted after a NoReply: the line answers again.
    void Answered();

private:
    void ReplyOverdue();
    void Changed();

    std::unique_ptr<ITimer> replyTimer;
    std::function<int(qsizetype)> replyWait;
    LineCounts counts;
    int32_t baudrate = 9600;
    bool silent = false; // the last request got no reply
};
