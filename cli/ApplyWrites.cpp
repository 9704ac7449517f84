#include "ApplyWrites.h"

#include "ExitCode.h"
#include "ModuleLineCodes.h"
#include "Output.h"
#include "SerialLineCodes.h"

QSerialPort::Parity ParityOfCode(int code) { return SerialParityOfCode(code).value_or(QSerialPort::NoParity); }

QSerialPort::StopBits StopBitsOfCode(int code) { return SerialStopBitsOfCode(code).value_or(QSerialPort::OneStop); }

int BaudOfCode(int code) { return LineCode::BaudOfCode(code).value_or(0); }

namespace {

// "Written before it: offset1, b2." or "Nothing was written before it.", for a failure part way.
QString WrittenSoFar(const QStringList& written)
{
    return written.isEmpty() ? QStringLiteral(" Nothing was written before it.")
                             : QStringLiteral(" Written before it: %1.").arg(written.join(QStringLiteral(", ")));
}

uint16_t RepliedValue(const RtuReply& reply)
{
    return reply.frame.size() >= 6 ? static_cast<uint16_t>(uint8_t(reply.frame[4]) << 8 | uint8_t(reply.frame[5])) : 0;
}

// What a write without a reply did, as the module tells when read back.
enum class WriteFate { Written, NotWritten, Unknown };

struct Place
{
    int station;
    int baud;
    QSerialPort::Parity parity;
    QSerialPort::StopBits stop;
};

Place Here(ModuleSession& session)
{
    const RtuLine& line = session.Line();
    return {session.Station(), line.baud, line.parity, line.stopBits};
}

// The station the module answers at once a station write is done: its new one
// while that fits the address byte; station 0 reaches it always.
int StationAfter(const ValueWrite& w) { return w.value >= 1 && w.value <= 255 ? w.value : 0; }

// Where the module answers once the write is done.
Place PlaceAfter(const Place& before, const ValueWrite& w)
{
    Place after = before;
    if (w.address == Reg::Station && before.station != 0)
        after.station = StationAfter(w);
    if (w.address == Reg::BaudCode)
        after.baud = BaudOfCode(w.value);
    if (w.address == Reg::ParityCode)
        after.parity = ParityOfCode(w.value);
    if (w.address == Reg::StopCode)
        after.stop = StopBitsOfCode(w.value);
    return after;
}

bool GoTo(ModuleSession& session, const Place& place)
{
    session.SetStation(place.station);
    const RtuLine& line = session.Line();
    if (line.baud == place.baud && line.parity == place.parity && line.stopBits == place.stop)
        return true;
    return session.MoveLine(place.baud, place.parity, place.stop);
}

// The register read where the module answers: its value, or none. A late reply
// (the write's own, say), or one that teaches a longer wait, earns the read another go.
std::optional<uint16_t> ReadOne(ModuleSession& session, uint16_t address)
{
    constexpr int kGoes = 3;
    for (int go = 0; go < kGoes; ++go) {
        const int waitMs = session.Master().ReplyWaitMs();
        RtuReply failure;
        const std::optional<QMap<uint16_t, uint16_t>> v = session.Read({address}, failure);
        if (v)
            return v->value(address);
        if (failure.outcome == RequestOutcome::LineGone ||
            (failure.lateMs == 0 && session.Master().ReplyWaitMs() == waitMs))
            break;
    }
    return std::nullopt;
}

// A write that got no reply (or only a late one) is read back before anything is
// said of it: where the module answers once the write is done (a station or line
// write moves it), else where it answered before. The session is left where the
// module answered.
WriteFate ReadBackUnanswered(ModuleSession& session, const ValueWrite& w, uint16_t& holds)
{
    const Place before = Here(session);
    const Place after = PlaceAfter(before, w);
    const bool moves = after.station != before.station || after.baud != before.baud || after.parity != before.parity ||
                       after.stop != before.stop;
    if (moves && GoTo(session, after)) {
        if (const std::optional<uint16_t> v = ReadOne(session, w.address); v && *v == uint16_t(w.value)) {
            holds = *v;
            return WriteFate::Written;
        }
    }
    if (moves && !GoTo(session, before))
        return WriteFate::Unknown;
    const std::optional<uint16_t> v = ReadOne(session, w.address);
    if (!v)
        return WriteFate::Unknown;
    holds = *v;
    // A moving write read back where the module was: still there, so not done.
    return *v == uint16_t(w.value) && !moves ? WriteFate::Written : WriteFate::NotWritten;
}

} // namespace

QString ReadBackDifference(const QString& name, uint16_t address, uint16_t wrote, uint16_t holds)
{
    return QStringLiteral("%1: wrote %2, module holds %3")
        .arg(name, UserValueText(address, wrote), UserValueText(address, holds));
}

ApplyOutcome ApplyWrites(ModuleSession& session, const QList<ValueWrite>& writes)
{
    ApplyOutcome outcome;
    outcome.nowStation = session.Station();
    QStringList written;
    QStringList differ;
    for (const ValueWrite& w : writes) {
        const uint16_t value = static_cast<uint16_t>(w.value);
        const QString where = session.Where();
        const RtuReply reply = session.WriteRegister(w.address, value);
        // (A copy taken for the echo because --echo is given is named as such instead.)
        if (reply.outcome == RequestOutcome::NoReply && !reply.copyTakenForEcho) {
            uint16_t holds = 0;
            const WriteFate fate = ReadBackUnanswered(session, w, holds);
            if (fate != WriteFate::Written) {
                outcome.exitCode = kExitNoReply;
                outcome.failure =
                    QStringLiteral("Writing %1 at %2 failed: %3; %4.")
                        .arg(w.name, where, ReplyFailureText(reply),
                             fate == WriteFate::NotWritten
                                 ? QStringLiteral("read back, it was not written (the module holds %1)")
                                       .arg(UserValueText(w.address, holds))
                                 : QStringLiteral("whether it was written is unknown: the module does not answer")) +
                    WrittenSoFar(written);
                return outcome;
            }
            outcome.notes << QStringLiteral("%1: written (the reply came late).").arg(w.name);
        } else if (!reply.ok()) {
            outcome.exitCode = kExitNoReply;
            outcome.failure =
                QStringLiteral("Writing %1 at %2 failed: %3.").arg(w.name, where, ReplyFailureText(reply)) +
                WrittenSoFar(written);
            return outcome;
        } else if (const uint16_t holds = RepliedValue(reply); holds != value) {
            // The reply carries the value the module took; another one is a read-back
            // difference, not a damaged reply to send again.
            differ << ReadBackDifference(w.name, w.address, value, holds);
            if (w.movesLine || w.address == Reg::Station) {
                // Where the module answers now is not known: nothing more is sent.
                outcome.exitCode = kExitMismatch;
                outcome.failure =
                    QStringLiteral("The module at %1 took another value than written: %2. Nothing "
                                   "more was written.%3")
                        .arg(session.Where(), differ.join(QStringLiteral("; ")))
                        .arg(written.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" Written before it: %1.").arg(written.join(QStringLiteral(", "))));
                return outcome;
            }
        }
        written << w.name;
        const RtuLine& line = session.Line();
        if (w.address == Reg::Station && session.Station() != 0) {
            // The module answers at its new station while that fits the address byte, and at 0 always.
            session.SetStation(StationAfter(w));
            outcome.moved = true;
        } else if (w.address == Reg::Station) {
            outcome.moved = true;
        }
        if (w.address == Reg::Station)
            outcome.nowStation = StationAfter(w);
        if (w.movesLine) {
            const int baud = w.address == Reg::BaudCode ? BaudOfCode(w.value) : line.baud;
            const QSerialPort::Parity parity = w.address == Reg::ParityCode ? ParityOfCode(w.value) : line.parity;
            const QSerialPort::StopBits stop = w.address == Reg::StopCode ? StopBitsOfCode(w.value) : line.stopBits;
            if (!session.MoveLine(baud, parity, stop)) {
                outcome.exitCode = kExitNoReply;
                outcome.failure =
                    session.LastError() + QStringLiteral(" Written: %1.").arg(written.join(QStringLiteral(", ")));
                return outcome;
            }
            outcome.moved = true;
        }
    }
    QList<uint16_t> addresses;
    for (const ValueWrite& w : writes)
        addresses << w.address;
    RtuReply failure;
    const std::optional<QMap<uint16_t, uint16_t>> back = session.Read(addresses, failure);
    if (!back) {
        outcome.exitCode = kExitNoReply;
        outcome.failure = QStringLiteral("Reading back at %1 failed: %2. Written: %3.")
                              .arg(session.Where(), ReplyFailureText(failure), written.join(QStringLiteral(", ")));
        return outcome;
    }
    outcome.readBack = *back;
    for (const ValueWrite& w : writes) {
        const uint16_t holds = back->value(w.address);
        const QString difference = ReadBackDifference(w.name, w.address, static_cast<uint16_t>(w.value), holds);
        if (holds != static_cast<uint16_t>(w.value) && !differ.contains(difference))
            differ << difference;
    }
    if (!differ.isEmpty()) {
        outcome.exitCode = kExitMismatch;
        outcome.failure = QStringLiteral("The module at %1 holds other values than written: %2.")
                              .arg(session.Where(), differ.join(QStringLiteral("; ")));
    }
    return outcome;
}
