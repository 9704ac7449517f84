/*
 * Turns a stopped calibration run into an exit code and one sentence for the operator; it sends
 * nothing itself. OffsetRunEnd and TwoPointRunEnd look first at the kind of failure, since a
 * refused calculation or a differing read-back needs its own wording, and then at the step where
 * the line failed. Helpers word requests, writes and read-backs from the context's last reply and
 * its list of registers already written. A two-point run that fails in its offset stage is handed
 * on to OffsetRunEnd.
 */
#include "CalibrationSentences.h"

#include "ApplyWrites.h"
#include "ExitCode.h"
#include "Module1.h"
#include "ModuleSession.h"
#include "RegisterMap.h"
#include "RtuFrame.h"

namespace {

// Channels count from 1 and their registers are adjacent: channel 1 gives Offset1 itself, channel
// 2 the register after it. BRegisterOf relies on the same layout.
uint16_t OffsetRegisterOf(int channel) { return Reg::Offset1 + static_cast<uint16_t>(channel - 1); }
uint16_t BRegisterOf(int channel) { return Reg::BValue1 + static_cast<uint16_t>(channel - 1); }

// Why a request got no usable answer, in the master's words for its last transaction.
QString LineReason(const CalibrationContext& c)
{
    const RtuReply& last = c.lastReply;
    // Checked before the reply, because the last reply may be a good one from before the device
    // went. When the reply itself records the hang-up, ReplyFailureText words it instead.
    if (c.deviceGone && !last.hungUp)
        return QStringLiteral("the device went away");
    // The master took the reply; the run found it answers another request.
    if (last.ok())
        return QStringLiteral("a reply that does not answer the request (%1)").arg(GetHEXString(last.frame).trimmed());
    return ReplyFailureText(last);
}

// What a request problem says, and whether it came from the line (exit 1) or before anything was sent.
CalibrationEnd ProblemEnd(ToolRequests::Problem problem, const QString& what, const CalibrationContext& c)
{
    using P = ToolRequests::Problem;
    // There is no default, so a compiler can warn when a new problem is not handled. The cases
    // that break are those whose reason has to be worked out from the last reply.
    switch (problem) {
    case P::BadStation:
    case P::BadValue:
        return {kExitUsage,
                QStringLiteral("%1 at %2: the request does not encode; nothing was sent.").arg(what, c.where)};
    case P::PortClosed:
        return {kExitNoReply, QStringLiteral("%1 at %2 failed: the port is closed.").arg(what, c.where)};
    case P::SearchRunning:
        return {kExitNoReply, QStringLiteral("%1 at %2 failed: a search holds the line.").arg(what, c.where)};
    case P::Interrupted:
        return {kExitNoReply, QStringLiteral("%1 at %2 failed: another request came between.").arg(what, c.where)};
    case P::None:
    case P::DeviceGone:
    case P::NoReply:
    case P::BadReply: break;
    }
    // The three texts are passed in a single arg call, so a percent sign and digit inside one of
    // them is not taken for a placeholder.
    return {kExitNoReply, QStringLiteral("%1 at %2 failed: %3.").arg(what, c.where, LineReason(c))};
}

ToolRequests::Problem ProblemOf(CalibrationRun::Failure f)
{
    using F = CalibrationRun::Failure;
    using P = ToolRequests::Problem;
    switch (f) {
    case F::BadStation: return P::BadStation;
    case F::PortClosed: return P::PortClosed;
    case F::DeviceGone: return P::DeviceGone;
    case F::SearchRunning: return P::SearchRunning;
    case F::NoReply: return P::NoReply;
    case F::Interrupted: return P::Interrupted;
    case F::None:
    case F::Calculation:
    case F::BadReply:
    case F::ReadBackMismatch: break;
    }
    // OffsetRunEnd handles Calculation and ReadBackMismatch before it calls this, so the fallback
    // mainly serves BadReply, the problem for which WriteEnd examines the echo.
    return P::BadReply;
}

// "Nothing was written before it." or "Written before it: b1.", for a write that failed.
QString WrittenBefore(const QStringList& written)
{
    // Both texts begin with a space because they are appended to a finished sentence.
    return written.isEmpty() ? QStringLiteral(" Nothing was written before it.")
                             : QStringLiteral(" Written before it: %1.").arg(written.join(QStringLiteral(", ")));
}

// A write that failed. Its reply may be the echo of the write with another value
// in it: the module took another value (exit 3), not a damaged reply.
CalibrationEnd WriteEnd(ToolRequests::Problem problem, const QString& name, uint16_t address, int wrote,
                        const CalibrationContext& c)
{
    const QByteArray& echo = c.lastReply.frame;
    // A write echo carries the function in byte 1, the address in bytes 2 and 3 and the value in
    // bytes 4 and 5, high byte first. The size check guards those indexes, and the address check
    // keeps the echo of another register from being reported as this one's value. The uint8_t
    // casts stop bytes of 0x80 and above from being sign-extended where char is signed.
    if (problem == ToolRequests::Problem::BadReply && c.lastReply.ok() && echo.size() >= 6 &&
        uint8_t(echo[1]) == ModbusFunction::WriteSingle &&
        (uint16_t(uint8_t(echo[2]) << 8 | uint8_t(echo[3]))) == address) {
        // Bytes 0x0F and 0x6E give 0x0F6E, which is 3950.
        const auto holds = static_cast<uint16_t>(uint8_t(echo[4]) << 8 | uint8_t(echo[5]));
        return {kExitMismatch,
                QStringLiteral("The module at %1 took another value than written: %2.")
                    .arg(c.where, ReadBackDifference(name, address, static_cast<uint16_t>(wrote), holds))};
    }
    CalibrationEnd end = ProblemEnd(problem, QStringLiteral("Writing %1").arg(name), c);
    // An exit for a request that did not encode already says that nothing was sent, so the list is
    // added to line failures alone.
    if (end.exitCode == kExitNoReply)
        end.sentence += WrittenBefore(c.written);
    return end;
}

CalibrationEnd MismatchEnd(const QString& name, uint16_t address, int wrote, std::optional<int> holds,
                           const CalibrationContext& c)
{
    // Both values are compared as 16-bit register contents, so a negative offset is passed in
    // two's complement: -50 becomes 65486.
    return {kExitMismatch, QStringLiteral("The module at %1 holds other values than written: %2.")
                               .arg(c.where, ReadBackDifference(name, address, static_cast<uint16_t>(wrote),
                                                                static_cast<uint16_t>(holds.value_or(0))))};
}

CalibrationEnd ReadBackEnd(ToolRequests::Problem problem, const QString& name, const CalibrationContext& c)
{
    CalibrationEnd end = ProblemEnd(problem, QStringLiteral("Reading back"), c);
    // The run reads back after its write was answered, so this register counts as written along
    // with the earlier ones: b1 in the list and offset1 as the name give "Written: b1, offset1."
    if (end.exitCode == kExitNoReply)
        end.sentence += QStringLiteral(" Written: %1.").arg((c.written + QStringList{name}).join(QStringLiteral(", ")));
    return end;
}

QString ChannelRead(int channel) { return QStringLiteral("Reading channel %1").arg(channel); }

} // namespace

QString TwoPointRefusal(TwoPointError e)
{
    // The texts are fragments without capital or full stop, because TwoPointRunEnd sets them after
    // a colon and ends the sentence itself. None yields an empty string.
    switch (e) {
    case TwoPointError::None: break;
    case TwoPointError::NoReadings: return QStringLiteral("a point has no resistance readings");
    case TwoPointError::TemperatureNotPhysical: return QStringLiteral("a reference is at or below absolute zero");
    case TwoPointError::SameTemperature: return QStringLiteral("both references are the same temperature");
    case TwoPointError::PointsTooClose:
        return QStringLiteral("the references are less than %1 degrees apart").arg(kMinimumSeparationKelvin);
    case TwoPointError::SensorFault: return QStringLiteral("the sensor failed (open, or beyond 65534 ohm) at a point");
    case TwoPointError::ResistanceNotPositive: return QStringLiteral("the sensor reads 0 ohm (shorted) at a point");
    case TwoPointError::ResistanceUnchanged:
        return QStringLiteral("the resistance did not change between the baths: is the sensor in them?");
    case TwoPointError::OutOfRange:
        return QStringLiteral("the B value is outside %1 to %2 (a resistance that rose with the temperature gives "
                              "a negative one)")
            .arg(kBValueRegisterMin)
            .arg(kBValueRegisterMax);
    }
    return {};
}

QString OffsetRefusal(CalibrationError e)
{
    switch (e) {
    case CalibrationError::None: break;
    case CalibrationError::ReferenceNotNumber: return QStringLiteral("the reference is not a number");
    case CalibrationError::NoReadings: return QStringLiteral("no readings");
    case CalibrationError::SensorError: return QStringLiteral("the channel shows a failed sensor");
    // These limits are a signed 16-bit register in hundredths: -32768 to 32767.
    case CalibrationError::OutOfRange: return QStringLiteral("the new offset does not fit -327.68 to 327.67");
    }
    return {};
}

CalibrationEnd OffsetRunEnd(const CalibrationRun& run, CalibrationRun::Failure failure, const CalibrationContext& c)
{
    using F = CalibrationRun::Failure;
    using S = CalibrationRun::Step;
    const CalibrationRun::Outcome& o = run.LastOutcome();
    const QString name = QStringLiteral("offset%1").arg(c.channel);
    const uint16_t address = OffsetRegisterOf(c.channel);
    // Decided before the step is looked at: the line worked here, so wording it as a failed
    // request would mislead.
    if (failure == F::Calculation)
        return {kExitRefused,
                QStringLiteral("Channel %1: no offset written: %2.").arg(c.channel).arg(OffsetRefusal(o.result.error))};
    if (failure == F::ReadBackMismatch)
        return MismatchEnd(name, address, static_cast<int>(o.result.newOffset), o.offsetAfter, c);
    const ToolRequests::Problem problem = ProblemOf(failure);
    switch (run.FailedStep()) {
    case S::ReadId: return ProblemEnd(problem, QStringLiteral("Reading the ID"), c);
    case S::Idle:
    case S::ReadOffset: return ProblemEnd(problem, QStringLiteral("Reading the offset"), c);
    case S::ReadChannel:
    case S::ReadAfter: return ProblemEnd(problem, ChannelRead(c.channel), c);
    case S::WriteOffset: return WriteEnd(problem, name, address, static_cast<int>(o.result.newOffset), c);
    case S::ReadBack: return ReadBackEnd(problem, name, c);
    }
    return {kExitNoReply, QString()};
}

CalibrationEnd TwoPointRunEnd(const TwoPointRun& run, TwoPointRun::Failure failure, bool firstBath,
                              const CalibrationContext& c)
{
    using F = TwoPointRun::Failure;
    using S = TwoPointRun::Step;
    const TwoPointRun::Outcome& o = run.LastOutcome();
    const QString name = QStringLiteral("b%1").arg(c.channel);
    const uint16_t address = BRegisterOf(c.channel);
    // Line is the one failure that goes on to the step switch below; the others return from here.
    switch (failure) {
    case F::None:
    case F::Reference:
    case F::NoFirstPoint:
    case F::OtherModule: // worded by the caller
        return {kExitUsage, QStringLiteral("Channel %1: nothing was sent.").arg(c.channel)};
    case F::Calculation:
        // A first bath only takes readings to keep, so its refusal says nothing was stored; in the
        // second bath the refusal comes before B is written.
        if (firstBath)
            return {kExitRefused, QStringLiteral("Channel %1, first bath: %2; nothing stored.")
                                      .arg(c.channel)
                                      .arg(TwoPointRefusal(o.result.error))};
        return {kExitRefused,
                QStringLiteral("Channel %1: nothing written: %2.").arg(c.channel).arg(TwoPointRefusal(o.result.error))};
    case F::ReadBackMismatch: return MismatchEnd(name, address, o.result.bRegister, o.bAfter, c);
    case F::Offset: {
        // The offset stage starts once B is written and confirmed. Adding its name to a copy of
        // the context lets a failed offset write on channel 1 end with "Written before it: b1."
        CalibrationContext offsetStage = c;
        offsetStage.written << name;
        return OffsetRunEnd(run.OffsetRun(), o.offsetFailure, offsetStage);
    }
    case F::Line: break;
    }
    // This run reports its request problem directly, so no mapping through ProblemOf is needed.
    const ToolRequests::Problem problem = run.LastProblem();
    switch (run.FailedStep()) {
    case S::Idle:
    case S::ReadId: return ProblemEnd(problem, QStringLiteral("Reading the ID"), c);
    case S::ReadResistance: return ProblemEnd(problem, ChannelRead(c.channel), c);
    case S::ReadB: return ProblemEnd(problem, QStringLiteral("Reading the B value"), c);
    case S::WriteB: return WriteEnd(problem, name, address, o.result.bRegister, c);
    case S::ReadBackB:
    case S::Offset: return ReadBackEnd(problem, name, c);
    }
    return {kExitNoReply, QString()};
}
