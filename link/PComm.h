#pragma once
// Our serial library: the sio_* operations the port object relies on. Each one
// forwards to the backend chosen at start-up (Qt Serial Port in the program, a
// scripted memory peer in tests). Ports are numbered from 1 (COM1); 0 is success.

#include "SerialError.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace PComm {

enum Result : int {
    SIO_OK = 0,
    SIO_BADPORT = -1,  // no such port, or not open
    SIO_OPENFAIL = -2, // the device exists but could not be opened (busy, no permission)
    SIO_BADPARM = -3,  // a setting the line refused
    SIO_WRITETIMEOUT = -4,
};

// Line-control mode bits, OR-ed together for sio_ioctl.
enum LineCode : int {
    P_NONE = 0x00,
    P_ODD = 0x08,
    P_EVEN = 0x18,
    BIT_5 = 0x00,
    BIT_6 = 0x01,
    BIT_7 = 0x02,
    BIT_8 = 0x03,
    STOP_1 = 0x00,
    STOP_2 = 0x04,
};
// Flow-control mode bits for sio_flowctrl.
enum FlowCode : int { F_HW = 0x03, F_SW = 0x0C };

// One way of reaching serial lines.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual int Open(int port) = 0;
    virtual int Close(int port) = 0;
    virtual int Ioctl(int port, int baudCode, int mode) = 0;
    virtual int FlowCtrl(int port, int mode) = 0;
    virtual int DTR(int port, int mode) = 0;
    virtual int RTS(int port, int mode) = 0;
    virtual long GetBaud(int port) = 0;
    virtual int GetWriteTimeouts(int port, uint32_t& totalMs) = 0;
    virtual int SetWriteTimeouts(int port, uint32_t totalMs) = 0;
    // Never blocks: returns the bytes that have arrived, up to len.
    virtual int Read(int port, char* buf, int len) = 0;
    // Returns when the bytes are written or the write time-out has passed.
    virtual int Write(int port, const char* buf, int len) = 0;
    // What the port number stands for (a device path), for the operator; empty when nothing.
    virtual QString DeviceName(int port) = 0;
    // Why the last Open, Ioctl, Read or Write on the port failed; kind None after a success.
    virtual SerialError LastError(int port) = 0;
    // The port numbers worth trying when looking for ports that open, in order.
    virtual QList<int> PortNumbers();
    // Reads the system's devices again, while no port is open: a new device gets
    // a free number, the others keep theirs.
    virtual void RefreshPorts() {}
    // The open port's device went away (hung up): nothing is read from or written
    // to it until Reopen succeeds; reads return nothing, writes fail at once.
    virtual bool HungUp(int port);
    // Opens a hung-up port's device again with the settings it had; SIO_OK when
    // the port is in use again (or never hung up).
    virtual int Reopen(int port);
    // Calls `wake` whenever something may have happened on the open port that a
    // read would see (bytes arrived, the line failed), until the port closes; true
    // when the backend can tell. Without it the port must be polled without pause.
    virtual bool WatchActivity(int port, std::function<void()> wake);
};

// Chooses the backend; without a choice the standard one is made on first use.
void UseBackend(std::shared_ptr<Backend> backend);
// The program's ports: serial devices on Qt Serial Port, and COM numbers the
// port map gives a network URL on their network lines.
std::shared_ptr<Backend> StandardBackend();
Backend& CurrentBackend();

// Why the last call on the port failed, from the current backend.
SerialError LastError(int port);
// The current backend's HungUp, Reopen and WatchActivity.
bool HungUp(int port);
int Reopen(int port);
bool WatchActivity(int port, std::function<void()> wake);

} // namespace PComm

int sio_open(int port);
int sio_close(int port);
int sio_ioctl(int port, int baud, int mode);
int sio_flowctrl(int port, int mode);
int sio_DTR(int port, int mode);
int sio_RTS(int port, int mode);
long sio_getbaud(int port);
int sio_GetWriteTimeouts(int port, uint32_t* totalMs);
int sio_SetWriteTimeouts(int port, uint32_t totalMs);
int sio_read(int port, char* buf, int len);
int sio_write(int port, const char* buf, int len);
