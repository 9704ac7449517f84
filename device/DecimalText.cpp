/*
 * Turns typed decimals into integers by working on their digits as characters. Parse splits the
 * text into sign, whole digits and fraction; ScaledDecimal moves digits from the fraction to the
 * whole part and rounds by those left over. WholeDecimal rules out a non-zero fraction, then calls
 * ScaledDecimal, so both share one size limit.
 */
#include "DecimalText.h"

namespace {

constexpr int kMaxDigits = 15;
constexpr int64_t kLimit = 1'000'000'000'000'000; // 10^15: the first magnitude refused

struct Decimal
{
    bool negative = false;
    QString whole;    // digits before the point
    QString fraction; // digits after it
};

std::optional<Decimal> Parse(const QString& text)
{
    Decimal d;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        d.negative = text[i] == u'-';
        ++i;
    }
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point)
            point = true;
        else if (c >= u'0' && c <= u'9')
            (point ? d.fraction : d.whole).append(c);
        else
            return std::nullopt;
    }
    // Refuses an empty text, a lone sign and a lone point.
    if (d.whole.isEmpty() && d.fraction.isEmpty())
        return std::nullopt;
    return d;
}

// Places past the end read as 0, so ".5" with a shift of 2 becomes 50.
int DigitAt(const QString& digits, qsizetype i) { return i < digits.size() ? digits[i].unicode() - u'0' : 0; }

} // namespace

std::optional<int64_t> ScaledDecimal(const QString& text, int shift)
{
    const std::optional<Decimal> d = Parse(text);
    if (!d || shift < 0 || shift > 6)
        return std::nullopt;

    QString kept = d->whole;
    for (int i = 0; i < shift; ++i)
        kept.append(QChar(u'0' + DigitAt(d->fraction, i)));
    // Leading zeros go before the length is tested, or a small number padded with zeros would be
    // refused. One digit stays.
    while (kept.size() > 1 && kept.front() == u'0')
        kept.remove(0, 1);
    if (kept.size() > kMaxDigits)
        return std::nullopt;

    int64_t magnitude = 0;
    for (const QChar c : kept)
        magnitude = magnitude * 10 + (c.unicode() - u'0');

    const QString dropped = d->fraction.mid(shift);
    const int first = DigitAt(dropped, 0);
    bool restNonZero = false;
    for (qsizetype i = 1; i < dropped.size(); ++i)
        restNonZero = restNonZero || dropped[i] != u'0';
    // With a shift of 2, "0.125" keeps 12, which is even, and stays 12; "0.135" goes from 13 to
    // 14, and "0.1251" goes to 13.
    if (first > 5 || (first == 5 && (restNonZero || magnitude % 2 == 1)))
        ++magnitude;
    // Rounding can carry into a sixteenth digit: 999999999999999.5 is 10^15.
    if (magnitude >= kLimit)
        return std::nullopt;

    return d->negative ? -magnitude : magnitude;
}

std::optional<int64_t> WholeDecimal(const QString& text)
{
    const std::optional<Decimal> d = Parse(text);
    if (!d)
        return std::nullopt;
    for (const QChar c : d->fraction)
        if (c != u'0')
            return std::nullopt;
    return ScaledDecimal(text, 0);
}
