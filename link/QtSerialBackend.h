#pragma once
// The serial library over Qt Serial Port. Port numbers go to devices through the
// port map, read once when the backend is first asked for a port.

#include "PComm.h"

#include <QMap>
#include <QString>
#include <map>
#include <memory>

class QSerialPort;

class QtSerialBackend final : public PComm::Backend
{
public:
    QtSerialBackend();
    explicit QtSerialBackend(QMap<int, QString> portMap);
    ~QtSerialBackend() override;

    int Open(int port) override;
    int Close(int port) override;
    int Ioctl(int port, int baudCode, int mode) override;
    int FlowCtrl(int port, int mode) override;
    int DTR(int port, int mode) override;
    int RTS(int port, int mode) override;
    long GetBaud(int port) override;
    int GetWriteTimeouts(int port, uint32_t& totalMs) override;
    int SetWriteTimeouts(int port, uint32_t totalMs) override;
    int Read(int port, char* buf, int len) override;
    int Write(int port, const char* buf, int len) override;
    QString DeviceName(int port) override;
    SerialError LastError(int port) override;
    QList<int> PortNumbers() override;
    void RefreshPorts() override;
    bool HungUp(int port) override;
    int Reopen(int port) override;
    bool WatchActivity(int port, std::function<void()> wake) override;

private:
    struct Line;
    Line* find(int port);
    const QMap<int, QString>& portMap();
    void record(int port, SerialError error);
    void recordSuccess(int port);
    // Keeps the port's error after a failed read, write or settings change; true when there was one.
    bool recordLineFailure(int port, Line& line, SerialErrorKind kindIfAlive);
    // A hung-up line: the device is closed so that the event loop stops waking on
    // it, and the line is kept, with its settings, for Reopen.
    static bool DeviceHungUp(const QSerialPort& port);
    void HangUp(int port, Line& line);
    // Opens the device the path leads to now, takes its advisory locks and drops what
    // it held before; records why when it fails.
    bool OpenDevice(int port, Line& line, const QString& path);

    bool mapReady = false;
    QMap<int, QString> map;
    std::map<int, std::unique_ptr<Line>> lines;
    std::map<int, SerialError> errors;
};
