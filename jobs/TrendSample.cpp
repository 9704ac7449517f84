/*
 * Turns one round's sample into a number for calculation or a text row for the log. The row keeps
 * apart a value that was not read (an empty column) and a sensor that failed (the word "error"),
 * and its error column gathers the round's problem and the failed channels.
 */
#include "TrendSample.h"

#include "ReplyDecoder.h"

#include <QStringList>

std::optional<double> ReadNumber(const std::optional<Reading>& reading)
{
    return reading ? reading->Value() : std::nullopt;
}

QString ProblemColumnText(TrendProblem problem)
{
    // There is no default case, so a compiler can warn when a new problem has no text; the return
    // below covers values outside the enum.
    switch (problem) {
    case TrendProblem::None: return QString();
    case TrendProblem::NoReply: return QStringLiteral("no reply");
    case TrendProblem::BadReply: return QStringLiteral("a damaged reply");
    case TrendProblem::Interrupted: return QStringLiteral("interrupted by another request");
    case TrendProblem::PortClosed: return QStringLiteral("port closed");
    case TrendProblem::SearchRunning: return QStringLiteral("auto-search running");
    case TrendProblem::DeviceGone: return QStringLiteral("device gone");
    }
    return QString();
}

TemperatureSample TemperatureRowOf(const TrendSample& sample)
{
    // As the command line writes them: a failed sensor is "error" in its column
    // and named in the error column.
    auto value = [](const std::optional<Reading>& r) {
        if (!r)
            return QString();
        return r->sensorFault ? QStringLiteral("error") : ReadingDigits(*r);
    };
    auto failed = [](const std::optional<Reading>& r) { return r && r->sensorFault; };
    TemperatureSample row;
    row.time = sample.time;
    // Station 0 in the row means that the sample names no station of a list.
    row.station = sample.station.value_or(0);
    row.ch1 = value(sample.ch1);
    row.ch2 = value(sample.ch2);
    // The sample counts resistances from 0 and the row from 1, hence the shift by one.
    row.res1 = value(sample.res0);
    row.res2 = value(sample.res1);
    row.moduleTemperature = value(sample.moduleTemperature);
    QStringList errors;
    // Both kinds can occur together: if CH1 has failed and a later read of the round gets no
    // answer, the column is "no reply; CH1 sensor error".
    if (sample.problem != TrendProblem::None)
        errors << ProblemColumnText(sample.problem);
    if (failed(sample.ch1))
        errors << QStringLiteral("CH1 sensor error");
    if (failed(sample.ch2))
        errors << QStringLiteral("CH2 sensor error");
    row.error = errors.join(QStringLiteral("; "));
    return row;
}
