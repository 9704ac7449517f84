/*
 * Turns the result codes of calibration, trend recording and bus sweep into sentences for the
 * user, in the language of the installed translation. The functions keep no state and build on one
 * another: a two-point failure may contain the text of a line problem or of a whole one-point
 * failure. Codes that stand for no failure, such as a finished or cancelled sweep, give an empty
 * string.
 */
#include "ToolFailureText.h"

#include "OffsetCalibration.h"

#include <QCoreApplication>

namespace {

// Gives the free functions below a tr() that looks texts up under the context CalibrationWindow.
// The context is part of the key: a text moved to another of these structs is no longer found
// under its old translation.
struct CalibrationTexts
{
    Q_DECLARE_TR_FUNCTIONS(CalibrationWindow)
};

struct TrendTexts
{
    Q_DECLARE_TR_FUNCTIONS(TrendWindow)
};

struct OverviewTexts
{
    Q_DECLARE_TR_FUNCTIONS(BusOverviewWindow)
};

} // namespace

// The offset counts in hundredths of a degree: 33012 reads 330.12, which lies beyond the upper
// limit of 327.67.
QString ComputedOffsetText(const CalibrationResult& result)
{
    // Out of range the register cannot hold it: the value worked out is shown as it is.
    if (result.error == CalibrationError::OutOfRange)
        return QString::number(static_cast<double>(result.newOffset) / 100.0, 'f', 2);
    return OffsetText(result.newOffset);
}

// Also supplies the inner part of longer messages, so its texts have no closing full stop. The
// switch has no default, which lets a compiler warn when a new Problem is not handled.
QString CalibrationProblemText(ToolRequests::Problem problem)
{
    switch (problem) {
    case ToolRequests::Problem::BadStation: return CalibrationTexts::tr("地址格式错误，应为0~255的整数");
    case ToolRequests::Problem::PortClosed: return CalibrationTexts::tr("串口未打开");
    case ToolRequests::Problem::DeviceGone: return CalibrationTexts::tr("设备已断开：请等它回来后再试");
    case ToolRequests::Problem::SearchRunning: return CalibrationTexts::tr("自动查找进行中，请稍后再试");
    case ToolRequests::Problem::NoReply: return CalibrationTexts::tr("模块没有回复");
    case ToolRequests::Problem::BadValue:
    case ToolRequests::Problem::BadReply: return CalibrationTexts::tr("模块回复无效");
    case ToolRequests::Problem::Interrupted: return CalibrationTexts::tr("被主窗口的请求打断，请重试");
    case ToolRequests::Problem::None: break;
    }
    return QString();
}

// The result is read only for a Calculation failure; for the other failures the code alone decides
// the text.
QString OnePointFailureText(CalibrationRun::Failure failure, const CalibrationResult& result)
{
    QString text;
    switch (failure) {
    case CalibrationRun::Failure::Calculation:
        switch (result.error) {
        case CalibrationError::ReferenceNotNumber:
            text = CalibrationTexts::tr("参考温度格式错误，应为数值，例如 25.00");
            break;
        case CalibrationError::SensorError: text = CalibrationTexts::tr("传感器错误，未写入"); break;
        case CalibrationError::OutOfRange:
            text = CalibrationTexts::tr("新偏移值 %1 超出范围 -327.68~327.67，未写入").arg(ComputedOffsetText(result));
            break;
        // A Calculation failure whose result names no error is reported as missing readings, so
        // the user does not get an empty message.
        case CalibrationError::NoReadings:
        case CalibrationError::None: text = CalibrationTexts::tr("没有读数，未写入"); break;
        }
        break;
    case CalibrationRun::Failure::BadStation: text = CalibrationTexts::tr("地址格式错误，应为0~255的整数"); break;
    case CalibrationRun::Failure::PortClosed: text = CalibrationTexts::tr("串口未打开"); break;
    case CalibrationRun::Failure::DeviceGone: text = CalibrationTexts::tr("设备已断开：请等它回来后再试"); break;
    case CalibrationRun::Failure::SearchRunning: text = CalibrationTexts::tr("自动查找进行中，请稍后再试"); break;
    case CalibrationRun::Failure::NoReply: text = CalibrationTexts::tr("模块没有回复"); break;
    case CalibrationRun::Failure::BadReply: text = CalibrationTexts::tr("模块回复无效"); break;
    case CalibrationRun::Failure::Interrupted: text = CalibrationTexts::tr("被主窗口的请求打断，请重试"); break;
    case CalibrationRun::Failure::ReadBackMismatch: text = CalibrationTexts::tr("读回的偏移值与写入的不一致"); break;
    case CalibrationRun::Failure::None: break;
    }
    return text;
}

// Besides its arguments this reads the run's present state: last outcome, first point, failed step
// and last problem. Call it before that state moves on to another attempt. The parameter result
// serves the Calculation cases, while the cases after a write take their numbers from the outcome.
QString TwoPointFailureText(TwoPointRun::Failure failure, const TwoPointResult& result, const TwoPointRun& run)
{
    const TwoPointRun::Outcome& outcome = run.LastOutcome();
    switch (failure) {
    case TwoPointRun::Failure::None: break;
    case TwoPointRun::Failure::Reference: return CalibrationTexts::tr("参考温度格式错误，应为数值，例如 25.00");
    case TwoPointRun::Failure::NoFirstPoint: return CalibrationTexts::tr("请先在第一参考温度取第一点");
    case TwoPointRun::Failure::OtherModule:
        // The first number is the module answering now, the second the one that gave the first
        // point. An ID that is not known shows as 0.
        return CalibrationTexts::tr("这台模块（ID %1）不是取第一点的模块（ID %2），未写入")
            .arg(outcome.id.value_or(0))
            .arg(run.First() ? run.First()->id : 0);
    case TwoPointRun::Failure::Line: {
        const TwoPointRun::Step at = run.FailedStep();
        // Once the write of B has been sent, a missing or bad reply does not show whether the
        // module took the value, so these two steps must not claim that nothing was written. A
        // failure at another step says so.
        if (at == TwoPointRun::Step::WriteB || at == TwoPointRun::Step::ReadBackB)
            return CalibrationTexts::tr("%1；新B值可能已写入，请读取B值确认")
                .arg(CalibrationProblemText(run.LastProblem()));
        return CalibrationTexts::tr("%1，未写入").arg(CalibrationProblemText(run.LastProblem()));
    }
    case TwoPointRun::Failure::ReadBackMismatch:
        // The value read back comes first, the value written second.
        return CalibrationTexts::tr("读回的B值 %1 与写入的 %2 不一致")
            .arg(outcome.bAfter.value_or(0))
            .arg(outcome.result.bRegister);
    case TwoPointRun::Failure::Offset:
        // B is already confirmed in the module at this point, so the message says so before giving
        // the offset's failure. A "not written" inside the nested text refers to the offset alone.
        // That text is filled in last, so a percent sign in it cannot be taken for a place marker.
        return CalibrationTexts::tr("B值 %1 已写入并读回确认；偏移值未完成：%2")
            .arg(outcome.result.bRegister)
            .arg(OnePointFailureText(outcome.offsetFailure, outcome.offsetResult));
    case TwoPointRun::Failure::Calculation:
        switch (result.error) {
        case TwoPointError::None:
        case TwoPointError::NoReadings: return CalibrationTexts::tr("没有读数，未写入");
        case TwoPointError::TemperatureNotPhysical:
            return CalibrationTexts::tr("参考温度不能低于绝对零度（-273.15 ℃），未写入");
        case TwoPointError::SameTemperature:
            // A difference in kelvin is the same number in degrees Celsius, so the constant goes
            // into a text with ℃ unconverted.
            return CalibrationTexts::tr("两个参考温度相同，未写入：两点校准需要相差至少 %1 ℃ 的两个浴槽")
                .arg(kMinimumSeparationKelvin);
        case TwoPointError::PointsTooClose:
            return CalibrationTexts::tr("两个参考温度相差不到 %1 ℃，算出的B值主要是读数噪声，未写入")
                .arg(kMinimumSeparationKelvin);
        case TwoPointError::SensorFault: return CalibrationTexts::tr("传感器错误（开路或超过 65534 Ω），未写入");
        case TwoPointError::ResistanceNotPositive: return CalibrationTexts::tr("传感器短路（0 Ω），未写入");
        case TwoPointError::ResistanceUnchanged:
            return CalibrationTexts::tr("两点的电阻相同，未写入：传感器是否在浴槽中？");
        case TwoPointError::OutOfRange:
            // B is rounded to a whole number for display, so 3949.6 would appear as 3950.
            return CalibrationTexts::tr("B值 %1 超出范围 %2~%3，未写入")
                .arg(qRound64(result.bValue))
                .arg(kBValueRegisterMin)
                .arg(kBValueRegisterMax);
        }
        break;
    }
    return QString();
}

QString CheckNotFinishedText(ToolRequests::Problem problem)
{
    // Meant for a real problem: with None nothing would follow the colon.
    return CalibrationTexts::tr("检查未完成：%1").arg(CalibrationProblemText(problem));
}

QString RecordNotKeptText(const KeepOutcome& kept)
{
    // A queued record is not lost, so its message says that it will be sent with the next save;
    // otherwise only the reason is given.
    if (kept.queued)
        return CalibrationTexts::tr("记录未保存（%1），已放入本地队列，下次保存记录时发送").arg(kept.why);
    return CalibrationTexts::tr("记录未保存：%1").arg(kept.why);
}

QString TrendProblemText(TrendProblem problem)
{
    // The texts for a missing, bad or interrupted reply and for a lost device also say that the
    // curve breaks at this point; those for a closed port and a running search do not.
    switch (problem) {
    case TrendProblem::None: return QString();
    case TrendProblem::NoReply: return TrendTexts::tr("模块没有回复（曲线在此中断）");
    case TrendProblem::BadReply: return TrendTexts::tr("回复无效（曲线在此中断）");
    case TrendProblem::Interrupted: return TrendTexts::tr("读取被主窗口的请求打断（曲线在此中断）");
    case TrendProblem::PortClosed: return TrendTexts::tr("串口未打开");
    case TrendProblem::SearchRunning: return TrendTexts::tr("自动查找进行中，暂不读取");
    case TrendProblem::DeviceGone: return TrendTexts::tr("设备已断开，等它回来后继续读取（曲线在此中断）");
    }
    // Reached only by a value outside the enumeration, as each case above returns; without it such
    // a value would run off the end of the function.
    return QString();
}

QString CsvNotOpenedText(const QString& why) { return TrendTexts::tr("无法记录到该文件：%1").arg(why); }

QString CsvRowNotWrittenText(const QString& why) { return TrendTexts::tr("写入CSV文件失败，记录已停止：%1").arg(why); }

QString SweepRangeRefusedText() { return OverviewTexts::tr("范围无效：起始站地址不能大于结束站地址（1~247）"); }

QString SweepFailureText(BusSweep::End end)
{
    switch (end) {
    case BusSweep::End::PortClosed: return OverviewTexts::tr("串口未打开：请先在主窗口打开串口");
    case BusSweep::End::DeviceGone: return OverviewTexts::tr("串口设备已断开：请检查连接");
    case BusSweep::End::SearchRunning: return OverviewTexts::tr("自动查找进行中，请稍后再试");
    // Neither is a failure, so both leave the switch for the empty string.
    case BusSweep::End::Done:
    case BusSweep::End::Cancelled: break;
    }
    return QString();
}
