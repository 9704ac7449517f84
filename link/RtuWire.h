#pragma once
// What RtuMaster needs of a serial line: send a frame, wait a bounded time for
// bytes, drop what is waiting, a clock to keep the line's silences by, and how
// late the line hands received bytes over. The
// serial port is one such line (SerialRtuWire); tests and the fuzz target play
// the module through a scripted one on a clock of their own.

#include "LowLatency.h"
#include "ReplyDeadline.h"
#include "SerialError.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <cstdint>

// What one wait for bytes brought.
struct WireArrival
{
    QByteArray bytes;    // may be empty: nothing came in time
    bool hungUp = false; // the line is gone (the adapter was unplugged, the other end closed)
    QString detail;      // for hungUp: the system's words, when it gave any
};

class RtuWire
{
public:
    virtual ~RtuWire() = default;

    virtual SerialError Configure(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits) = 0;
    // Throws away bytes received and not yet read.
    virtual void DropInput() = 0;
    // Writes the frame and waits until it has left, at most timeoutMs; false with the reason when it did not.
    virtual bool Send(const QByteArray& frame, int timeoutMs, QString& detail) = 0;
    // Returns as soon as bytes are waiting (without waiting when some are), or after waitUs with none.
    virtual WireArrival Wait(int64_t waitUs) = 0;
    // A monotonic clock in microseconds, and a pause on it.
    virtual int64_t NowUs() = 0;
    virtual void Pause(int64_t us) = 0;
    // The longest from a byte's arrival at the line's far end until a wait returns
    // it, in ms: the adapter's hand-over (the worst where the line does not tell)
    // and the margin for the computer's scheduling.
    virtual int HandOverMs() const { return LowLatency::kWorstHandOverMs + kSchedulingMarginMs; }
    // A silence on the line ends a frame. Through a network it does not: TCP
    // splits and joins bytes as it likes, so frames go by their length there.
    virtual bool FramesBySilence() const { return true; }
    // The system told the hand-over (an FTDI adapter's latency timer): no measured
    // figure is taken below it.
    virtual bool HandOverTold() const { return false; }
    // A Modbus TCP gateway answers every request, with an exception of its own
    // where the station stays silent: silence before that says nothing of the station.
    virtual bool AnswersForSilentStations() const { return false; }
};
