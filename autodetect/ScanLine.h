#pragma once
// One serial line as the fast scan drives it: open once, change rate, parity and
// stop bits between tries, write a request, hear bytes as they arrive (from the
// event loop, never by waiting). QtScanLine is the real one; tests give a scripted line.

#include "LowLatency.h"
#include "ScanPlan.h"
#include "SerialError.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>

class IScanLine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Opens device at the factory setting; a failure says why.
    virtual SerialError Open(const QString& device) = 0;
    // 8 data bits, the setting's rate, parity and stop bits, no flow control;
    // false when the line refuses.
    virtual bool Configure(const LineSetting& setting) = 0;
    // The longest from a byte's arrival at the line's far end until the scan hears
    // it: the adapter's hand-over as learnt when the line opened (the worst where
    // the system does not tell) and a margin for the computer's scheduling.
    virtual int HandOverMs() const { return LowLatency::kWorstHandOverMs + ScanPlan::kSchedulingMarginMs; }
    // Drops whatever arrived and has not been taken.
    virtual void Discard() = 0;
    virtual void Write(const QByteArray& bytes) = 0;
    virtual void Close() = 0;

signals:
    void BytesArrived(const QByteArray& bytes);
    // The device went away while open (an adapter unplugged, the line hung up);
    // the line is closed by then and stays silent.
    void Vanished(const SerialError& error);
};

class QtScanLine final : public IScanLine
{
public:
    explicit QtScanLine(QObject* parent = nullptr);
    SerialError Open(const QString& device) override;
    bool Configure(const LineSetting& setting) override;
    void Discard() override;
    void Write(const QByteArray& bytes) override;
    void Close() override;
    int HandOverMs() const override { return grant.handOverMs + ScanPlan::kSchedulingMarginMs; }

private:
    void OnError(QSerialPort::SerialPortError error);
    bool HungUp() const;

    QSerialPort port;
    LowLatency::Grant grant;
};
