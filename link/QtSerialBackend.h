#pragma once
// The serial library over Qt Serial Port: each open port is a serial line
// (QtSerialLine), its bytes held for the poll. Port numbers go to devices through
// the port map, read once when the backend is first asked for a port.

#include "PComm.h"

#include <QMap>
#include <QString>
#include <map>
#include <memory>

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
    struct Port;
    Port* find(int port);
    const QMap<int, QString>& portMap();
    void record(int port, SerialError error);
    void recordSuccess(int port);
    // The line's reason, about the device as the port map names it.
    void recordForPort(int port, SerialError error);

    bool mapReady = false;
    QMap<int, QString> map;
    std::map<int, std::unique_ptr<Port>> ports;
    std::map<int, SerialError> errors;
};
