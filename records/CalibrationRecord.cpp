/*
 * Turns the facts of one calibration into a ProductionRecord. NewRecord supplies identity, time,
 * host and operator; the rest is copied from the facts or spelt as text. Each measured quantity
 * passes through Spelt, so a missing one becomes an empty string rather than a zero.
 */
#include "CalibrationRecord.h"

namespace {

template <typename T, typename Spell>
QString Spelt(const std::optional<T>& value, Spell spell)
{
    return value ? spell(*value) : QString();
}

// A value the calibration used, not one it changed: the same before and after,
// as history shows an unchanged value ("at 25.00").
ValueChange Measured(const QString& name, const QString& text) { return {name, text, text}; }

QString OhmsText(double ohms) { return QString::number(ohms, 'f', 1); }

} // namespace

// The sign is written separately because integer division would lose it: -5 gives magnitude 5,
// then 0 and "05", hence "-0.05". The remainder is padded to two digits, so 2505 reads "25.05" and
// not "25.5".
QString HundredthsRecordText(int64_t hundredths)
{
    const int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    return QStringLiteral("%1%2.%3")
        .arg(hundredths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

ProductionRecord CalibrationRecord(const CalibrationFacts& f)
{
    ProductionRecord r = NewRecord(QStringLiteral("calibrate"), f.tool);
    r.moduleId = f.moduleId;
    r.station = f.station;
    r.line = f.line;
    r.batch = f.batch;
    // The channel number becomes part of the value name: channel 2 gives "offset2" and "b2".
    const QString n = QString::number(f.channel);
    const auto offset = [](int v) { return HundredthsRecordText(v); };
    const auto whole = [](int v) { return QString::number(v); };
    const auto degrees = [](int64_t v) { return HundredthsRecordText(v); };
    r.values << ValueChange{QStringLiteral("offset") + n, Spelt(f.offsetBefore, offset), Spelt(f.offsetAfter, offset)};
    if (f.twoPoint) {
        r.values << ValueChange{QStringLiteral("b") + n, Spelt(f.bBefore, whole), Spelt(f.bAfter, whole)}
                 << Measured(QStringLiteral("point1"), Spelt(f.reference1, degrees))
                 << Measured(QStringLiteral("ohms1"), Spelt(f.ohms1, OhmsText))
                 << Measured(QStringLiteral("point2"), Spelt(f.reference2, degrees))
                 << Measured(QStringLiteral("ohms2"), Spelt(f.ohms2, OhmsText));
    } else {
        // The single bath of a one-point run is taken from reference2; reference1 is not recorded
        // then.
        r.values << Measured(QStringLiteral("at"), Spelt(f.reference2, degrees));
    }
    r.passed = f.passed;
    // A reason left in the facts is dropped on a pass, so a passed record carries none.
    r.reason = f.passed ? QString() : f.reason;
    return r;
}
