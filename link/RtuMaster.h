#pragma once
// A Modbus RTU master for tools that run at the speed of the wire: it knows from
// each request how long the reply (or an exception) is, ends the reply at that
// length, or at the inter-frame silence (3.5 characters, 1.75 ms above 19200
// bit/s, plus a USB adapter's packet latency) when fewer bytes come, and gives
// up after a time-out counted from the end of the request plus the reply's own
// time on the wire.
//
// One station of several (a sweep of a station list) is given up sooner: when
// nothing of its reply has come by the time the reply must have begun (the
// request on the wire, the module's 3.5-character wait and its own delay, the
// adapter's hand-over, as the fast scan times its tries), without a retry; the
// line then listens out a short while for a late reply before the next request.
//
// Replies belong to their request: before each request the master drops what
// is waiting and keeps the line silent for 3.5 characters after the reply's
// last byte was on the wire (its arrival less the adapter's hand-over, never
// before the reply can have ended on the wire); and the frame layer's check
// refuses a reply that answers another request (station, function, count, the
// echo of a write). A line that hangs up ends the wait at once, as the line
// gone, never as no reply.
//
// A read reply carries no register address: only timing tells whose it is.
// After a time-out the line is listened out until it has been quiet for the
// longest wait this run has used (at least the wait itself). A reply heard
// then is late: it is dropped, its delay reported (RtuReply::lateMs, the late
// observer), and the wait for the rest of the run made 1.5 times that delay;
// the request's remaining tries use it. A request that got nothing, even in the
// listen-out, may still be answered: a reply that could answer it and comes in
// a later request's wait is taken only when nothing follows it for as long as
// that other answer would lag; else it is late too. So no value is ever taken
// from a reply that may answer another request. A single write's late reply
// names its register and value: the module did the write, which is not sent again.
//
// Without a time-out of its own (RtuLine::timeoutMs 0) the master waits what
// the line needs (DefaultReplyWaitMs: the module's delay, the adapter's
// hand-over, a floor), or through a Modbus TCP gateway the gateway's own wait.
//
// A two-wire adapter without echo suppression hands every request back before
// the reply. The master learns from the replies whether this line does, and
// keeps that until the port is opened again: a read reply after an exact copy of
// its request says it echoes, one without says it does not. Until a reply has
// told, RtuLine::echo is the assumption, which decides only a single write's one
// copy alone (the echo on a line taken to echo, else the reply).
//
// It answers station 0 like any other: this module replies there, so the master
// waits for the reply instead of taking 0 as a broadcast.
//
// One transaction at a time on one line (a serial port or a network line, or a
// scripted line in tests). The transaction is a coroutine that waits on the
// line without blocking: Start returns at once and the reply comes to its
// callback from the caller's event loop (at once, inside Start, on a line whose
// waits all end at once, as a scripted one's do). Transact is the same for
// straight commands: it runs the event loop until the reply is there.

#include "EngineTask.h"
#include "HandOverEstimate.h"
#include "LineTiming.h"
#include "ReplyDeadline.h"
#include "RequestEcho.h"
#include "RequestOutcome.h"
#include "RtuFrame.h"
#include "RtuWire.h"
#include "SerialError.h"
#include "SerialLineCodes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSerialPort>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct RtuLine
{
    QString device;
    int baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    int timeoutMs = 0;    // beyond the reply's own time on the wire; 0: what the line needs (see above)
    int retries = 0;      // further tries after no reply or a damaged one
    bool echo = false;    // the adapter is taken to return what it sends, until a reply tells otherwise
    int turnaroundMs = 0; // at least this long after the last byte received before the next request
};

struct RtuReply
{
    RequestOutcome outcome = RequestOutcome::NoReply;
    QByteArray frame;                              // the reply as received, CRC included (also a damaged one)
    int exceptionCode = 0;                         // for Exception
    ReplyVerdict verdict = ReplyVerdict::CutShort; // the frame check's word on the last frame received
    int attempts = 0;
    QString detail;      // for LineFailure: the system's words
    bool hungUp = false; // for LineFailure: the device went away (unplugged, closed at the other end)
    // line.echo was set, no reply had told otherwise, and what came back (nothing,
    // or a frame that is no reply) did not begin with the request's echo
    bool echoMissing = false;
    // line.echo was set, no reply had told otherwise, and a single write's one copy
    // alone came back: taken for the echo, though on a line without one it is the reply
    bool copyTakenForEcho = false;
    // A reply came after its wait, its first byte this long after the request it
    // may answer, in ms (0: none), while the wait was waitMs; it was not taken.
    int lateMs = 0;
    int waitMs = 0;
    // For NoReply: a single write's reply came late, naming the register and the
    // value written: the module did the write (it was not sent again).
    bool lateWriteDone = false;

    bool ok() const { return outcome == RequestOutcome::Accepted; }
    // Register values of a read reply, high byte first.
    QList<uint16_t> Registers() const;
};

// The silence that ends a frame at this line's rate, in microseconds.
int64_t InterFrameSilenceUs(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits);
// How long n characters take on the line, in microseconds.
int64_t CharactersUs(qsizetype n, int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits);

// How long a transaction waits for a reply that does not come.
enum class RtuPatience {
    Full,  // the time-out, then the line's retries: the one module a command talks to
    Sweep, // one station of several: given up when its reply should have begun, not retried
};

// A short English description of a failed transaction, e.g. "no reply within 1025 ms".
QString RtuOutcomeText(const RtuReply& reply);

// One frame on the line, for a trace: what was sent, or what was received (an
// echo, a reply, or bytes that fit nothing).
struct RtuFrameEvent
{
    bool sent = false;
    QByteArray bytes;
    // Received only: from the end of the request (its last byte handed to the
    // line) to the first byte of this frame, in microseconds; -1 when not known.
    int64_t afterRequestUs = -1;
    // Received only: bytes dropped (a late reply, noise), not taken as any request's reply.
    bool dropped = false;
    // Received only: a late reply, and (when it may answer an earlier request than
    // the last one) from the end of that request to its first byte; -1 otherwise.
    bool late = false;
    int64_t afterEarlierUs = -1;
};

// A reply heard after its wait: its delay, the wait it missed and the wait from now on, in ms.
struct RtuLateReply
{
    int afterMs = 0;
    int waitMs = 0;
    int newWaitMs = 0;
};

class RtuMaster
{
public:
    RtuMaster();
    ~RtuMaster();
    RtuMaster(const RtuMaster&) = delete;
    RtuMaster& operator=(const RtuMaster&) = delete;

    // Opens the device at the line's settings; the error tells why it would not.
    SerialError Open(const RtuLine& line);
    // Works on a line made elsewhere (a scripted one in tests), set to the line's settings.
    SerialError Attach(std::unique_ptr<RtuWire> wire, const RtuLine& line);
    // New rate, parity or stop bits on the open port (after the module moved).
    SerialError Change(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits);
    void Close();
    bool IsOpen() const;
    const RtuLine& Line() const { return line; }

    // Called with every frame sent and received, in order (none: no trace).
    void SetFrameObserver(std::function<void(const RtuFrameEvent&)> observer) { frameObserver = std::move(observer); }
    // Called when a late reply makes the wait longer.
    void SetLateObserver(std::function<void(const RtuLateReply&)> observer) { lateObserver = std::move(observer); }
    // The wait for a reply beyond its own time on the wire, in ms: the line's
    // time-out, or what the line needs, or longer once a reply came late.
    int ReplyWaitMs() const;
    // The longest wait this run has used, in ms: how long the line must be quiet after a time-out.
    int LongestWaitMs() const { return std::max(longestWaitMs, ReplyWaitMs()); }

    // Sends a request (CRC added here) and waits for its reply, with retries
    // (a sweep's silent station is not asked again; a damaged reply is); done
    // hears how it ended, once, from the event loop or at once. One at a time:
    // a start while a transaction runs is refused (Interrupted). Closing the port
    // ends a running transaction as PortClosed; destroying the master ends it
    // unheard. done may start the next transaction or close the port.
    void Start(const QByteArray& requestWithoutCrc, RtuPatience patience, std::function<void(const RtuReply&)> done);
    // Start, then the event loop until its reply is there (at once when it came at once).
    RtuReply Transact(const QByteArray& requestWithoutCrc, RtuPatience patience = RtuPatience::Full);
    // A transaction has started and not ended.
    bool Busy() const { return task.Valid(); }

    // Whether the line hands requests back: as a reply since the port opened told;
    // before that true when RtuLine::echo says so, else none (not known).
    std::optional<bool> LineEchoes() const { return echoes; }
    // After a sweep's station was given up, how long the line listens out for its
    // late reply before the next request: a reply the module began up to twice its
    // allowed delay late is heard to its end and dropped. Once the opening's
    // replies have shown how late they come, as long as the latest of them came
    // late, when that is shorter: the station was given up by that measure, so a
    // reply begun up to twice as late is heard. A reply later still meets the
    // next station's try, which refuses it (another station) and asks again.
    static constexpr int kSweepListenOutMs = kModuleReplyDelayMs;

private:
    // A request that got no reply, even late: its reply may still come.
    struct Unanswered
    {
        QByteArray request;
        int64_t sentUs = 0;
    };
    EngineTask<RtuReply> Transaction(QByteArray request, RtuPatience patience);
    EngineTask<RtuReply> Once(const QByteArray& request, RtuPatience patience);
    // A wait on the line that, when it ends from the event loop, lets the transaction's end be told.
    RtuWire::Wait WaitOnLine(int64_t waitUs);
    // After the transaction has gone on: tells its end, when it has ended.
    void Resumed();
    // Ends a running transaction without a word (false: none ran).
    bool Cancel();
    // After a time-out: listens until the line has been quiet for the longest
    // wait; a reply heard is late. False when the line hung up.
    // knownLate: the late reply has been counted already (only the quiet is kept).
    EngineTask<bool> ListenOut(const QByteArray& request, bool knownLate, RtuReply& reply);
    // Whether the reply at firstUs may answer an earlier request: listens as long
    // as that request's answer would lag this one's; bytes then (in after) say it
    // did, and the earlier request's end is returned.
    EngineTask<std::optional<int64_t>> AnswersAnEarlierRequest(const QByteArray& request, const QByteArray& frame,
                                                               int64_t firstUs, QByteArray& after);
    // Whether a frame could be the reply to an earlier request (same station, function, shape).
    bool CouldAnswer(const Unanswered& earlier, const QByteArray& frame) const;
    // The earliest request still unanswered that the frame could answer (none: none).
    const Unanswered* EarliestFor(const QByteArray& frame) const;
    // A late reply's first byte came at firstUs, after the request that ended at fromUs: the wait grows.
    void Late(int64_t firstUs, int64_t fromUs, RtuReply& reply);
    // How long the line listens out after a sweep's station was given up, in microseconds.
    int64_t SweepListenOutUs() const;
    // Forgets requests too long ago for any reply to come now.
    void ForgetOldUnanswered();
    // Drops what is waiting and keeps the line's silence; false when the line hung up.
    EngineTask<bool> PrepareLine(RtuReply& reply);
    // Reads what comes back for request: an echo of it if the adapter gives one,
    // and the reply after it, ended at the reply's length or at a silence.
    EngineTask<QByteArray> Receive(const QByteArray& request, RtuPatience patience, RtuReply& reply);
    // What an answer taught of the echo (split: what came back, the echo taken off).
    void LearnEcho(const QByteArray& request, const EchoedFrame& split);
    // The echo assumed from RtuLine::echo, no reply having told otherwise.
    bool EchoOnlyAssumed() const { return line.echo && !echoTold; }
    // earlierSentUs: the reply is late, maybe for the request that ended then (-1: it is not late).
    void NoticeReceived(const QByteArray& request, const QByteArray& got, const EchoedFrame& split,
                        int64_t earlierSentUs = -1);
    void Notice(const RtuFrameEvent& event);
    LineShape Shape() const;

    std::unique_ptr<RtuWire> wire;
    RtuLine line;
    std::function<void(const RtuFrameEvent&)> frameObserver;
    std::function<void(const RtuLateReply&)> lateObserver;
    int learnedWaitMs = 0;               // 1.5 times the latest late reply's delay: kept for the run
    int longestWaitMs = 0;               // the longest wait used this run
    std::vector<Unanswered> unanswered;  // oldest first
    std::optional<int64_t> lastByteUs;   // when the last byte came, on the wire's clock
    std::optional<int64_t> lastOnWireUs; // when the last reply's last byte was on the wire (no later than lastByteUs)
    std::optional<int64_t> lateUntilUs;  // after a time-out: a late reply may come until then
    QByteArray surplus;                  // read past the reply: dropped before the next request
    std::optional<bool> echoes;          // see LineEchoes
    bool echoTold = false;               // a reply since the opening told whether the line echoes
    // How late this opening's replies came beyond their wire time: a sweep gives a
    // silent station up by it (never later than the first guess).
    HandOverEstimate measured;
    int64_t writeUs = 0;       // when the request began to be written
    int64_t sentUs = -1;       // when the request had been handed to the line (-1: none yet)
    int64_t firstByteUs = -1;  // when the first byte came back
    int64_t replyFirstUs = -1; // when the first byte beyond an echo came
    // The transaction under way, and who hears its end. Declared last: it goes
    // first, while the line it waits on is still there.
    EngineTask<RtuReply> task;
    std::function<void(const RtuReply&)> done;
};
