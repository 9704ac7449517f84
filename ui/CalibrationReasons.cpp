/*
 * Turns the outcome of a calibration, or of the check after it, into a short English phrase that
 * does not pass through translation. An empty string stands for no failure. The functions build on
 * each other: line problems are worded in one place and reused by the one-point, two-point and
 * check texts, and the two-point text embeds the one-point text for its offset step. Phrases about
 * the check start with "check: ", which sets them apart from failures of the calibration itself.
 */
#include "CalibrationReasons.h"

#include "CalibrationRecord.h"

// The wording shared by the other functions here. The switch has no default, so a compiler that
// checks enum switches can point out a new problem without a text; None leaves the switch and
// gives the empty string.
QString RequestProblemReason(ToolRequests::Problem problem)
{
    switch (problem) {
    case ToolRequests::Problem::None: break;
    case ToolRequests::Problem::BadStation: return QStringLiteral("the station address is not 0 to 255; nothing sent");
    case ToolRequests::Problem::BadValue: return QStringLiteral("a value did not encode; nothing sent");
    case ToolRequests::Problem::PortClosed: return QStringLiteral("the port is not open");
    case ToolRequests::Problem::DeviceGone: return QStringLiteral("the port's device is gone");
    case ToolRequests::Problem::SearchRunning: return QStringLiteral("an auto-search held the line");
    case ToolRequests::Problem::NoReply: return QStringLiteral("no reply");
    case ToolRequests::Problem::BadReply: return QStringLiteral("an invalid reply");
    case ToolRequests::Problem::Interrupted: return QStringLiteral("interrupted by a request of the main window");
    }
    return QString();
}

// The result is looked at only when the calculation failed; for other failures its contents do not
// matter.
QString OnePointReason(CalibrationRun::Failure failure, const CalibrationResult& result)
{
    using F = CalibrationRun::Failure;
    switch (failure) {
    case F::None: break;
    case F::Calculation:
        switch (result.error) {
        case CalibrationError::ReferenceNotNumber: return QStringLiteral("the reference is not a number");
        case CalibrationError::SensorError: return QStringLiteral("the channel shows a failed sensor");
        // The limits are those of a signed 16-bit number of hundredths: -32768 is -327.68 and
        // 32767 is 327.67.
        case CalibrationError::OutOfRange: return QStringLiteral("the new offset does not fit -327.68 to 327.67");
        // A calculation failure with no error recorded is worded like one without readings.
        case CalibrationError::NoReadings:
        case CalibrationError::None: return QStringLiteral("no readings");
        }
        break;
    // These failures match the request problems one to one, so they are passed on and a line fault
    // reads the same in both kinds of calibration.
    case F::BadStation: return RequestProblemReason(ToolRequests::Problem::BadStation);
    case F::PortClosed: return RequestProblemReason(ToolRequests::Problem::PortClosed);
    case F::DeviceGone: return RequestProblemReason(ToolRequests::Problem::DeviceGone);
    case F::SearchRunning: return RequestProblemReason(ToolRequests::Problem::SearchRunning);
    case F::NoReply: return RequestProblemReason(ToolRequests::Problem::NoReply);
    case F::BadReply: return RequestProblemReason(ToolRequests::Problem::BadReply);
    case F::Interrupted: return RequestProblemReason(ToolRequests::Problem::Interrupted);
    case F::ReadBackMismatch: return QStringLiteral("the module holds another offset than written");
    }
    return QString();
}

// Which argument counts depends on the failure: problem is read only for Line, and outcome for the
// read-back, offset and calculation cases.
QString TwoPointReason(TwoPointRun::Failure failure, const TwoPointRun::Outcome& outcome, ToolRequests::Problem problem)
{
    using F = TwoPointRun::Failure;
    switch (failure) {
    case F::None: break;
    case F::Reference: return QStringLiteral("a reference is not a number");
    case F::NoFirstPoint: return QStringLiteral("no first point taken");
    case F::OtherModule: return QStringLiteral("not the module of the first point; nothing written");
    case F::Line: return RequestProblemReason(problem);
    case F::ReadBackMismatch:
        // Shows both values, for example "b: wrote 3950, module holds 3435". If no value was read
        // back, the text ends after "holds".
        return QStringLiteral("b: wrote %1, module holds %2")
            .arg(outcome.result.bRegister)
            .arg(outcome.bAfter ? QString::number(*outcome.bAfter) : QString());
    // By this point the new B value is already in the module, and the text says so before giving
    // the offset's own failure. An offset step without a reply gives "B written; offset: no
    // reply".
    case F::Offset:
        return QStringLiteral("B written; offset: %1").arg(OnePointReason(outcome.offsetFailure, outcome.offsetResult));
    case F::Calculation:
        switch (outcome.result.error) {
        case TwoPointError::None:
        case TwoPointError::NoReadings: return QStringLiteral("a point has no resistance readings");
        case TwoPointError::TemperatureNotPhysical: return QStringLiteral("a reference is at or below absolute zero");
        case TwoPointError::SameTemperature: return QStringLiteral("both references are the same temperature");
        case TwoPointError::PointsTooClose:
            return QStringLiteral("the references are less than %1 degrees apart").arg(kMinimumSeparationKelvin);
        case TwoPointError::SensorFault:
            return QStringLiteral("the sensor failed (open, or beyond 65534 ohm) at a point");
        case TwoPointError::ResistanceNotPositive: return QStringLiteral("the sensor reads 0 ohm (shorted) at a point");
        case TwoPointError::ResistanceUnchanged:
            return QStringLiteral("the resistance did not change between the baths");
        case TwoPointError::OutOfRange:
            // The calculated B value is rounded to a whole number for the text, like the register
            // limits it is shown against.
            return QStringLiteral("the B value %1 is outside %2 to %3")
                .arg(qRound64(outcome.result.bValue))
                .arg(kBValueRegisterMin)
                .arg(kBValueRegisterMax);
        }
        break;
    }
    return QString();
}

// Tells a cancel during the check from one during the calibration, since the check comes after the
// calibration's own work.
QString CancelledReason(bool checking)
{
    return checking ? QStringLiteral("check: cancelled by the operator") : QStringLiteral("cancelled by the operator");
}

QString CheckProblemReason(ToolRequests::Problem problem)
{
    // Expects a real problem: with None the text would be the bare prefix.
    return QStringLiteral("check: ") + RequestProblemReason(problem);
}

namespace {

// Words one channel's verdict without the "check: " prefix, which CheckReason puts once before the
// joined text. The reference is used only for the tolerance case.
QString ChannelReason(int channel, const ChannelCheck& c, int64_t reference)
{
    switch (c.verdict) {
    case ChannelVerdict::Pass: break;
    case ChannelVerdict::NoReadings: return QStringLiteral("ch%1: no readings").arg(channel);
    case ChannelVerdict::SensorFault: return QStringLiteral("ch%1: sensor fault").arg(channel);
    case ChannelVerdict::ResistanceImplausible:
        return QStringLiteral("ch%1: resistance outside %2 to %3 ohm")
            .arg(channel)
            .arg(kPlausibleOhmsMin)
            .arg(kPlausibleOhmsMax);
    case ChannelVerdict::OutsideTolerance:
        return QStringLiteral("ch%1: outside the tolerance (%2%3 from %4)")
            .arg(channel)
            .arg(c.deviationHundredths >= 0 ? QStringLiteral("+") : QString())
            .arg(HundredthsRecordText(c.deviationHundredths), HundredthsRecordText(reference));
    }
    return QString();
}

} // namespace

// Reports both channels, not just the first to fail. A sensor fault on channel 1 and no readings
// on channel 2 give "check: ch1: sensor fault; ch2: no readings"; if both pass, the result is
// empty.
QString CheckReason(const ChannelCheck& channel1, const ChannelCheck& channel2, int64_t reference)
{
    QStringList failed;
    for (const auto& [n, c] : {std::pair{1, channel1}, std::pair{2, channel2}})
        if (c.verdict != ChannelVerdict::Pass)
            failed << ChannelReason(n, c, reference);
    return failed.isEmpty() ? QString() : QStringLiteral("check: ") + failed.join(QStringLiteral("; "));
}
