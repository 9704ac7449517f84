#pragma once
// RtuWire over a serial device: Qt Serial Port opens and sets it up; the waits
// poll the device itself, so that a device that hangs up (poll reports POLLHUP,
// read gives 0 or EIO) is reported at once instead of being polled in a loop.
// Where the driver has it, the low-latency flag is set while the port is open
// (and cleared again when it was not set before), as the fast scan does, so
// that an FTDI adapter hands replies over after 1 ms instead of 16.

#include "RtuWire.h"

#include <QElapsedTimer>
#include <memory>

class SerialRtuWire final : public RtuWire
{
public:
    SerialRtuWire();
    ~SerialRtuWire() override;

    // Opens the device; the error tells why it would not.
    SerialError Open(const QString& device);

    SerialError Configure(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits) override;
    void DropInput() override;
    bool Send(const QByteArray& frame, int timeoutMs, QString& detail) override;
    WireArrival Wait(int64_t waitUs) override;
    int64_t NowUs() override;
    void Pause(int64_t us) override;
    int HandOverMs() const override { return grant.handOverMs + kSchedulingMarginMs; }
    bool HandOverTold() const override { return grant.handOverTold; }

private:
    std::unique_ptr<QSerialPort> port;
    QString device;
    QElapsedTimer clock;
    LowLatency::Grant grant;
};
