#pragma once
// The serial library's ports as the program opens them: a COM number that the
// port map gives a network URL (COM20=tcp://line3-server:4001) opens that
// network line, every other number the serial backend's device. Its connection
// is made when the port is first set or written, not at the open. The port map,
// the numbers and everything of the serial ports stay the serial backend's.

#include "Line.h"
#include "PComm.h"

#include <map>
#include <memory>

class NetworkPortBackend final : public PComm::Backend
{
public:
    explicit NetworkPortBackend(std::shared_ptr<PComm::Backend> serial);
    ~NetworkPortBackend() override;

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
    QString DeviceName(int port) override { return serial->DeviceName(port); }
    SerialError LastError(int port) override;
    QList<int> PortNumbers() override { return serial->PortNumbers(); }
    void RefreshPorts() override;
    bool HungUp(int port) override;
    int Reopen(int port) override;
    bool WatchActivity(int port, std::function<void()> wake) override;

private:
    struct Port;
    Port* find(int port);
    bool IsNetwork(int port);
    void Connect(int port, Port& p);
    // Connects the opened port's line unless it is already; false (with why kept) when it does not connect.
    bool EnsureConnected(int port, Port& p);

    std::shared_ptr<PComm::Backend> serial;
    std::map<int, std::unique_ptr<Port>> ports;
    std::map<int, SerialError> errors;
};
