#pragma once
// Any line of the one line interface as RtuMaster's wire: a serial port
// (QtSerialLine) or a network line. Nothing here blocks or runs an event loop
// of its own: a wait with nothing to bring yet is armed, and the master's
// transaction is woken from the caller's event loop, by a single-shot timer
// that bytes arriving or the line going cut short. The timer keeps
// microseconds where the system has them (PreciseWake.h).

#include "Line.h"
#include "PreciseWake.h"
#include "RtuWire.h"

#include <memory>

class LineRtuWire final : public RtuWire
{
public:
    explicit LineRtuWire(std::unique_ptr<ILine> line);
    ~LineRtuWire() override;

    // Opens the device the line stands for.
    SerialError Open(const QString& device);

    SerialError Configure(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits) override;
    void DropInput() override;
    bool Send(const QByteArray& frame, int timeoutMs, QString& detail) override;
    std::optional<WireArrival> ArrivedAlready(int64_t waitUs) override;
    void Arm(int64_t waitUs, std::function<void()> wake) override;
    void Disarm() override;
    WireArrival Collect() override;
    int64_t NowUs() override;
    bool FramesBySilence() const override { return line->Adapter().framesBySilence; }
    int HandOverMs() const override { return line->Adapter().handOverMs; }
    bool HandOverTold() const override { return line->Adapter().handOverTold; }
    bool AnswersForSilentStations() const override { return line->Adapter().gateway; }

private:
    // Bytes came or the line went: an armed wait ends at the event loop's next turn.
    void Arrived();
    // The wake goes off at atUs on the line's clock (now or earlier: at the event loop's next turn).
    void WakeAt(int64_t atUs);
    void Wake();

    std::unique_ptr<ILine> line;
    QString device;
    QByteArray received;
    bool vanished = false;
    QString vanishedText;
    // Ends an armed wait: at its time, or at once when something arrives. The
    // wake runs from this timer, never inside the line's own signal, so the line
    // may be written and drained from there.
    PreciseWake waker;
    std::function<void()> wake;
};
