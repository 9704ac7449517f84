#include "ScanPlan.h"

#include "Global.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ScanPlan {

namespace {
// The window's baud list; 43000 and 56000 have no line code and drop out.
constexpr int kListedRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200};

// The module's baud codes (register 0x0003); code 0 stands for no rate.
constexpr int kModuleRateByCode[] = {0, 600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200};
const QString kTwoStopSuffix = QStringLiteral(", 2 stop bits");

double CharacterMs(const LineSetting& setting) { return BitsPerCharacter(setting) * 1000.0 / setting.rate; }
} // namespace

int ModuleRateOfCode(int code)
{
    return code >= 0 && code < static_cast<int>(std::size(kModuleRateByCode)) ? kModuleRateByCode[code] : 0;
}

QList<int> ModuleRates()
{
    QList<int> rates;
    for (int rate : ScanRates())
        if (std::find(std::begin(kModuleRateByCode) + 1, std::end(kModuleRateByCode), rate) !=
            std::end(kModuleRateByCode))
            rates.append(rate);
    return rates;
}

QList<int> AllStopBits() { return {1, 2}; }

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
                                std::optional<LineSetting> lastKnown, const QList<int>& stopBits)
{
    QList<LineSetting> plan;
    const auto offered = [&](const LineSetting& s) {
        return rates.contains(s.rate) && parities.contains(s.parity) && stopBits.contains(s.stopBits);
    };
    if (offered(kFactorySetting))
        plan.append(kFactorySetting);
    if (lastKnown && offered(*lastKnown) && !plan.contains(*lastKnown))
        plan.append(*lastKnown);
    QList<int> fastestFirst = rates;
    std::sort(fastestFirst.begin(), fastestFirst.end(), std::greater<int>());
    for (int stop : stopBits)
        for (int rate : fastestFirst)
            for (ScanParity parity : parities)
                if (!plan.contains(LineSetting{rate, parity, stop}))
                    plan.append(LineSetting{rate, parity, stop});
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

int BitsPerCharacter(const LineSetting& setting) { return BitsPerCharacter(setting.parity) + setting.stopBits - 1; }

int AllowanceMs(int moduleDelayMs, int handOverMs) { return moduleDelayMs + handOverMs; }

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
    return QString::number(setting.rate) + QLatin1Char(' ') + ParityName(setting.parity) +
           (setting.stopBits == 2 ? kTwoStopSuffix : QString());
}

std::optional<LineSetting> ParseSettingText(const QString& text)
{
    QString rest = text;
    int stopBits = 1;
    if (rest.endsWith(kTwoStopSuffix, Qt::CaseInsensitive)) {
        rest.chop(kTwoStopSuffix.size());
        stopBits = 2;
    }
    const QStringList parts = rest.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return std::nullopt;
    bool ok = false;
    const int rate = parts[0].toInt(&ok);
    const auto parity = ParseParity(parts[1]);
    if (!ok || !parity || !ScanRates().contains(rate))
        return std::nullopt;
    return LineSetting{rate, *parity, stopBits};
}

} // namespace ScanPlan
