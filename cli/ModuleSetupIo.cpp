/*
 * Turns the signal-driven set-up transfer into plain calls that return a set-up or a sentence. Run
 * starts a SetupTransfer on the line's sources, waits in a JobLoop for one of its ending signals
 * and hands back what the signals left in a Transfer. The write path computes the plan for itself
 * as well, so that the count of finished requests tells which registers were written and which one
 * failed. The line object is shared throughout: its last reply words a failure, and its station
 * follows the module.
 */
#include "ModuleSetupIo.h"

#include "ApplyWrites.h"
#include "ExitCode.h"
#include "ModuleSession.h"
#include "SetupTransfer.h"

namespace {

// Why the transfer stopped, in the command line's words.
QString FailureText(const JobLine& line, const SetupFailure& failure)
{
    // The line's last reply says more than the failure kind does, so it is preferred for these
    // kinds; the second switch words the rest.
    switch (failure.kind) {
    case SetupFailure::Kind::NoReply:
    case SetupFailure::Kind::Exception:
    case SetupFailure::Kind::WrongReply:
    case SetupFailure::Kind::DeviceGone:
    case SetupFailure::Kind::Interrupted:
        // A reply that was never attempted, or that went well, cannot explain the failure; the
        // general wording below is used then.
        if (line.LastReply().attempts > 0 && !line.LastReply().ok())
            return ReplyFailureText(line.LastReply());
        break;
    default: break;
    }
    switch (failure.kind) {
    case SetupFailure::Kind::NoReply: return QStringLiteral("no reply");
    // Only the exception code is at hand here, so a reply is built around it to get
    // ReplyFailureText's wording.
    case SetupFailure::Kind::Exception: {
        RtuReply refused;
        refused.outcome = RequestOutcome::Exception;
        refused.exceptionCode = failure.exceptionCode;
        return ReplyFailureText(refused);
    }
    case SetupFailure::Kind::DeviceGone: return QStringLiteral("the device went away");
    case SetupFailure::Kind::PortClosed: return QStringLiteral("the port is closed");
    case SetupFailure::Kind::Interrupted: return QStringLiteral("the replies kept failing their check");
    case SetupFailure::Kind::Refused:
    case SetupFailure::Kind::NoRequest: return QStringLiteral("the value does not fit a request");
    case SetupFailure::Kind::LineNotFollowed: return line.LastError();
    default: return QStringLiteral("the reply does not answer the request");
    }
}

// What the signals of one transfer left behind. Only Failed sets failure, so callers test it
// before they use setup.
struct Transfer
{
    std::optional<ModuleSetup> setup;
    QString station; // where the module answers after a write
    std::optional<SetupFailure> failure;
    int done = 0; // requests done before the one under way
};

// Runs the transfer started by start until it ends.
Transfer Run(JobLine& line, const std::function<void(SetupTransfer&)>& start)
{
    SetupTransfer transfer(line.Sources());
    transfer.SetReads(SetupReads::AllAtTheStation);
    // The master has tried each request as often as --retries says.
    transfer.SetResends(0);
    Transfer t;
    QObject::connect(&transfer, &SetupTransfer::Progress, [&t](int done, int) { t.done = done; });
    QObject::connect(&transfer, &SetupTransfer::SetupRead, [&t](const ModuleSetup& s) { t.setup = s; });
    QObject::connect(&transfer, &SetupTransfer::Written, [&t](const ModuleSetup& s, const QString& station) {
        t.setup = s;
        t.station = station;
    });
    QObject::connect(&transfer, &SetupTransfer::Failed, [&t](const SetupFailure& f) { t.failure = f; });
    JobLoop loop;
    loop.EndOn(&transfer, &SetupTransfer::SetupRead);
    loop.EndOn(&transfer, &SetupTransfer::Written);
    loop.EndOn(&transfer, &SetupTransfer::Failed);
    // Started only after the handlers and endings are connected: a signal sent from within start
    // would otherwise miss them.
    start(transfer);
    loop.Run();
    return t;
}

// "Written before it: offset1, b2." or "Nothing was written before it.", for a failure part way.
QString WrittenSoFar(const QStringList& written)
{
    // Both texts begin with a space because they are appended to a finished sentence.
    return written.isEmpty() ? QStringLiteral(" Nothing was written before it.")
                             : QStringLiteral(" Written before it: %1.").arg(written.join(QStringLiteral(", ")));
}

} // namespace

// The error text is set only on failure; on success the caller's string stays as it was.
std::optional<ModuleSetup> ReadModuleSetup(JobLine& line, QString& error)
{
    const Transfer t = Run(line, [&line](SetupTransfer& transfer) { transfer.Read(line.StationText()); });
    if (t.failure) {
        error = QStringLiteral("Reading the set-up at %1 failed: %2.").arg(line.Where(), FailureText(line, *t.failure));
        return std::nullopt;
    }
    return t.setup;
}

SetupWriteOutcome WriteModuleSetup(JobLine& line, const ModuleSetup& current, const ModuleSetup& wanted,
                                   bool keepStation)
{
    // Takes the same set-ups and keepStation as transfer.Write below: done is used as an index
    // into this list, and a different plan would name the wrong registers.
    const QList<SetupWrite> plan = SetupWritePlan(current, wanted, keepStation);
    // The module runs the line settings it holds: the port follows from there.
    const LineCodes now{current.baudCode, current.stopCode, current.parityCode};
    const Transfer t = Run(
        line, [&](SetupTransfer& transfer) { transfer.Write(current, wanted, line.StationText(), now, keepStation); });
    SetupWriteOutcome outcome;
    QStringList written;
    // The limit is there because done may run past the writes. With a plan of three and done = 2,
    // plan[0] and plan[1] were written and plan[2] is the one that failed.
    for (qsizetype i = 0; i < std::min<qsizetype>(t.done, plan.size()); ++i) {
        written << plan[i].key;
        // The transfer followed the module to its new station; so does the line.
        if (plan[i].address == Reg::Station)
            line.SetStation(StationAfterWrite(plan[i].value));
    }
    if (!t.failure) {
        line.SetStation(t.station.toInt());
        outcome.readBack = t.setup;
        return outcome;
    }
    const SetupFailure& f = *t.failure;
    // Stands for each failure below except the wrong echo, which replaces it with kExitMismatch.
    outcome.exitCode = kExitNoReply;
    // Has to come before plan[t.done] is read, as there is no such entry in this case. An empty
    // plan also lands here with done = 0; nothing was written then, so the sentence speaks of
    // reading, not of reading back.
    if (t.done >= plan.size()) {
        // Every write went out: the read-back failed, where the module answers now.
        outcome.failure =
            written.isEmpty()
                ? QStringLiteral("Reading the set-up at %1 failed: %2.").arg(line.Where(), FailureText(line, f))
                : QStringLiteral("Reading back at %1 failed: %2. Written: %3.")
                      .arg(line.Where(), FailureText(line, f), written.join(QStringLiteral(", ")));
        return outcome;
    }
    const SetupWrite& failed = plan[t.done];
    // Six bytes are needed to reach the value; a shorter frame gets the general sentence at the
    // end.
    if (f.kind == SetupFailure::Kind::WrongReply && line.LastReply().verdict == ReplyVerdict::WrongEcho &&
        line.LastReply().frame.size() >= 6) {
        // The reply carries the value the module took: a difference, and where the
        // module answers after it is not known, so nothing more was written.
        const QByteArray& reply = line.LastReply().frame;
        // The value's high byte comes first: 01 and 2C give 300. The uint8_t casts keep a byte of
        // 0x80 or more from being sign-extended where char is signed.
        const uint16_t holds = static_cast<uint16_t>(uint8_t(reply[4]) << 8 | uint8_t(reply[5]));
        outcome.exitCode = kExitMismatch;
        outcome.failure =
            QStringLiteral("The module at %1 took another value than written: %2. Nothing more was written.%3")
                .arg(line.Where(), ReadBackDifference(failed.key, failed.address, failed.value, holds),
                     written.isEmpty() ? QString()
                                       : QStringLiteral(" Written before it: %1.").arg(written.join(u", ")));
        return outcome;
    }
    // The failed write is not in done, yet its key joins the written ones: what failed is
    // following the module to its new settings, not the write itself.
    if (f.kind == SetupFailure::Kind::LineNotFollowed) {
        outcome.failure = line.LastError() + QStringLiteral(" Written: %1.").arg((written << failed.key).join(u", "));
        return outcome;
    }
    outcome.failure =
        QStringLiteral("Writing %1 at %2 failed: %3.").arg(failed.key, line.Where(), FailureText(line, f)) +
        WrittenSoFar(written);
    return outcome;
}

// The station is checked first, so a set-up that fails both checks is refused for its station.
// With checkStation false only the stop bits count.
std::optional<QString> SetupRefusal(const ModuleSetup& setup, bool checkStation)
{
    if (checkStation && (setup.station < 1 || setup.station > kHighestStation))
        return QStringLiteral("The key \"station\" holds %1; on the command line a station is 1 to 247.")
            .arg(setup.station);
    // Code 1 stands for 1.5 stop bits, not for one.
    if (setup.stopCode == 1)
        return QStringLiteral("The file's stop bits are 1.5 (\"stop\": 1.5, or \"stop-code\": 1), which the serial "
                              "line here cannot run; they must be 1 or 2.");
    return std::nullopt;
}
