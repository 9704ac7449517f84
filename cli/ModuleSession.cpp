#include "ModuleSession.h"

#include "Messages.h"

#include <algorithm>

namespace {

bool KnownToAnswer(uint32_t address)
{
    return address == Reg::Model || address == Reg::Reserved2 || address == Reg::Reserved4 ||
           FindRegister(static_cast<uint16_t>(address));
}

RtuLine LineOf(const LineOptions& o)
{
    RtuLine line;
    line.device = o.device;
    line.baud = o.baud;
    line.parity = o.parity;
    line.stopBits = o.stopBits;
    line.timeoutMs = o.timeoutMs;
    line.retries = o.retries;
    line.echo = o.echo;
    line.turnaroundMs = o.turnaroundMs;
    return line;
}

} // namespace

QString PortAndDevice(const LineOptions& options)
{
    if (options.port == options.device || options.device.isEmpty())
        return options.port;
    return QStringLiteral("%1 (%2)").arg(options.port, options.device);
}

QString OpenFailureSentence(const QString& port, const SerialError& error)
{
    const QString system = error.text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error.text);
    switch (error.kind) {
    case SerialErrorKind::Absent:
        return QStringLiteral("Cannot open %1: the device does not exist%2; check that the adapter is plugged in "
                              "and the path is right.")
            .arg(port, system);
    case SerialErrorKind::PermissionDenied: {
        const QString group = error.group.isEmpty() ? QStringLiteral("dialout") : error.group;
        return QStringLiteral("Cannot open %1: permission denied%2; add yourself to the %3 group "
                              "(sudo adduser $USER %3) and log in again.")
            .arg(port, system, group);
    }
    case SerialErrorKind::Busy:
        return error.holder.isEmpty()
                   ? QStringLiteral("Cannot open %1: the port is busy%2; another program holds it.").arg(port, system)
                   : QStringLiteral("Cannot open %1: the port is busy; %2 holds it.").arg(port, error.holder);
    case SerialErrorKind::SettingsRefused:
        return QStringLiteral("Cannot open %1: the line refused its settings%2.").arg(port, system);
    case SerialErrorKind::NoLineCode:
        return QStringLiteral("Cannot open %1: the serial line has no code for this rate%2.").arg(port, system);
    default:
        return QStringLiteral("Cannot open %1%2.")
            .arg(port, system.isEmpty() ? QStringLiteral(": unknown cause") : system);
    }
}

QList<RegisterBlock> PlanBlocks(QList<uint16_t> addresses)
{
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    QList<RegisterBlock> blocks;
    for (uint16_t a : addresses) {
        if (!blocks.isEmpty()) {
            RegisterBlock& last = blocks.back();
            const uint32_t end = uint32_t(last.first) + last.count; // first address after the block
            bool bridged = true;
            for (uint32_t g = end; g < a && bridged; ++g)
                bridged = KnownToAnswer(g);
            if (bridged && a - last.first < 125) {
                last.count = static_cast<uint16_t>(a - last.first + 1);
                continue;
            }
        }
        blocks << RegisterBlock{a, 1};
    }
    return blocks;
}

ModuleSession::ModuleSession(const LineOptions& options) : options(options), station(options.station) {}

bool ModuleSession::Open()
{
    if (Reopen())
        return true;
    PrintError(lastError);
    return false;
}

bool ModuleSession::Reopen()
{
    const SerialError e = master.Open(LineOf(options));
    if (e.ok()) {
        lastError.clear();
        return true;
    }
    lastError = OpenFailureSentence(PortAndDevice(options), e);
    return false;
}

std::optional<QMap<uint16_t, uint16_t>> ModuleSession::Read(const QList<uint16_t>& addresses, RtuReply& failure)
{
    QMap<uint16_t, uint16_t> values;
    for (const RegisterBlock& b : PlanBlocks(addresses)) {
        const RtuReply reply = master.Transact(ReadRequest(static_cast<uint8_t>(station), b.first, b.count));
        if (!reply.ok()) {
            failure = reply;
            return std::nullopt;
        }
        const QList<uint16_t> regs = reply.Registers();
        for (int i = 0; i < regs.size(); ++i)
            values.insert(static_cast<uint16_t>(b.first + i), regs[i]);
    }
    return values;
}

RtuReply ModuleSession::WriteRegister(uint16_t address, uint16_t value)
{
    return master.Transact(WriteSingleRequest(static_cast<uint8_t>(station), address, value));
}

bool ModuleSession::MoveLine(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stop)
{
    options.baud = baud;
    options.parity = parity;
    options.stopBits = stop;
    const SerialError e = master.Change(baud, parity, stop);
    if (!e.ok())
        lastError = OpenFailureSentence(PortAndDevice(options), e);
    return e.ok();
}

QString ModuleSession::Where() const
{
    return QStringLiteral("%1 at %2, station %3")
        .arg(PortAndDevice(options), LineSummary(master.Line().baud, master.Line().parity, master.Line().stopBits))
        .arg(station);
}
