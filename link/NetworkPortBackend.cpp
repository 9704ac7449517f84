#include "NetworkPortBackend.h"

#include "DeviceLine.h"
#include "Global.h"
#include "LinePort.h"
#include "LineUrl.h"

using namespace PComm;

struct NetworkPortBackend::Port
{
    QString url;
    LinePort io; // before the line: the line goes first and signals it no more
    std::unique_ptr<ILine> line;
    LineSettings settings;
    long baud = 9600;
    uint32_t writeTimeoutMs = 500;
    bool connected = false;
};

NetworkPortBackend::NetworkPortBackend(std::shared_ptr<PComm::Backend> s) : serial(std::move(s)) {}

NetworkPortBackend::~NetworkPortBackend() = default;

NetworkPortBackend::Port* NetworkPortBackend::find(int port)
{
    const auto it = ports.find(port);
    return it == ports.end() ? nullptr : it->second.get();
}

bool NetworkPortBackend::IsNetwork(int port) { return find(port) || LooksLikeLineUrl(serial->DeviceName(port)); }

// The line's bytes wait for the next poll; its going is kept for HungUp and Reopen.
void NetworkPortBackend::Connect(int port, Port& p)
{
    p.io.Listen(*p.line, [this, port](const SerialError& e) { errors[port] = e; });
}

// Opening a network port checks its URL and connects nothing yet: the port list
// opens and closes every port to see which open, and a connection there would
// make a server that is slow to answer hold the list for seconds, and take a
// device server's one client place for nothing. The connection is made when the
// port is first set or written, as the port object does straight after the open.
int NetworkPortBackend::Open(int port)
{
    if (!IsNetwork(port))
        return serial->Open(port);
    if (find(port)) {
        errors[port] = SerialError::Busy(DeviceName(port), QStringLiteral("already open in this program"));
        return SIO_OPENFAIL;
    }
    auto p = std::make_unique<Port>();
    p->url = DeviceName(port);
    QString problem;
    if (!ParseLineUrl(p->url, problem)) {
        errors[port] = SerialError::Other(p->url, problem);
        return SIO_BADPORT;
    }
    errors[port] = SerialError::Ok(p->url);
    ports.emplace(port, std::move(p));
    return SIO_OK;
}

bool NetworkPortBackend::EnsureConnected(int port, Port& p)
{
    if (p.connected)
        return true;
    p.line = NewLineFor(p.url);
    const SerialError opened = p.line->Open(p.url);
    errors[port] = opened.ok() ? SerialError::Ok(p.url) : opened;
    if (!opened.ok()) {
        p.line.reset();
        return false;
    }
    Connect(port, p);
    p.connected = true;
    return true;
}

int NetworkPortBackend::Close(int port)
{
    const auto it = ports.find(port);
    if (it == ports.end())
        return serial->Close(port);
    if (it->second->line)
        it->second->line->Close();
    ports.erase(it);
    return SIO_OK;
}

int NetworkPortBackend::Ioctl(int port, int baudCode, int mode)
{
    Port* p = find(port);
    if (!p)
        return serial->Ioctl(port, baudCode, mode);
    const int32_t rate = Global::BaudRateOfCode(baudCode);
    if (rate <= 0) {
        errors[port] =
            SerialError::NoLineCode(p->url, QStringLiteral("no line code %1 in the serial library").arg(baudCode));
        return SIO_BADPARM;
    }
    LineSettings settings;
    settings.baud = rate;
    switch (mode & P_EVEN) {
    case P_NONE: settings.parity = ::LineCode::Parity::None; break;
    case P_ODD: settings.parity = ::LineCode::Parity::Odd; break;
    case P_EVEN: settings.parity = ::LineCode::Parity::Even; break;
    default: errors[port] = SerialError::SettingsRefused(p->url, QStringLiteral("no such parity")); return SIO_BADPARM;
    }
    settings.stopBits = (mode & STOP_2) ? ::LineCode::StopBits::Two : ::LineCode::StopBits::One;
    if (!EnsureConnected(port, *p))
        return errors[port].kind == SerialErrorKind::Absent ? SIO_BADPORT : SIO_OPENFAIL;
    if (!p->line->Configure(settings)) {
        errors[port] = SerialError::SettingsRefused(p->url, QStringLiteral("the server did not take the settings"));
        return SIO_BADPARM;
    }
    p->settings = settings;
    p->baud = rate;
    return SIO_OK;
}

int NetworkPortBackend::FlowCtrl(int port, int mode) { return find(port) ? SIO_OK : serial->FlowCtrl(port, mode); }

// A network line has no modem lines of ours to set.
int NetworkPortBackend::DTR(int port, int mode) { return find(port) ? SIO_OK : serial->DTR(port, mode); }

int NetworkPortBackend::RTS(int port, int mode) { return find(port) ? SIO_OK : serial->RTS(port, mode); }

long NetworkPortBackend::GetBaud(int port)
{
    const Port* p = find(port);
    return p ? p->baud : serial->GetBaud(port);
}

int NetworkPortBackend::GetWriteTimeouts(int port, uint32_t& totalMs)
{
    const Port* p = find(port);
    if (!p)
        return serial->GetWriteTimeouts(port, totalMs);
    totalMs = p->writeTimeoutMs;
    return SIO_OK;
}

int NetworkPortBackend::SetWriteTimeouts(int port, uint32_t totalMs)
{
    Port* p = find(port);
    if (!p)
        return serial->SetWriteTimeouts(port, totalMs);
    p->writeTimeoutMs = totalMs;
    return SIO_OK;
}

int NetworkPortBackend::Read(int port, char* buf, int len)
{
    Port* p = find(port);
    if (!p)
        return serial->Read(port, buf, len);
    return p->io.Take(buf, len);
}

int NetworkPortBackend::Write(int port, const char* buf, int len)
{
    Port* p = find(port);
    if (!p)
        return serial->Write(port, buf, len);
    if (p->io.HungUp() || !EnsureConnected(port, *p))
        return SIO_BADPORT;
    p->line->Write(QByteArray(buf, len));
    return len;
}

SerialError NetworkPortBackend::LastError(int port)
{
    if (!IsNetwork(port))
        return serial->LastError(port);
    const auto it = errors.find(port);
    return it == errors.end() ? SerialError{} : it->second;
}

void NetworkPortBackend::RefreshPorts()
{
    if (ports.empty())
        serial->RefreshPorts();
}

bool NetworkPortBackend::HungUp(int port)
{
    const Port* p = find(port);
    return p ? p->io.HungUp() : serial->HungUp(port);
}

int NetworkPortBackend::Reopen(int port)
{
    Port* p = find(port);
    if (!p)
        return serial->Reopen(port);
    if (!p->io.HungUp() || !p->connected)
        return SIO_OK;
    // A new connection, at the settings the port had.
    if (!p->line->Open(p->url).ok() || !p->line->Configure(p->settings))
        return SIO_OPENFAIL;
    p->io.Resumed();
    p->io.DropHeld();
    errors[port] = SerialError::Ok(p->url);
    p->io.Wake();
    return SIO_OK;
}

bool NetworkPortBackend::WatchActivity(int port, std::function<void()> wake)
{
    Port* p = find(port);
    if (!p)
        return serial->WatchActivity(port, std::move(wake));
    p->io.Watch(std::move(wake));
    return true;
}
