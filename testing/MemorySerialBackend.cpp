/*
 * Answers the serial library's calls from a map of in-memory ports, each holding both the test's
 * script and the record of what was done to it. Calls that need an open line go through openPort
 * and fail with SIO_BADPORT, or false, without one. Scripted failures pass through fails, which
 * leaves the error where LastError finds it. Bytes fed by the test or by the onWrite peer wait in
 * incoming until Read takes them.
 */
#include "MemorySerialBackend.h"

#include "Global.h"

#include <algorithm>
#include <cstring>

using namespace PComm;

// An existing port comes back with its script and record untouched. The reference survives later
// additions, as map nodes do not move, and ends with RemovePort.
MemorySerialBackend::Port& MemorySerialBackend::AddPort(int number) { return ports[number]; }

void MemorySerialBackend::RemovePort(int number)
{
    const auto it = ports.find(number);
    if (it == ports.end())
        return;
    // The watcher of an open port learns of it at its next read.
    const std::function<void()> wake = std::move(it->second.wake);
    // Erasing destroys the Port, so the callback was moved out first. It runs after the erase, and
    // a Read made from it already gets SIO_BADPORT.
    ports.erase(it);
    if (wake)
        wake();
}

MemorySerialBackend::Port* MemorySerialBackend::Find(int number)
{
    const auto it = ports.find(number);
    return it == ports.end() ? nullptr : &it->second;
}

QByteArray MemorySerialBackend::AllWritten() const { return allWritten; }

MemorySerialBackend::Port* MemorySerialBackend::openPort(int number)
{
    Port* p = Find(number);
    return p && p->isOpen ? p : nullptr;
}

bool MemorySerialBackend::fails(int number, Port& port, const SerialError& scripted)
{
    // Stored even when nothing is scripted, so a call that passes clears the previous error.
    port.lastError = scripted;
    port.lastError.device = DeviceName(number);
    return !scripted.ok();
}

int MemorySerialBackend::Open(int port)
{
    Port* p = Find(port);
    if (!p)
        return SIO_BADPORT;
    ++p->openCalls;
    if (p->isOpen || !p->opens) {
        p->lastError = SerialError::Busy(DeviceName(port), QStringLiteral("busy"));
        return SIO_OPENFAIL;
    }
    // A device scripted as Absent answers like a number that has no port.
    if (fails(port, *p, p->openError))
        return p->openError.kind == SerialErrorKind::Absent ? SIO_BADPORT : SIO_OPENFAIL;
    p->isOpen = true;
    return SIO_OK;
}

int MemorySerialBackend::Close(int port)
{
    Port* p = Find(port);
    if (!p)
        return SIO_BADPORT;
    ++p->closeCalls;
    p->isOpen = false;
    // Feed on a closed port must not reach the old watcher. The bytes and settings stay for the
    // test to inspect.
    p->wake = nullptr;
    return SIO_OK;
}

int MemorySerialBackend::Ioctl(int port, int baudCode, int mode)
{
    Port* p = openPort(port);
    if (!p)
        return SIO_BADPORT;
    if (Global::BaudRateOfCode(baudCode) <= 0) {
        p->lastError = SerialError::NoLineCode(DeviceName(port), QStringLiteral("no line code"));
        return SIO_BADPARM;
    }
    if (p->refusesSettings) {
        p->lastError = SerialError::SettingsRefused(DeviceName(port), QStringLiteral("settings refused"));
        return SIO_BADPARM;
    }
    if (fails(port, *p, p->settingsError))
        return SIO_BADPARM;
    // Stored after all the checks, so a refused call keeps the earlier settings.
    p->baudCode = baudCode;
    p->mode = mode;
    return SIO_OK;
}

int MemorySerialBackend::FlowCtrl(int port, int mode)
{
    Port* p = openPort(port);
    if (!p)
        return SIO_BADPORT;
    p->flow = mode;
    return SIO_OK;
}

int MemorySerialBackend::DTR(int port, int mode)
{
    Port* p = openPort(port);
    if (!p)
        return SIO_BADPORT;
    p->dtr = mode;
    return SIO_OK;
}

int MemorySerialBackend::RTS(int port, int mode)
{
    Port* p = openPort(port);
    if (!p)
        return SIO_BADPORT;
    p->rts = mode;
    return SIO_OK;
}

long MemorySerialBackend::GetBaud(int port)
{
    Port* p = openPort(port);
    if (!p)
        return SIO_BADPORT;
    return p->reportedBaud >= 0 ? p->reportedBaud : Global::BaudRateOfCode(p->baudCode);
}

int MemorySerialBackend::GetWriteTimeouts(int port, uint32_t& totalMs)
{
    Port* p = openPort(port);
    if (!p)
        return SIO_BADPORT;
    totalMs = p->writeTimeoutMs;
    return SIO_OK;
}

int MemorySerialBackend::SetWriteTimeouts(int port, uint32_t totalMs)
{
    Port* p = openPort(port);
    if (!p)
        return SIO_BADPORT;
    p->writeTimeoutMs = totalMs;
    p->writeTimeoutsSet.append(totalMs);
    return SIO_OK;
}

int MemorySerialBackend::Read(int port, char* buf, int len)
{
    Port* p = openPort(port);
    if (!p)
        return SIO_BADPORT;
    if (p->hungUp)
        return 0;
    ++p->reads;
    // A read error returns 0 just like an empty line; LastError tells the two apart.
    if (!p->readError.ok()) {
        fails(port, *p, p->readError);
        return 0;
    }
    if (!p->lastError.ok())
        p->lastError = {};
    // With 15 bytes waiting and len 10, the first call gives 10, the next 5, then 0.
    const int n = static_cast<int>(std::min<qsizetype>(len, p->incoming.size()));
    if (n > 0) {
        std::memcpy(buf, p->incoming.constData(), static_cast<size_t>(n));
        p->incoming.remove(0, n);
    }
    return n;
}

int MemorySerialBackend::Write(int port, const char* buf, int len)
{
    Port* p = openPort(port);
    if (!p)
        return SIO_BADPORT;
    if (p->hungUp) {
        p->lastError = SerialError::LineVanished(DeviceName(port), QStringLiteral("hung up"));
        return SIO_BADPORT;
    }
    if (fails(port, *p, p->writeError))
        return SIO_BADPORT;
    const QByteArray data(buf, len);
    p->written += data;
    allWritten += data;
    // Runs after the records are updated and before Write returns, so an answer it feeds can be
    // read at once.
    if (p->onWrite)
        p->onWrite(*p, data);
    return len;
}

bool MemorySerialBackend::HungUp(int port)
{
    const Port* p = openPort(port);
    return p && p->hungUp;
}

int MemorySerialBackend::Reopen(int port)
{
    Port* p = openPort(port);
    if (!p)
        return SIO_BADPORT;
    // Unplug sets hungUp, and PlugBackIn restores present alone, so the line stays dead until this
    // call succeeds.
    if (!p->hungUp)
        return SIO_OK;
    if (!p->present)
        return SIO_OPENFAIL;
    p->hungUp = false;
    p->lastError = {};
    p->Stir();
    return SIO_OK;
}

bool MemorySerialBackend::WatchActivity(int port, std::function<void()> wake)
{
    Port* p = openPort(port);
    if (!tellsActivity || !p)
        return false;
    p->wake = std::move(wake);
    return true;
}

QString MemorySerialBackend::DeviceName(int port)
{
    return Find(port) ? QStringLiteral("memory:%1").arg(port) : QString();
}

SerialError MemorySerialBackend::LastError(int port)
{
    // Find, not openPort: a failed Open leaves the port closed, and its error must still be
    // readable.
    const Port* p = Find(port);
    if (!p)
        return SerialError::Absent(QString(), QStringLiteral("COM%1 stands for no device").arg(port));
    return p->lastError;
}

QList<int> MemorySerialBackend::PortNumbers()
{
    QList<int> numbers;
    // The map is ordered by number, so the list is ascending, closed ports included.
    for (const auto& entry : ports)
        numbers.append(entry.first);
    return numbers;
}
