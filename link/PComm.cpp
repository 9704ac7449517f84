/*
 * Routes the free sio_* functions and the PComm helpers to one process-wide backend. The backend
 * is looked up afresh on each call, so one given to UseBackend serves from the next call on,
 * without taking over ports opened through the one before.
 */
#include "PComm.h"

#include "NetworkPortBackend.h"
#include "QtSerialBackend.h"

namespace PComm {

namespace {
std::shared_ptr<Backend>& current()
{
    // Built on first use, so a call made while other files' static objects are still being set up
    // finds it ready.
    static std::shared_ptr<Backend> backend;
    return backend;
}
} // namespace

QList<int> Backend::PortNumbers()
{
    QList<int> numbers;
    for (int n = 1; n <= 100; ++n)
        numbers.append(n);
    return numbers;
}

bool Backend::HungUp(int) { return false; }

int Backend::Reopen(int) { return SIO_OK; }

// False tells the caller to go on polling; the callback is dropped uncalled.
bool Backend::WatchActivity(int, std::function<void()>) { return false; }

// A null pointer brings the standard backend back on the next call, because CurrentBackend tests
// for an empty one.
void UseBackend(std::shared_ptr<Backend> backend) { current() = std::move(backend); }

std::shared_ptr<Backend> StandardBackend()
{
    return std::make_shared<NetworkPortBackend>(std::make_shared<QtSerialBackend>());
}

Backend& CurrentBackend()
{
    if (!current())
        current() = StandardBackend();
    return *current();
}

} // namespace PComm

using PComm::CurrentBackend;

int sio_open(int port) { return CurrentBackend().Open(port); }
int sio_close(int port) { return CurrentBackend().Close(port); }
int sio_ioctl(int port, int baud, int mode) { return CurrentBackend().Ioctl(port, baud, mode); }
int sio_flowctrl(int port, int mode) { return CurrentBackend().FlowCtrl(port, mode); }
int sio_DTR(int port, int mode) { return CurrentBackend().DTR(port, mode); }
int sio_RTS(int port, int mode) { return CurrentBackend().RTS(port, mode); }
long sio_getbaud(int port) { return CurrentBackend().GetBaud(port); }
int sio_GetWriteTimeouts(int port, uint32_t* totalMs)
{
    // The local lets totalMs be null. A backend that fails without setting the value yields 0.
    uint32_t value = 0;
    const int r = CurrentBackend().GetWriteTimeouts(port, value);
    if (totalMs)
        *totalMs = value;
    return r;
}
int sio_SetWriteTimeouts(int port, uint32_t totalMs) { return CurrentBackend().SetWriteTimeouts(port, totalMs); }
int sio_read(int port, char* buf, int len) { return CurrentBackend().Read(port, buf, len); }
int sio_write(int port, const char* buf, int len) { return CurrentBackend().Write(port, buf, len); }

SerialError PComm::LastError(int port) { return CurrentBackend().LastError(port); }
bool PComm::HungUp(int port) { return CurrentBackend().HungUp(port); }
bool PComm::WatchActivity(int port, std::function<void()> wake)
{
    return CurrentBackend().WatchActivity(port, std::move(wake));
}
int PComm::Reopen(int port) { return CurrentBackend().Reopen(port); }
