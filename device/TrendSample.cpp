#include "TrendSample.h"

#include <QLocale>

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
    case TrendProblem::BadReply: return QStringLiteral("bad reply");
    case TrendProblem::Interrupted: return QStringLiteral("interrupted by another request");
    case TrendProblem::PortClosed: return QStringLiteral("port closed");
    case TrendProblem::SearchRunning: return QStringLiteral("auto-search running");
    }
    return QString();
}

TemperatureSample TemperatureRowOf(const TrendSample& sample)
{
    TemperatureSample row;
    row.time = sample.time;
    row.ch1 = sample.ch1;
    row.ch2 = sample.ch2;
    row.res1 = sample.res0;
    row.res2 = sample.res1;
    row.moduleTemperature = sample.moduleTemperature;
    row.error = ProblemColumnText(sample.problem);
    return row;
}
