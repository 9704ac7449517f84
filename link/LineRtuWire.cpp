#include "LineRtuWire.h"

#include "QtSerialLine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

LineRtuWire::LineRtuWire(std::unique_ptr<ILine> l) : line(std::move(l))
{
    QObject::connect(line.get(), &ILine::BytesArrived, line.get(),
                     [this](const QByteArray& bytes, int64_t) { received += bytes; });
    QObject::connect(line.get(), &ILine::Vanished, line.get(), [this](const SerialError& e) {
        vanished = true;
        vanishedText = e.text;
    });
}

LineRtuWire::~LineRtuWire() { line->Close(); }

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
    line->Write(frame);
    return true;
}

WireArrival LineRtuWire::Wait(int64_t waitUs)
{
    if (received.isEmpty() && !vanished)
        RunUntil(NowUs() + std::max<int64_t>(waitUs, 0), true);
    WireArrival a;
    a.bytes = std::exchange(received, QByteArray());
    a.hungUp = a.bytes.isEmpty() && vanished;
    if (a.hungUp)
        a.detail = vanishedText;
    return a;
}

int64_t LineRtuWire::NowUs() { return LineClockUs(); }

void LineRtuWire::Pause(int64_t us) { RunUntil(NowUs() + std::max<int64_t>(us, 0), false); }

void LineRtuWire::RunUntil(int64_t untilUs, bool untilBytes)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QMetaObject::Connection bytes, gone;
    if (untilBytes) {
        bytes = QObject::connect(line.get(), &ILine::BytesArrived, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        gone = QObject::connect(line.get(), &ILine::Vanished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
    const int64_t leftUs = untilUs - NowUs();
    if (leftUs <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    timer.start(int((leftUs + 999) / 1000));
    loop.exec();
    QObject::disconnect(bytes);
    QObject::disconnect(gone);
}
