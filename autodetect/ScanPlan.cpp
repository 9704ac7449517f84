/*
 * Works out the order of a scan's tries and converts settings between the scan's own form, the
 * line layer's types and stored text. PlanAttempts builds the whole list up front, and
 * PromoteNeighbours reorders what is still pending once bytes hint at a rate. The deadline
 * functions only turn a setting into a LineShape and pass it to the global timing functions.
 * Everything here is stateless, so the results depend on the arguments and the constant rate table
 * alone.
 */
#include "ScanPlan.h"

#include "Global.h"
#include "LineTiming.h"
#include "ModuleLineCodes.h"
#include "ReplyDeadline.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace ScanPlan {

namespace {
// The window's baud list: 300 bit/s, which only the tool's side of the line runs
// (no module code names it), then the rate of every module code in code order.
// 43000 and 56000 have no line code and drop out of ScanRates.
constexpr auto kListedRates = [] {
    // Slot 0 belongs to the code for no rate, which leaves it free for 300; the loop fills the
    // slots after it.
    std::array<int, LineCode::kHighestBaud + 1> rates{300};
    for (uint16_t code = LineCode::kNoBaud + 1; code <= LineCode::kHighestBaud; ++code)
        rates[code] = LineCode::kBaudByCode[code];
    return rates;
}();

// SettingsOf and SettingOf cast between the two enums by value, so a renumbering of either must
// fail to compile.
static_assert(static_cast<int>(ScanParity::Odd) == static_cast<int>(LineCode::Parity::Odd) &&
              static_cast<int>(ScanParity::Even) == static_cast<int>(LineCode::Parity::Even));

const QString kTwoStopSuffix = QStringLiteral(", 2 stop bits");
} // namespace

LineShape ShapeOf(const LineSetting& setting)
{
    return LineShape{setting.rate, setting.parity != ScanParity::None,
                     setting.stopBits == 2 ? LineCode::StopBits::Two : LineCode::StopBits::One};
}

int ModuleRateOfCode(int code) { return LineCode::BaudOfCode(code).value_or(0); }

QList<int> ModuleRates()
{
    QList<int> rates;
    // Keeps the order of ScanRates; 300 drops out because its code is kNoBaud.
    for (int rate : ScanRates())
        if (LineCode::CodeOfBaud(rate) != LineCode::kNoBaud)
            rates.append(rate);
    return rates;
}

QList<int> AllStopBits() { return {1, 2}; }

QList<int> WindowRates() { return QList<int>(std::begin(kListedRates), std::end(kListedRates)); }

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
    // The caller's lists bind the factory and remembered settings too: neither is tried if its
    // rate, parity or stop bits were not asked for.
    const auto offered = [&](const LineSetting& s) {
        return rates.contains(s.rate) && parities.contains(s.parity) && stopBits.contains(s.stopBits);
    };
    if (offered(kFactorySetting))
        plan.append(kFactorySetting);
    if (lastKnown && offered(*lastKnown) && !plan.contains(*lastKnown))
        plan.append(*lastKnown);
    QList<int> fastestFirst = rates;
    std::sort(fastestFirst.begin(), fastestFirst.end(), std::greater<int>());
    // With rates 9600 and 19200, parities none and odd, one stop bit and 19200 odd remembered, the
    // plan is 9600 none, 19200 odd, 19200 none, 9600 odd. The contains check keeps a setting from
    // being tried twice, even when a list repeats a value.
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
    // A rate missing from the list gives -1, which fails both bounds checks below and leaves no
    // neighbours.
    const qsizetype at = sorted.indexOf(hinted.rate);
    QList<int> neighbours;
    if (at > 0)
        neighbours.append(sorted[at - 1]);
    if (at >= 0 && at + 1 < sorted.size())
        neighbours.append(sorted[at + 1]);
    // For a hint at 9600 among 4800, 9600, 19200 and 38400, pending tries at 9600 rank 0, those at
    // 4800 and 19200 rank 1, and those at 38400 rank 2.
    const auto rank = [&](const LineSetting& s) {
        return s.rate == hinted.rate ? 0 : neighbours.contains(s.rate) ? 1 : 2;
    };
    // The sort must be stable: tries of equal rank keep the planned order, such as fastest first.
    std::stable_sort(pending.begin(), pending.end(),
                     [&](const LineSetting& a, const LineSetting& b) { return rank(a) < rank(b); });
}

// The 9600 only fills the field; the count depends on parity and stop bits, so odd parity gives 1
// + 8 + 1 + 1 = 11.
int BitsPerCharacter(ScanParity parity) { return BitsPerCharacter(LineSetting{9600, parity, 1}); }

int BitsPerCharacter(const LineSetting& setting) { return static_cast<int>(::BitsPerCharacter(ShapeOf(setting))); }

int AllowanceMs(int moduleDelayMs, int handOverMs) { return ReplyAllowanceMs(moduleDelayMs, handOverMs); }

// Dividing by 1000.0 keeps the fraction: 1750 µs becomes 1.75 ms.
double FrameGapMs(const LineSetting& setting) { return FrameSilenceUs(ShapeOf(setting)) / 1000.0; }

int FirstByteDeadlineMs(int requestBytes, const LineSetting& setting, int allowanceMs)
{
    // The leading :: selects the global function that takes a LineShape, not this namespace's
    // function of the same name.
    return ::FirstByteDeadlineMs(requestBytes, ShapeOf(setting), allowanceMs);
}

int FirstByteHandedOverMs(int requestBytes, const LineSetting& setting, int allowanceMs)
{
    return ::FirstByteHandedOverMs(requestBytes, ShapeOf(setting), allowanceMs);
}

int RestDeadlineMs(int missingBytes, const LineSetting& setting, int allowanceMs)
{
    return ::RestDeadlineMs(missingBytes, ShapeOf(setting), allowanceMs);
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
    // Matches the whole name in any letter case, so "ODD" is accepted but "odd " with a trailing
    // space is not.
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
    // The suffix has to go before the split because it contains spaces itself: "115200 odd, 2 stop
    // bits" would otherwise fall into five parts and be refused.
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
    // A number that parses is still refused unless the scan offers that rate, so edited or
    // outdated text cannot bring an unlisted rate into a plan.
    if (!ok || !parity || !ScanRates().contains(rate))
        return std::nullopt;
    return LineSetting{rate, *parity, stopBits};
}

LineSettings SettingsOf(const LineSetting& setting)
{
    return {setting.rate, static_cast<LineCode::Parity>(setting.parity),
            setting.stopBits == 2 ? LineCode::StopBits::Two : LineCode::StopBits::One};
}

LineSetting SettingOf(const LineSettings& settings)
{
    // Any stop-bit value other than One becomes 2, so 1.5 stop bits does not survive a round trip
    // through SettingsOf.
    return {settings.baud, static_cast<ScanParity>(settings.parity),
            settings.stopBits == LineCode::StopBits::One ? 1 : 2};
}

} // namespace ScanPlan
