/*
 * Turns a line's signals into waits that can be armed, cut short and collected. Bytes and a
 * hang-up are noted as they come. ArrivedAlready hands over what is there; otherwise Arm sets the
 * timer, an arrival pulls it forward, and the wake given to Arm runs once, after which Collect
 * empties the buffer.
 */
#include "LineRtuWire.h"

#include "QtSerialLine.h"

LineRtuWire::LineRtuWire(std::unique_ptr<ILine> l) : line(std::move(l)), waker([this] { Wake(); })
{
    QObject::connect(line.get(), &ILine::BytesArrived, line.get(), [this](const QByteArray& bytes, int64_t) {
        received += bytes;
        Arrived();
    });
    QObject::connect(line.get(), &ILine::Vanished, line.get(), [this](const SerialError& e) {
        vanished = true;
        vanishedText = e.text;
        Arrived();
    });
}

LineRtuWire::~LineRtuWire()
{
    // With the wake gone first, a signal raised while the line closes finds nothing to set off.
    Disarm();
    line->Close();
}

SerialError LineRtuWire::Open(const QString& d)
{
    device = d;
    vanished = false;
    received.clear();
    return line->Open(d);
}

SerialError LineRtuWire::Configure(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits)
{
    LineSettings settings;
    settings.baud = baud;
    settings.parity = parity == QSerialPort::OddParity    ? LineCode::Parity::Odd
                      : parity == QSerialPort::EvenParity ? LineCode::Parity::Even
                                                          : LineCode::Parity::None;
    settings.stopBits = stopBits == QSerialPort::TwoStop          ? LineCode::StopBits::Two
                        : stopBits == QSerialPort::OneAndHalfStop ? LineCode::StopBits::OneAndHalf
                                                                  : LineCode::StopBits::One;
    if (!line->Configure(settings)) {
        // A line whose frames do not end by silence is taken for a network line, which changes
        // only the wording.
        const bool network = !line->Adapter().framesBySilence;
        return SerialError::SettingsRefused(
            device, network ? QStringLiteral("the server did not acknowledge %1 bit/s").arg(baud)
                            : QStringLiteral("the line refused %1 bit/s").arg(baud));
    }
    return {};
}

void LineRtuWire::DropInput()
{
    received.clear();
    line->Discard();
}

bool LineRtuWire::Send(const QByteArray& frame, int, QString& detail)
{
    if (vanished) {
        detail = vanishedText;
        return false;
    }
    // True says only that the line was not known to be gone; a hang-up noticed later comes out
    // through Collect.
    line->Write(frame);
    return true;
}

std::optional<WireArrival> LineRtuWire::ArrivedAlready(int64_t)
{
    // Even a wait of no time is armed when nothing is here: the event loop's
    // turn lets in bytes the system holds and the line has not read yet.
    if (received.isEmpty() && !vanished)
        return std::nullopt;
    return Collect();
}

void LineRtuWire::Arm(int64_t waitUs, std::function<void()> w)
{
    wake = std::move(w);
    const int64_t nowUs = NowUs();
    // What came before Arm would ring no more, so the wait then ends now; a negative wait counts
    // as 0.
    WakeAt(!received.isEmpty() || vanished ? nowUs : nowUs + std::max<int64_t>(waitUs, 0));
}

void LineRtuWire::WakeAt(int64_t atUs) { waker.At(atUs); }

void LineRtuWire::Disarm()
{
    // An expiry not yet delivered would ring for the next wait.
    waker.Stop();
    wake = nullptr;
}

WireArrival LineRtuWire::Collect()
{
    WireArrival a;
    a.bytes = std::exchange(received, QByteArray());
    // Bytes go before the hang-up: if 5 bytes came and then the line went, the first Collect
    // brings the 5 with hungUp false, the next is empty with hungUp true.
    a.hungUp = a.bytes.isEmpty() && vanished;
    if (a.hungUp)
        a.detail = vanishedText;
    return a;
}

int64_t LineRtuWire::NowUs() { return LineClockUs(); }

void LineRtuWire::Arrived()
{
    // With no wait armed, what came stays noted until ArrivedAlready or Arm looks.
    if (wake)
        WakeAt(NowUs());
}

void LineRtuWire::Wake()
{
    // The wake may arm the next wait (or end the transaction): it is taken first.
    if (const std::function<void()> w = std::exchange(wake, nullptr))
        w();
}
