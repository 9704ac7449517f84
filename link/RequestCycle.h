#pragma once
// The request cycle: a request text becomes a frame with its CRC and goes out
// through oComm; the reply is taken 300 ms after the port object reports it,
// accepted by length and CRC and handed on, by signals, under the code in
// PendingCmd. No widget: the window's parameter frames decode what is accepted
// and its monitor log shows the MonitorLine texts; a command line can listen alike.
//
// Around that cycle, one rule for every sender: at most one request on the line
// awaits its reply. A request awaits from its frame going out until a reply is
// taken (accepted or dropped) or its wait (ReplyWaitMs) has passed. The buttons
// keep their way among themselves (a newer request replaces the older one in
// PendingCmd); a tool window sends with SendToolRequest only while nothing is
// awaited, and a button pressed while a tool's request awaits its reply is held
// (the newest press replaces an older held one) and goes out the moment that
// reply is in or its wait is over.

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

    // Frames and sends the request text, or tells the operator that the port is closed.
    void SendCommand(const QString& text);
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

    // A tool window's request: the code into PendingCmd and the text out, as a
    // button does, marked as a tool's so that buttons wait for its reply.
    void SendToolRequest(int32_t code, const QString& text);
    // A reply is awaited, whoever sent the request.
    bool ReplyAwaited() const { return replyWait->isActive(); }
    // A tool's request awaits its reply: buttons are held until it is in.
    bool ToolReplyAwaited() const { return toolAwaiting; }
    // A button's request waits for a tool's reply.
    bool ButtonHeld() const { return heldText.has_value(); }
    // An auto-search holds the line (its owner says so from its start to its end).
    bool SearchRunning() const { return searchRunning; }
    void SetSearchRunning(bool running) { searchRunning = running; }
    // How long a request of requestBytes waits for its reply: the port's polls and
    // frame gap, the settle delay (Timer1's interval) and the time on the wire.
    int ReplyWaitMs(qsizetype requestBytes) const;
    // The reply last taken from the port object.
    const QByteArray& ReplyBytes() const { return replyBytes; }
    // Whether sent and accepted frames are echoed as MonitorLine texts.
    bool AllowMonitor() const { return allowMonitor; }
    void SetAllowMonitor(bool allow) { allowMonitor = allow; }

    // The labels are marked for the window's translation ("Monitor"): in English
    // the log says "Sent: " and "Received: ". The message goes through the Prompt.
    static inline const QString SentLabel = QT_TRANSLATE_NOOP("Monitor", "发送: ");
    static inline const QString ReceivedLabel = QT_TRANSLATE_NOOP("Monitor", "接收: ");
    static inline const QString PortClosedMessage = QT_TRANSLATE_NOOP("Messages", "串口未打开!");

signals:
    // A frame written by oComm->SendData, whether or not AllowMonitor is set.
    void FrameSent(const QByteArray& frame);
    // A reply that passed the length and CRC test, under the code in PendingCmd: the decode step.
    void ReplyAccepted(int32_t code, const QByteArray& reply);
    // Bytes taken from the port object but refused: too short or a wrong CRC.
    void FrameDropped(const QByteArray& bytes);
    // A monitor log entry ("发送: " or "接收: ", CR LF, the frame as hex text), only while AllowMonitor.
    void MonitorLine(const QString& text);
    // The awaited request got no reply within its wait; the line is free again.
    void ReplyOverdue();
    // The open port's device has gone away (oComm's LineLost).
    void LineLost();

private:
    void OnTimer1Tick();
    // Frames and writes the text; false when nothing went out.
    bool Transmit(const QString& text);
    // The awaited reply is in or will not come: a held button's request goes out.
    void EndWait();
    void OnReplyWaitOver();

    const Seams seams;
    // Declared before the port object, which polls on timerPCComm until it is gone.
    std::unique_ptr<ITimer> settleTimer;
    std::unique_ptr<LentTimer> lentSettleTimer;
    std::unique_ptr<ITimer> pollTimer;
    std::unique_ptr<cComm> port;
    std::unique_ptr<ITimer> replyWait;
    int32_t pendingCmd = 0;
    bool toolAwaiting = false;
    bool searchRunning = false;
    std::optional<int32_t> heldCode; // a button's code, pressed while a tool's reply was awaited
    std::optional<QString> heldText; // and its request
    QByteArray replyBytes;
    bool allowMonitor = false;
};
