#pragma once
// A Modbus RTU master for tools that run at the speed of the wire: it knows from
// each request how long the reply (or an exception) is, ends the reply at that
// length, or at the inter-frame silence (3.5 characters, 1.75 ms above 19200
// bit/s, plus a USB adapter's packet latency) when fewer bytes come, and gives
// up after a time-out counted from the end of the request plus the reply's own
// time on the wire.
//
// Replies belong to their request: before each request the master drops what
// is waiting and keeps the line silent for 3.5 characters after the last byte
// it received; after a time-out it listens out a further time-out, dropping a
// late reply, before the next request goes out; and the frame layer's check
// refuses a reply that answers another request (station, function, count, the
// echo of a write). A line that hangs up ends the wait at once, as the line
// gone, never as no reply.
//
// It answers station 0 like any other: this module replies there, so the master
// waits for the reply instead of taking 0 as a broadcast.
//
// Blocking calls on one line (a serial port, or a scripted line in tests), for
// programs without an event loop of their own (the command line, a search thread).

#include "LineTiming.h"
#include "RtuFrame.h"
#include "RtuWire.h"
#include "SerialError.h"
#include "SerialLineCodes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSerialPort>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct RtuLine
{
    QString device;
    int baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    int timeoutMs = 1000; // beyond the reply's own time on the wire
    int retries = 0;      // further tries after no reply or a damaged one
    bool echo = false;    // the adapter returns what it sends: read it back before the reply
    int turnaroundMs = 0; // at least this long after the last byte received before the next request
};

enum class RtuOutcome {
    Ok,
    NoReply,     // nothing came within the time-out
    BadFrame,    // a reply that fails its CRC, is cut short or is not the request's
    Exception,   // the module answered with a Modbus exception
    LineFailure, // the device went away or refused a write
};

struct RtuReply
{
    RtuOutcome outcome = RtuOutcome::NoReply;
    QByteArray frame;                              // the reply as received, CRC included (also a damaged one)
    int exceptionCode = 0;                         // for Exception
    ReplyVerdict verdict = ReplyVerdict::CutShort; // the frame check's word on the last frame received
    int attempts = 0;
    QString detail;           // for LineFailure: the system's words
    bool hungUp = false;      // for LineFailure: the device went away (unplugged, closed at the other end)
    bool echoMissing = false; // line.echo was set and what came back first was not the request's echo

    bool ok() const { return outcome == RtuOutcome::Ok; }
    // Register values of a read reply, high byte first.
    QList<uint16_t> Registers() const;
};

// The silence that ends a frame at this line's rate, in microseconds.
int64_t InterFrameSilenceUs(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits);
// How long n characters take on the line, in microseconds.
int64_t CharactersUs(qsizetype n, int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits);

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
    // Received only: bytes dropped before a request went out (a late reply, noise).
    bool dropped = false;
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

    // Sends a request (CRC added here) and waits for its reply, with retries.
    RtuReply Transact(const QByteArray& requestWithoutCrc);

private:
    RtuReply Once(const QByteArray& request);
    // Drops what is waiting and keeps the line's silence; false when the line hung up.
    bool PrepareLine(RtuReply& reply);
    // Reads one frame: of fixedLength bytes, or as long as the reply to request says.
    QByteArray Receive(const QByteArray& request, qsizetype fixedLength, RtuReply& reply);
    void Notice(const RtuFrameEvent& event);
    LineShape Shape() const;

    std::unique_ptr<RtuWire> wire;
    RtuLine line;
    std::function<void(const RtuFrameEvent&)> frameObserver;
    std::optional<int64_t> lastByteUs;  // when the last byte came, on the wire's clock
    std::optional<int64_t> lateUntilUs; // after a time-out: a late reply may come until then
    QByteArray surplus;                 // read with the echo, the start of the reply
    int64_t sentUs = 0;                 // when the request had been handed to the line
    int64_t firstByteUs = -1;           // when the first byte of the frame being received came
};
