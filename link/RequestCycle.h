#pragma once
// The request cycle: a request (its bytes; SendCommand takes them as hex text)
// becomes a frame with its CRC and goes out through oComm; the reply is taken
// 300 ms after the port object reports it, accepted by length and CRC and
// handed on, by signals, under the code in PendingCmd. No widget: the window's
// parameter frames decode what is accepted and its monitor log shows the
// MonitorLine texts; a command line can listen alike.
//
// Around that cycle, one rule for every sender: at most one request on the line
// awaits its reply. A request awaits from its frame going out until a reply is
// taken (accepted or dropped) or its wait (ReplyWaitMs) has passed. The buttons
// keep their way among themselves (a newer request replaces the older one in
// PendingCmd); a tool window sends with SendToolRequest only while nothing is
// awaited, and a button pressed while a tool's request awaits its reply is held
// (the newest press replaces an older held one) and goes out the moment that
// reply is in or its wait is over.
//
// A tool that knows when a reply must have begun (a sweep of stations) may give
// up early on a request of which no byte has come back. Bytes are seen only when
// the port object polls, so the give-up and its end are decided at its polls: at
// the first poll that reads nothing, the line is held for a listen-out (buttons
// still wait), and a reply that comes in it is listened out to its end and
// dropped, never decoded, so it cannot pass for the answer to the next request.
// On a line that echoes, the bytes of an exact copy of the request are its echo,
// not a reply's start: only bytes beyond it keep a reply from being given up.
//
// Behind an adapter that echoes, the bytes taken for a request begin with an
// exact copy of it. The cycle takes that echo off before the length and CRC
// test (RequestEcho.h): what follows is the reply; a copy alone is the echo and
// the reply is still awaited, except a single write's one copy on a line not
// known to echo, which is its reply, as on any line. The echo is neither
// accepted nor dropped, nor logged as received. Whether the line echoes is
// learnt from the frames taken, for the port's opening it was learnt on.

#include "LentTimer.h"
#include "Seams.h"
#include "cComm.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class RequestCycle : public QObject
{
    Q_OBJECT
public:
    explicit RequestCycle(Seams seams, QObject* parent = nullptr);
    ~RequestCycle() override;

    // Makes oComm, hands it timerPCComm as its poll timer and connects its events; releases it.
    void CreatePortObject();
    void ReleasePortObject();

    // Frames and sends the request text, or tells the operator that the port is
    // closed: the text's bytes go the way of SendRequest. A text that does not
    // convert sends nothing.
    void SendCommand(const QString& text);
    // A button's request, the frame without its CRC: framed and sent, or held
    // while a tool's reply is awaited. Empty sends nothing.
    void SendRequest(const QByteArray& requestWithoutCrc);
    void oComm_OnComm();
    void Timer1_Timer();
    void ParseReply();

    // The port object; null before CreatePortObject and after ReleasePortObject.
    cComm* oComm() const { return port.get(); }
    // The settle timer, 300 ms unless a scan has changed its interval.
    ITimer* Timer1() const { return settleTimer.get(); }
    ITimer* timerPCComm() const { return pollTimer.get(); }
    // Timer1 as lent to the auto-detect engine: the engine drives Timer1 through
    // it and hears each tick after Timer1_Timer has stopped the timer.
    ITimer* LentTimer1() const { return lentSettleTimer.get(); }

    // The code of the request whose reply is awaited; -1 while an auto-search runs.
    int32_t PendingCmd() const { return pendingCmd; }
    // A button's code; held with its request while a tool's reply is awaited.
    void SetPendingCmd(int32_t code);

    // A tool window's request: the code into PendingCmd and the request (without
    // CRC) out, as a button does, marked as a tool's so that buttons wait for its reply.
    void SendToolRequest(int32_t code, const QByteArray& requestWithoutCrc);
    // A reply is awaited, whoever sent the request.
    bool ReplyAwaited() const { return replyWait->isActive(); }
    // A tool's request awaits its reply: buttons are held until it is in.
    bool ToolReplyAwaited() const
    {
        return state == RequestState::AwaitingTool || state == RequestState::GivingUpTool ||
               state == RequestState::ListeningOut;
    }
    // Gives the reply of the tool's request up when no byte has come back since it
    // went out (beyond an echo of it), decided at the port object's next poll (bytes read then are the
    // reply, awaited whole as usual). Given up, the line stays held (ReplyAwaited)
    // until a poll at least listenOutMs later has read nothing (then ReplyOverdue),
    // or until a reply that came meanwhile is taken: LateReplyDropped, not decoded.
    // False, changing nothing, when no tool's reply is awaited or bytes have come.
    bool GiveUpToolReply(int listenOutMs);
    // The tool's reply has been given up: the line listens out.
    bool ListeningOut() const { return state == RequestState::ListeningOut; }
    // A button's request waits for a tool's reply.
    bool ButtonHeld() const { return held && held->request; }
    // An auto-search holds the line (its owner says so from its start to its end).
    bool SearchRunning() const { return searchRunning; }
    void SetSearchRunning(bool running) { searchRunning = running; }
    // How long a request of requestBytes waits for its reply: the port's polls and
    // frame gap, the settle delay (Timer1's interval) and the time on the wire.
    int ReplyWaitMs(qsizetype requestBytes) const;
    // The reply last taken from the port object, an echo before it taken off.
    const QByteArray& ReplyBytes() const { return replyBytes; }
    // Whether the line's adapter hands every request back before the reply, as
    // the frames taken since the port was opened have shown (none: not known yet).
    std::optional<bool> LineEchoes() const { return lineEchoes; }
    // Whether sent and accepted frames are echoed as MonitorLine texts.
    bool AllowMonitor() const { return allowMonitor; }
    void SetAllowMonitor(bool allow) { allowMonitor = allow; }

    // The monitor labels as written; the window hands in its own words for them
    // (SetMonitorLabels: "Sent: " and "Received: " in English). The message goes
    // through the Prompt, which words it.
    static inline const QString SentLabel = QStringLiteral("发送: ");
    static inline const QString ReceivedLabel = QStringLiteral("接收: ");
    static inline const QString PortClosedMessage = QStringLiteral("串口未打开!");
    void SetMonitorLabels(const QString& sent, const QString& received)
    {
        sentLabel = sent;
        receivedLabel = received;
    }

signals:
    // A frame written by oComm->SendData, whether or not AllowMonitor is set.
    void FrameSent(const QByteArray& frame);
    // A reply that passed the length and CRC test, under the code in PendingCmd: the decode step.
    void ReplyAccepted(int32_t code, const QByteArray& reply);
    // Bytes taken from the port object but refused: too short or a wrong CRC.
    void FrameDropped(const QByteArray& bytes);
    // Each piece of bytes the port object read, with its read tick (the line monitor's timing).
    void BytesArrived(const QByteArray& bytes, uint32_t tick);
    // A monitor log entry ("发送: " or "接收: ", CR LF, the frame as hex text), only while AllowMonitor.
    void MonitorLine(const QString& text);
    // The awaited request got no reply within its wait; the line is free again.
    void ReplyOverdue();
    // The reply to a request given up came in its listen-out and was dropped; the line is free again.
    void LateReplyDropped(const QByteArray& bytes);
    // The open port's device has gone away (oComm's LineLost).
    void LineLost();
    // What is known of the line's echo has changed (learnt, or forgotten as the port opened again).
    void LineEchoesChanged(std::optional<bool> echoes);

private:
    // Where the request on the line is. A reply is awaited (ReplyAwaited) while
    // the wait runs, in every state but Idle; the state stays while the wait's
    // end is announced, so that a button pressed meanwhile is still held.
    enum class RequestState {
        Idle,
        AwaitingButton, // a button's request (any but a tool's) awaits its reply
        AwaitingTool,   // a tool's request awaits its reply: buttons are held
        GivingUpTool,   // the tool's reply is given up at the port object's next poll
        ListeningOut,   // given up: a reply still coming is listened out and dropped
    };
    // A button pressed while a tool's reply is awaited: its code (none: PendingCmd
    // keeps the tool's) and its request, the newest press replacing an older one.
    struct HeldRequest
    {
        std::optional<int32_t> code;
        std::optional<QByteArray> request; // without CRC
    };

    QString sentLabel = SentLabel, receivedLabel = ReceivedLabel;
    void OnTimer1Tick();
    // Frames and writes the request; false when nothing went out.
    bool Transmit(const QByteArray& requestWithoutCrc);
    // The awaited reply is in or will not come: a held button's request goes out.
    void EndWait();
    // A tool's reply that was being given up ends otherwise: no longer given up.
    void StopGivingUp();
    void OnReplyWaitOver();
    // After each poll of the port object: a give-up decided, a listen-out ended.
    void OnPolled();
    void OnBytesRead(const QByteArray& bytes);
    // Bytes beyond an echo of the request have come since it went out.
    bool ReplyBegun() const;
    // The port was opened again since the echo was learnt: what it showed is forgotten.
    void FollowPortOpening();
    // Bytes have been taken from the port object: returns the request whose echo
    // may lead them (none when none or several went out since bytes were last taken).
    std::optional<QByteArray> TakeGathering();
    void NoteLineEchoes(std::optional<bool> shown);

    const Seams seams;
    // Declared before the port object, which polls on timerPCComm until it is gone.
    std::unique_ptr<ITimer> settleTimer;
    std::unique_ptr<LentTimer> lentSettleTimer;
    std::unique_ptr<ITimer> pollTimer;
    std::unique_ptr<cComm> port;
    std::unique_ptr<ITimer> replyWait;
    // A code, not a state: -1 leaves what comes to the auto-search, from its start
    // until a button or a tool sets another code (whatever request awaits meanwhile).
    int32_t pendingCmd = 0;
    RequestState state = RequestState::Idle;
    std::optional<HeldRequest> held;
    // The owner's word that a search holds the line, for the tools: apart from the
    // state, as the owner says it around the search whatever request awaits.
    bool searchRunning = false;
    int listenOutMs = 0;
    uint32_t listenOutFrom = 0;
    QByteArray sentFrame;     // the last frame that went out
    QByteArray readSinceSend; // the bytes read since, as far as they tell an echo from a reply
    QMetaObject::Connection polled;
    // The frames that went out since bytes were last taken from the port object:
    // the echo of the one frame leads the next bytes taken; after several, none is told.
    int framesSinceTake = 0;
    std::optional<QByteArray> echoAwaited;
    std::optional<bool> lineEchoes;
    PortOpening echoesLearntOn;
    QByteArray replyBytes;
    bool allowMonitor = false;
};
