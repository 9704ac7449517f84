#include "ScanPlan.h"

#include "Global.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ScanPlan {

namespace {
// The window's baud list; 43000 and 56000 have no line code and drop out.
constexpr int kListedRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200};

double CharacterMs(const LineSetting& setting) { return BitsPerCharacter(setting.parity) * 1000.0 / setting.rate; }
} // namespace

QList<int> ScanRates()
{
    QList<int> rates;
    for (int rate : kListedRates)
        if (Global::GetBaudCode(rate) >= 0)
            rates.append(rate);
    return rates;
}

QList<ScanParity> AllParities() { return {ScanParity::None, ScanParity::Odd, ScanParity::Even}; }

QList<LineSetting> PlanAttempts(const QList<int>& rates, const QList<ScanParity>& parities,
                                std::optional<LineSetting> lastKnown)
{
    QList<LineSetting> plan;
    const auto offered = [&](const LineSetting& s) { return rates.contains(s.rate) && parities.contains(s.parity); };
    if (offered(kFactorySetting))
        plan.append(kFactorySetting);
    if (lastKnown && offered(*lastKnown) && !plan.contains(*lastKnown))
        plan.append(*lastKnown);
    QList<int> fastestFirst = rates;
    std::sort(fastestFirst.begin(), fastestFirst.end(), std::greater<int>());
    for (int rate : fastestFirst)
        for (ScanParity parity : parities)
            if (!plan.contains(LineSetting{rate, parity}))
                plan.append(LineSetting{rate, parity});
    return plan;
}

void PromoteNeighbours(QList<LineSetting>& pending, const LineSetting& hinted, const QList<int>& rates)
{
    QList<int> sorted = rates;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype at = sorted.indexOf(hinted.rate);
    QList<int> neighbours;
    if (at > 0)
        neighbours.append(sorted[at - 1]);
    if (at >= 0 && at + 1 < sorted.size())
        neighbours.append(sorted[at + 1]);
    const auto rank = [&](const LineSetting& s) {
        return s.rate == hinted.rate ? 0 : neighbours.contains(s.rate) ? 1 : 2;
    };
    std::stable_sort(pending.begin(), pending.end(),
                     [&](const LineSetting& a, const LineSetting& b) { return rank(a) < rank(b); });
}

int BitsPerCharacter(ScanParity parity) { return parity == ScanParity::None ? 10 : 11; }

double FrameGapMs(const LineSetting& setting) { return setting.rate > 19200 ? 1.75 : 3.5 * CharacterMs(setting); }

int FirstByteDeadlineMs(int requestBytes, const LineSetting& setting, int allowanceMs)
{
    return static_cast<int>(std::ceil(requestBytes * CharacterMs(setting) + FrameGapMs(setting))) + allowanceMs;
}

int RestDeadlineMs(int missingBytes, const LineSetting& setting, int allowanceMs)
{
    return static_cast<int>(std::ceil(std::max(0, missingBytes) * CharacterMs(setting) + FrameGapMs(setting))) +
           allowanceMs;
}

QString ParityName(ScanParity parity)
{
    switch (parity) {
    case ScanParity::None: return QStringLiteral("none");
    case ScanParity::Odd: return QStringLiteral("odd");
    case ScanParity::Even: return QStringLiteral("even");
    }
    return QStringLiteral("none");
}

std::optional<ScanParity> ParseParity(const QString& name)
{
    for (ScanParity p : AllParities())
        if (name.compare(ParityName(p), Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

QString SettingText(const LineSetting& setting)
{
    return QString::number(setting.rate) + QLatin1Char(' ') + ParityName(setting.parity);
}

std::optional<LineSetting> ParseSettingText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return std::nullopt;
    bool ok = false;
    const int rate = parts[0].toInt(&ok);
    const auto parity = ParseParity(parts[1]);
    if (!ok || !parity || !ScanRates().contains(rate))
        return std::nullopt;
    return LineSetting{rate, *parity};
}

} // namespace ScanPlan
