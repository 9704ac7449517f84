#pragma once
// A serial port as a line, on Qt Serial Port: opened through its device (a
// symbolic link and its target are one device, for locks too), held against
// other programs while open, asked for low latency where the driver has it, and
// closed at once when it hangs up.

#include "Line.h"

#include <QSerialPort>

class QtSerialLine final : public ILine
{
public:
    explicit QtSerialLine(QObject* parent = nullptr);
    ~QtSerialLine() override;

    SerialError Open(const QString& device) override;
    bool Configure(const LineSettings& settings) override;
    void Discard() override;
    void Write(const QByteArray& bytes) override;
    void Close() override;
    AdapterFacts Adapter() const override;

private:
    void OnError(QSerialPort::SerialPortError error);
    bool HungUp() const;

    QSerialPort port;
    LowLatency::Grant grant;
};

// The monotonic clock the lines stamp their bytes with, in microseconds.
int64_t LineClockUs();
