/*
 * Converts what a trend round shows into a log row, and single shown texts and problem codes into
 * numbers and words.
 */
#include "TrendSample.h"

#include "ReplyDecoder.h"

#include <QLocale>
#include <QStringList>

// The C locale makes "25.3" parse alike whatever decimal separator the system uses.
std::optional<double> ShownNumber(const QString& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString ProblemColumnText(TrendProblem problem)
{
    switch (problem) {
    case TrendProblem::None: return QString();
    case TrendProblem::NoReply: return QStringLiteral("no reply");
    case TrendProblem::BadReply: return QStringLiteral("a damaged reply");
    case TrendProblem::Interrupted: return QStringLiteral("interrupted by another request");
    case TrendProblem::PortClosed: return QStringLiteral("port closed");
    case TrendProblem::SearchRunning: return QStringLiteral("auto-search running");
    case TrendProblem::DeviceGone: return QStringLiteral("device gone");
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // when a new problem is not handled above.
    return QString();
}

TemperatureSample TemperatureRowOf(const TrendSample& sample)
{
    // As the command line writes them: a failed sensor is "error" in its column
    // and named in the error column.
    auto value = [](const QString& shown) { return shown == kTemperatureErrorText ? QStringLiteral("error") : shown; };
    TemperatureSample row;
    row.time = sample.time;
    row.ch1 = value(sample.ch1);
    row.ch2 = value(sample.ch2);
    // The sample counts resistances from 0 and the row from 1, hence the shift.
    row.res1 = sample.res0;
    row.res2 = sample.res1;
    row.moduleTemperature = value(sample.moduleTemperature);
    // Reasons add up: a round that ended without a reply after CH1 had shown a failed sensor gives
    // "no reply; CH1 sensor error".
    QStringList errors;
    if (sample.problem != TrendProblem::None)
        errors << ProblemColumnText(sample.problem);
    if (sample.ch1 == kTemperatureErrorText)
        errors << QStringLiteral("CH1 sensor error");
    if (sample.ch2 == kTemperatureErrorText)
        errors << QStringLiteral("CH2 sensor error");
    row.error = errors.join(QStringLiteral("; "));
    return row;
}
