#pragma once
// A serial port as a line, on Qt Serial Port: opened through its device (a
// symbolic link and its target are one device, for locks too), held against
// other programs while open, asked for low latency where the driver has it once set up for use (not by a mere open),
// and closed at once when it hangs up.
//
// Beyond the line every sender drives, it does what only a serial port has: data
// bits other than 8, flow control, the modem-control lines, and a write that
// waits until its bytes have left (the serial library's ports need these).

#include "Line.h"

#include <QSerialPort>
#include <optional>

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
    void PauseArrivals(bool paused) override;
    // The most one arrival brings: what the port holds before the device has to.
    static constexpr qint64 kLargestArrival = 4096;

    // Configure with other data bits than 8. A refusal's reason is kept for Refusal().
    bool Configure(const LineSettings& settings, QSerialPort::DataBits dataBits);
    // Kept through every later Configure; false (with the reason in Refusal()) when refused.
    bool SetFlowControl(QSerialPort::FlowControl flow);
    // Why the last Configure or SetFlowControl was refused: the settings (SettingsRefused)
    // or the device gone from under the open port (LineVanished).
    SerialError Refusal() const { return refusal; }
    // False when the driver refuses; a line without modem-control lines (a
    // pseudo-terminal) counts as done, as it opens like a real port.
    bool SetDataTerminalReady(bool on);
    bool SetRequestToSend(bool on);
    // The rate the port is set to (the last one it took).
    int Baud() const { return port.baudRate(); }

    enum class WriteEnd { Written, TimedOut, Failed };
    // Writes and waits, at most timeoutMs, until the bytes have left; `why` says what
    // stopped it. A device gone during the wait closes the line and tells Vanished.
    WriteEnd WriteAndWait(const QByteArray& bytes, qint64 timeoutMs, SerialError& why);

private:
    void OnError(QSerialPort::SerialPortError error);
    bool HungUp() const;
    bool KeepRefusal();
    bool SetModemLine(bool (QSerialPort::*set)(bool), bool on);
    void Deliver();

    QSerialPort port;
    std::optional<LowLatency::Grant> grant; // asked for at the first Configure
    QString device;                         // as the caller named it, for the reasons kept
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    SerialError refusal;
    // Errors told while a write waits are handled once it returns, not under it.
    bool waitingForWrite = false;
    bool paused = false;
};

// The monotonic clock the lines stamp their bytes with, in microseconds.
int64_t LineClockUs();
