/*
 * Drives one serial port for the scan through QSerialPort, entirely by signals. Open comes first,
 * then Configure before each try's Write; received bytes leave through BytesArrived as the event
 * loop delivers them. A resource error on an open port closes it and then reports Vanished, so a
 * listener finds the line already closed.
 */
#include "ScanLine.h"

namespace {
// Noise on a fast line must not grow memory without bound; a reply is 15 bytes.
constexpr qint64 kReadBufferBytes = 4096;

QSerialPort::Parity QtParity(ScanParity parity)
{
    switch (parity) {
    case ScanParity::None: return QSerialPort::NoParity;
    case ScanParity::Odd: return QSerialPort::OddParity;
    case ScanParity::Even: return QSerialPort::EvenParity;
    }
    return QSerialPort::NoParity;
}
} // namespace

QtScanLine::QtScanLine(QObject* parent) : IScanLine(parent)
{
    port.setReadBufferSize(kReadBufferBytes);
    connect(&port, &QSerialPort::readyRead, this, [this] { emit BytesArrived(port.readAll()); });
    connect(&port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // Failures of open are left to Open's own return value: the port is not open then, so they
        // stop here.
        if (e != QSerialPort::ResourceError || !port.isOpen())
            return;
        // Built before the close, because closing a QIODevice resets its error string.
        const SerialError vanished = SerialError::LineVanished(port.portName(), port.errorString());
        port.close();
        emit Vanished(vanished);
    });
}

SerialError QtScanLine::Open(const QString& device)
{
    port.setPortName(device);
    if (!port.open(QIODevice::ReadWrite))
        return DiagnoseOpenFailure(device, port.error(), port.errorString());
    // Bytes held from before the open never reached a closed port on a real line.
    port.clear(QSerialPort::Input);
    return {};
}

bool QtScanLine::Configure(const LineSetting& setting)
{
    const bool ok = port.setBaudRate(setting.rate) && port.setDataBits(QSerialPort::Data8) &&
                    port.setParity(QtParity(setting.parity)) && port.setStopBits(QSerialPort::OneStop) &&
                    port.setFlowControl(QSerialPort::NoFlowControl);
    // The && chain stops at the first refusal, so earlier parts of the setting may already be
    // applied.
    if (!ok)
        port.clearError();
    return ok;
}

void QtScanLine::Discard()
{
    // Takes what the port object has buffered; the clear then drops input still held by the
    // driver.
    port.readAll();
    port.clear(QSerialPort::Input);
}

void QtScanLine::Write(const QByteArray& bytes) { port.write(bytes); }

void QtScanLine::Close()
{
    if (port.isOpen())
        port.close();
}
