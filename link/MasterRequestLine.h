#pragma once
// The command line's RTU master as a request line, so that the core's jobs
// (calibration, check, set-up transfer) run on it exactly as they run on the
// window's request cycle.
//
// Send announces the frame at once (the sender hears it as its own, inside its
// own call), and the transaction with its retries starts at the next turn of the
// event loop and runs on it, never blocking it: timers and other lines go on
// while it waits for the reply. Its outcome comes as the cycle's does: a reply accepted under the
// request's code (an exception reply too: it passes length and CRC, and the job
// reads it as a refusal), a frame dropped, or no reply. The master has taken a
// leading echo off before a sender sees the reply, so to its senders this line
// never echoes. A line that hangs up is gone from then on, with the system's
// words kept (LastReply), and nothing more is sent.

#include "RequestLine.h"
#include "RtuMaster.h"

#include <QEventLoop>
#include <optional>

class MasterRequestLine final : public RequestLine
{
    Q_OBJECT
public:
    explicit MasterRequestLine(RtuMaster& master, QObject* parent = nullptr);

    bool PortOpen() const override { return master.IsOpen(); }
    bool SearchRunning() const override { return false; }
    bool DeviceGone() const override { return gone; }
    bool ReplyAwaited() const override { return awaiting.has_value() || running; }
    void Send(int32_t code, const QByteArray& requestWithoutCrc) override;

    // The last transaction as the master ended it: outcome, tries, the system's words.
    const RtuReply& LastReply() const { return last; }
    // How many transactions this line has run.
    int Transactions() const { return transactions; }

private:
    struct Awaiting
    {
        int32_t code = 0;
        QByteArray request; // without CRC; empty: nothing is sent
    };
    void Transact();
    void Answered(int32_t code, const RtuReply& reply);

    RtuMaster& master;
    std::optional<Awaiting> awaiting;
    RtuReply last;
    bool gone = false;
    bool running = false; // a transaction is on the line
    int transactions = 0;
};

// Runs the event loop until one of the signals it was told to end on is
// emitted: a job's end, say. Signals from before Run are not missed: Run
// returns at once when one came.
class JobLoop
{
public:
    template <typename Sender, typename Signal>
    void EndOn(const Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, &loop, [this] {
            ended = true;
            loop.quit();
        });
    }
    void Run()
    {
        if (!ended)
            loop.exec();
    }
    bool Ended() const { return ended; }

private:
    QEventLoop loop;
    bool ended = false;
};
