/*
 * Talks to a module over a serial or network line and puts what happens there into sentences. The
 * constructor sets the observers, Open or Reopen opens the line, and reads and writes then go
 * through the one master with the session's station and patience. Read and ReadEach let PlanBlocks
 * join their addresses into fewer requests. MoveLine changes the settings of the line in use. A
 * failed open or move leaves its sentence in lastError, which only Open prints.
 */
#include "ModuleSession.h"

#include "LineUrl.h"
#include "Messages.h"
#include "Module1.h"

#include <algorithm>

namespace {

// Tells which addresses PlanBlocks may read without being asked to. One that the module does not
// answer could make it refuse the whole block, wanted registers included.
bool KnownToAnswer(uint32_t address)
{
    return address == Reg::Model || address == Reg::Reserved2 || address == Reg::Reserved4 ||
           FindRegister(static_cast<uint16_t>(address));
}

} // namespace

// Copies what concerns the line; the station is left out because it goes into each request. The
// device must have been set by ResolvePort before this.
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

QString PortAndDevice(const LineOptions& options)
{
    // A port given as its full path is its own device and is shown once, while COM3 reads "COM3
    // (/dev/ttyUSB0)".
    if (options.port == options.device || options.device.isEmpty())
        return options.port;
    return QStringLiteral("%1 (%2)").arg(options.port, options.device);
}

QString OpenFailureSentence(const QString& port, const SerialError& error)
{
    // The space and the brackets are part of this text, so the sentences below still read well
    // when the system gave no words of its own.
    const QString system = error.text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error.text);
    // A device server or gateway: the network's reason, and what to look at.
    if (LooksLikeLineUrl(error.device)) {
        if (error.kind == SerialErrorKind::Absent)
            return QStringLiteral("Cannot reach %1: no such host%2; check the host name.").arg(port, system);
        return QStringLiteral("Cannot reach %1%2; check that the server is running and that this port is its.")
            .arg(port, system.isEmpty() ? QStringLiteral(": unknown cause") : system);
    }
    switch (error.kind) {
    case SerialErrorKind::Absent:
        return QStringLiteral("Cannot open %1: the device does not exist%2; check that the adapter is plugged in "
                              "and the path is right.")
            .arg(port, system);
    case SerialErrorKind::PermissionDenied:
        // A group is named only when its members may read and write the device.
        if (!error.group.isEmpty())
            return QStringLiteral("Cannot open %1: permission denied%2; add yourself to the %3 group "
                                  "(sudo adduser $USER %3) and log in again.")
                .arg(port, system, error.group);
        // An unknown holder and root both read "root", which avoids "only root and root may open
        // it".
        return QStringLiteral("Cannot open %1: permission denied%2; only %3 may open it, so an administrator must "
                              "grant access (a udev rule, or a group that may read and write it).")
            .arg(port, system,
                 error.holder.isEmpty() || error.holder == QLatin1String("root")
                     ? QStringLiteral("root")
                     : error.holder + QStringLiteral(" and root"));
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
    // The loop compares each address with the last block only, which works because the addresses
    // ascend.
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    QList<RegisterBlock> blocks;
    for (uint16_t a : addresses) {
        if (!blocks.isEmpty()) {
            RegisterBlock& last = blocks.back();
            // Kept in 32 bits because a block that holds register 65535 ends at 65536.
            const uint32_t end = uint32_t(last.first) + last.count; // first address after the block
            bool bridged = true;
            // For an address right after the block this loop does not run and bridged stays true.
            // With 10 and 13 wanted, 11 and 12 are tested: if both are known the result is one
            // block of four registers, otherwise two blocks of one.
            for (uint32_t g = end; g < a && bridged; ++g)
                bridged = KnownToAnswer(g);
            // Holds a block to 125 registers, the most that one Modbus read may ask for. From
            // first address 0, address 124 still joins and makes the count 125; address 125 starts
            // a new block.
            if (bridged && a - last.first < 125) {
                last.count = static_cast<uint16_t>(a - last.first + 1);
                continue;
            }
        }
        blocks << RegisterBlock{a, 1};
    }
    return blocks;
}

QString ReplyFailureText(const RtuReply& reply)
{
    // The echo cases are told before the outcome is looked at, because their remedy lies with
    // --echo and the adapter.
    if (reply.echoMissing)
        return reply.frame.isEmpty()
                   ? QStringLiteral("the echo of the request did not come (--echo is given; does this adapter echo?)")
                   : QStringLiteral("the echo of the request did not come: %1 came first, which is no echo "
                                    "(--echo is given; does this adapter echo?)")
                         .arg(GetHEXString(reply.frame).trimmed());
    if (reply.copyTakenForEcho)
        return QStringLiteral("only a copy of the request came back, taken for the adapter's echo (--echo is given; "
                              "without an echo that copy is the module's reply: leave --echo out)");
    if (reply.outcome != RequestOutcome::Exception)
        return RtuOutcomeText(reply);
    // clang-format off
    static const QMap<int, const char*> names = {
        {1, "illegal function"},      {2, "illegal data address"},      {3, "illegal data value"},
        {4, "server device failure"}, {5, "acknowledge"},               {6, "server device busy"},
        {8, "memory parity error"},   {10, "gateway path unavailable"},
        {11, "gateway target device failed to respond"},
    };
    // clang-format on
    const char* name = names.value(reply.exceptionCode, nullptr);
    // A code missing from the table, such as 7, gives a null name and gets the general wording; 2
    // reads "Modbus exception 2 (illegal data address)".
    return QStringLiteral("Modbus exception %1 (%2)")
        .arg(reply.exceptionCode)
        .arg(name ? QString::fromLatin1(name) : QStringLiteral("a code the standard does not name"));
}

QString TraceLine(const QTime& time, const RtuFrameEvent& event)
{
    const QString bytes = GetHEXString(event.bytes).trimmed();
    const QString stamp = time.toString(QStringLiteral("HH:mm:ss.zzz"));
    if (event.sent)
        return QStringLiteral("%1 -> %2").arg(stamp, bytes);
    // Microseconds become milliseconds with one decimal: 12340 reads 12.3.
    const auto ms = [](int64_t us) { return QString::number(double(us) / 1000.0, 'f', 1); };
    QString what;
    if (event.late && event.afterEarlierUs >= 0)
        what = QStringLiteral(", %1 ms after the one before it: a late reply, dropped").arg(ms(event.afterEarlierUs));
    else if (event.late)
        what = QStringLiteral(": a late reply, dropped");
    else if (event.dropped)
        what = QStringLiteral(", dropped");
    // A negative time means that there is none to show, so the note on the first byte is left out
    // and only the dropping is told.
    if (event.afterRequestUs < 0)
        return event.dropped ? QStringLiteral("%1 <- %2 (dropped)").arg(stamp, bytes)
                             : QStringLiteral("%1 <- %2").arg(stamp, bytes);
    return QStringLiteral("%1 <- %2 (first byte %3 ms after the request%4)")
        .arg(stamp, bytes, ms(event.afterRequestUs), what);
}

QString LateReplySentence(const RtuLateReply& late, int givenTimeoutMs)
{
    // The -t option is named only when the wait that ran out is the very one given. With -t 200
    // and a wait of 350 ms the sentence speaks of the reply wait instead.
    const QString wait = givenTimeoutMs > 0 && late.waitMs == givenTimeoutMs
                             ? QStringLiteral("-t is %1 ms").arg(late.waitMs)
                             : QStringLiteral("the reply wait was %1 ms").arg(late.waitMs);
    return QStringLiteral("the module answered after %1 ms; %2: its replies are awaited %3 ms from now on, and "
                          "the late reply was not taken.")
        .arg(late.afterMs)
        .arg(wait)
        .arg(late.newWaitMs);
}

// Two or more stations select the Sweep patience. A list that comes down to one station, such as
// "5-5", counts as a single module.
ModuleSession::ModuleSession(const LineOptions& options)
    : options(options), station(options.station),
      patience(options.stations.size() > 1 ? RtuPatience::Sweep : RtuPatience::Full)
{
    if (options.trace)
        master.SetFrameObserver([](const RtuFrameEvent& e) { PrintTrace(TraceLine(QTime::currentTime(), e)); });
    // The time-out is copied into the observer, so the sentence compares with the value given at
    // the start. Both observers are set before the line opens and so miss no frame.
    master.SetLateObserver(
        [given = options.timeoutMs](const RtuLateReply& late) { PrintError(LateReplySentence(late, given)); });
}

bool ModuleSession::Open()
{
    if (Reopen())
        return true;
    PrintError(lastError);
    return false;
}

bool ModuleSession::Reopen()
{
    // The line is built from the session's own options, so settings made by MoveLine hold for a
    // later opening too.
    const SerialError e = master.Open(LineOf(options));
    if (e.ok()) {
        lastError.clear();
        return true;
    }
    lastError = OpenFailureSentence(PortAndDevice(options), e);
    return false;
}

PartialRead ModuleSession::ReadEach(const QList<uint16_t>& addresses)
{
    PartialRead read;
    // Unlike Read, this goes on after a failed block and keeps the block with its reply, so one
    // refused range does not cost the other values.
    for (const RegisterBlock& b : PlanBlocks(addresses)) {
        const RtuReply reply = ReadBlock(b.first, b.count);
        if (!reply.ok()) {
            read.failed << std::pair{b, reply};
            continue;
        }
        const QList<uint16_t> regs = reply.Registers();
        for (int i = 0; i < regs.size(); ++i)
            read.values.insert(static_cast<uint16_t>(b.first + i), regs[i]);
    }
    return read;
}

std::optional<uint16_t> ModuleSession::ReadHardwareId(QString& error)
{
    RtuReply failure;
    // Read fills failure only when it returns nothing, which is the one case that uses it here.
    const auto v = Read({Reg::HardwareId}, failure);
    if (!v) {
        error = QStringLiteral("Reading the ID at %1 failed: %2.").arg(Where(), ReplyFailureText(failure));
        return std::nullopt;
    }
    return v->value(Reg::HardwareId);
}

RtuReply ModuleSession::ReadBlock(uint16_t first, uint16_t count)
{
    return master.Transact(ReadRequest(static_cast<uint8_t>(station), first, count), patience);
}

std::optional<QMap<uint16_t, uint16_t>> ModuleSession::Read(const QList<uint16_t>& addresses, RtuReply& failure)
{
    QMap<uint16_t, uint16_t> values;
    // The first failed block ends the reading and drops the values gathered so far, so the caller
    // never gets a partial map. Registers that PlanBlocks bridged are in the result as well,
    // though nobody asked for them.
    for (const RegisterBlock& b : PlanBlocks(addresses)) {
        const RtuReply reply = master.Transact(ReadRequest(static_cast<uint8_t>(station), b.first, b.count), patience);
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
    // The outcome is left to the caller: a refused write prints nothing and does not touch
    // lastError.
    return master.Transact(WriteSingleRequest(static_cast<uint8_t>(station), address, value), patience);
}

bool ModuleSession::MoveLine(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stop)
{
    // The options are changed before the master is asked and stay changed if it refuses, so a
    // following Reopen uses the new settings, not the old ones.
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
    // The settings shown are those the master holds, not those in the options, which can differ
    // after a refused MoveLine.
    return QStringLiteral("%1 at %2, station %3")
        .arg(PortAndDevice(options), LineSummary(master.Line().baud, master.Line().parity, master.Line().stopBits))
        .arg(station);
}
