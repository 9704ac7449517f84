/*
 * Builds message phrases from a register's write limits and checks values against the same limits.
 * Limits are raw register numbers, scaled by the divisor only for display. The two baud lists
 * split the rate register's codes by one test, so each code lands in exactly one.
 */
#include "WriteRanges.h"

#include "Global.h"
#include "ModuleLineCodes.h"
#include "ScaledText.h"

namespace {

QString LimitText(int value, int divisor) { return divisor == 1 ? QString::number(value) : ScaledText(value, divisor); }

QString DecimalsWord(int decimals)
{
    static const QStringList words = {QStringLiteral("no"), QStringLiteral("one"), QStringLiteral("two"),
                                      QStringLiteral("three"), QStringLiteral("four")};
    return decimals >= 0 && decimals < words.size() ? words[decimals] : QString::number(decimals);
}

// A code without a rate is tried as 0; a negative GetBaudCode result means not runnable.
bool LineRuns(int code) { return Global::GetBaudCode(LineCode::BaudOfCode(code).value_or(0)) >= 0; }

QList<int> BaudCodes(bool runnable)
{
    const RegisterInfo* info = FindRegister(Reg::BaudCode);
    QList<int> codes;
    for (int code = info->writeMin; code <= info->writeMax; ++code)
        if (LineRuns(code) == runnable)
            codes << code;
    return codes;
}

} // namespace

int RegisterDecimals(const RegisterInfo& info)
{
    int decimals = 0;
    // Counts the divisions by ten: 100 goes to 10, then 1, giving 2.
    for (int d = info.divisor; d >= 10; d /= 10)
        ++decimals;
    return decimals;
}

QString NumberRangeText(const RegisterInfo& info)
{
    const QString from = LimitText(info.writeMin, info.divisor);
    const QString to = LimitText(info.writeMax, info.divisor);
    const int decimals = RegisterDecimals(info);
    if (decimals == 0)
        return QStringLiteral("a whole number from %1 to %2").arg(from, to);
    return QStringLiteral("a number from %1 to %2 with at most %3 decimal%4")
        .arg(from, to, DecimalsWord(decimals), decimals == 1 ? QString() : QStringLiteral("s"));
}

QString OneOf(const QStringList& items, bool serialComma)
{
    // Fewer than two items need no joining word; an empty list gives an empty string.
    if (items.size() < 2)
        return items.join(QString());
    return items.first(items.size() - 1).join(QStringLiteral(", ")) +
           (serialComma ? QStringLiteral(", or ") : QStringLiteral(" or ")) + items.last();
}

QString CodeRangeText(const RegisterInfo& info, const QStringList& entries)
{
    QStringList codes;
    // The code is also the index into entries; value() gives empty text past the end.
    for (int code = info.writeMin; code <= info.writeMax; ++code)
        codes << QStringLiteral("%1 (%2)").arg(code).arg(entries.value(code));
    return OneOf(codes);
}

QList<int> RunnableBaudCodes() { return BaudCodes(true); }

QList<int> UnrunnableBaudCodes() { return BaudCodes(false); }

std::optional<int> WithinWriteLimits(const RegisterInfo& info, std::optional<int> value)
{
    // Both limits are inclusive, and an absent value stays absent.
    if (!value || *value < info.writeMin || *value > info.writeMax)
        return std::nullopt;
    return value;
}
