#pragma once
// One line to a module, as every sender drives it: open and close it, set its
// rate, parity and stop bits, write bytes, hear the bytes that arrive (each
// piece stamped with when it was taken off the line) and hear that the line has
// gone (an adapter unplugged, the other end closed). Nothing waits: bytes and
// hang-ups come from the event loop.
//
// It also tells what is known of the adapter behind it: how long it may hold
// received bytes before handing them over, whether the system told that or it is
// assumed, whether the driver runs it at low latency, and whether it is known to
// hand every request back before the reply. A serial port on Qt Serial Port is
// one such line (QtSerialLine); tests play scripted ones.

#include "LowLatency.h"
#include "ModuleLineCodes.h"
#include "SerialError.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

// 8 data bits and no flow control always; these are what a line may change.
struct LineSettings
{
    int baud = 9600;
    LineCode::Parity parity = LineCode::Parity::None;
    LineCode::StopBits stopBits = LineCode::StopBits::One;
    bool operator==(const LineSettings&) const = default;
};

struct AdapterFacts
{
    // The longest from a byte reaching the adapter until this program can take
    // it: the adapter's hand-over and the computer's scheduling.
    int handOverMs = LowLatency::kWorstHandOverMs + LowLatency::kSchedulingMarginMs;
    // The system told the hand-over (an FTDI adapter's timer, the low-latency flag); else it is the worst assumed.
    bool handOverTold = false;
    bool lowLatency = false;
    // The adapter hands every request back before the reply; none: not known.
    std::optional<bool> echoes;
    // Silence on the line ends a frame. Not so through a network, which splits
    // and joins bytes as it likes: frames are then told by their expected length.
    bool framesBySilence = true;
    // Configure reaches the line. A device server in raw mode keeps the settings
    // it was given, and a Modbus TCP gateway its own: there only stations can be tried.
    bool setsLine = true;
    // The time a request and its reply spend on a network, measured; 0 on a local port.
    int roundTripMs = 0;
    // A Modbus TCP gateway: it answers every request, for a silent station with
    // an exception of its own after its own wait.
    bool gateway = false;
    bool operator==(const AdapterFacts&) const = default;
};

class ILine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the device at 9600 8N1; a failure says why.
    virtual SerialError Open(const QString& device) = 0;
    // False when the line refuses the settings (it stays at the ones it had).
    virtual bool Configure(const LineSettings& settings) = 0;
    // Drops whatever arrived and has not been taken.
    virtual void Discard() = 0;
    virtual void Write(const QByteArray& bytes) = 0;
    virtual void Close() = 0;
    // What is known of the adapter, as learnt since the line opened.
    virtual AdapterFacts Adapter() const { return {}; }
    // While paused the line takes nothing more off the device than its own small
    // buffer holds, so a reader without room lets the device hold the bytes (and
    // their sender wait) instead of losing them; resumed, what it holds arrives.
    // A line that cannot pause keeps delivering.
    virtual void PauseArrivals(bool paused) { Q_UNUSED(paused) }

signals:
    // A piece of bytes taken off the line, at atUs on the monotonic clock in microseconds.
    void BytesArrived(const QByteArray& bytes, int64_t atUs);
    // The device went away while open; the line is closed by then and stays silent.
    void Vanished(const SerialError& error);
};
