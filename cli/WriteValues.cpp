/*
 * Turns NAME=VALUE words into a list of register writes in the order they must be sent, or into
 * one message about the first word that fails. A single table gives each name its registers, its
 * encoder, the range text for messages and its place in the order. ParseWriteWords looks every
 * word up there, encodes its value, refuses a register given twice and sorts the result so that
 * the line settings come last. Nothing is sent from here, so a bad last word stops the whole job
 * before the first write.
 */
#include "WriteValues.h"

#include "LineOptions.h"

#include "FieldEncoding.h"
#include "ModuleLineCodes.h"
#include "ModuleLists.h"
#include "RegisterMap.h"
#include "WriteRanges.h"

#include <algorithm>
#include <functional>

namespace {

// One name a user may type. A null encode marks a name that takes no value; otherwise encode gives
// the register's value, or nullopt for a text it refuses.
struct WriteName
{
    QString name;
    QList<uint16_t> addresses; // two for the resets
    QString range;             // what the value must be, for the message
    std::function<std::optional<int>(const QString&)> encode;
    int order; // lower goes first
};

// The position in the list is the code, so the entries must stand in code order. Case is ignored.
std::optional<int> ListCode(const QStringList& entries, const QString& text)
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

std::optional<int> BaudCode(const QString& text)
{
    bool number = false;
    const int baud = text.toInt(&number);
    // toInt also accepts forms such as "+9600" and "09600"; turning the number back into text and
    // comparing leaves only the plain spelling.
    if (!number || QString::number(baud) != text)
        return std::nullopt;
    const uint16_t code = LineCode::CodeOfBaud(baud);
    // 43000 and 56000 have no code on the serial line, so the module would be out of reach.
    if (code == LineCode::kNoBaud || !RunnableBaudCodes().contains(code))
        return std::nullopt;
    return code;
}

// Built from the same list BaudCode checks against, so the message names the rates that are
// accepted.
QString BaudRange()
{
    QStringList rates;
    for (int code : RunnableBaudCodes())
        rates << QString::number(LineCode::BaudOfCode(code).value_or(0));
    return QStringLiteral("one of %1").arg(OneOf(rates));
}

// The results are codes, not numbers of bits: "1" gives 0 and "2" gives 2.
std::optional<int> StopCode(const QString& text)
{
    // 1.5 stop bits is a module setting the serial line here cannot run.
    if (text == QLatin1String("1") || text == QLatin1String("1.0"))
        return 0;
    if (text == QLatin1String("2") || text == QLatin1String("2.0"))
        return 2;
    return std::nullopt;
}

// The decimals a number is typed with, trailing zeros aside ("0.125" -> 3, "2.50" -> 1).
int DecimalsOf(const QString& text)
{
    // A text without a point counts as having no decimals; whether it is a number at all is left
    // to the encoder.
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return 0;
    qsizetype end = text.size();
    // For "2.50" the point is at 1 and the end moves from 4 to 3, which leaves 1. For "2.00" it
    // stops just behind the point, which leaves 0.
    while (end > point + 1 && text.at(end - 1) == u'0')
        --end;
    return static_cast<int>(end - point - 1);
}

// An encoder that refuses more decimals than the register holds, instead of rounding them away.
std::function<std::optional<int>(const QString&)> WithDecimals(int decimals,
                                                               std::optional<int> (*encode)(const QString&))
{
    // With one decimal allowed, "2.55" is refused and "2.50" handed on. Both captures are copies,
    // so the encoder can outlive this call.
    return [decimals, encode](const QString& text) -> std::optional<int> {
        if (DecimalsOf(text) > decimals)
            return std::nullopt;
        return encode(text);
    };
}

// Any other station leaves the module answering only at 0, or on no station a request can carry.
constexpr int kLowestStation = 1;

std::optional<int> StationOnTheLine(const QString& text)
{
    // StationRegister reads the text; the narrower range for a station on the line is applied
    // afterwards.
    const std::optional<int> station = StationRegister(text);
    if (!station || *station < kLowestStation || *station > kHighestStation)
        return std::nullopt;
    return station;
}

// The address must be in the register map, as the pointer is dereferenced unchecked.
const RegisterInfo& InfoOf(uint16_t address) { return *FindRegister(address); }
QString NameOf(uint16_t address) { return QString::fromLatin1(InfoOf(address).key); }

// An offset or a B value: the register map's limits and no more decimals than the register holds.
WriteName NumberName(uint16_t address, std::optional<int> (*encode)(const QString&), int order)
{
    const RegisterInfo& info = InfoOf(address);
    const int decimals = RegisterDecimals(info);
    // The decimals are checked before the limits. The register's entry is captured by reference,
    // so it must live as long as the table that keeps this encoder.
    const auto within = [&info, exact = WithDecimals(decimals, encode)](const QString& text) {
        return WithinWriteLimits(info, exact(text));
    };
    return {NameOf(address),
            {address},
            NumberRangeText(info) + (decimals == 0 ? QStringLiteral(" (no decimals)") : QString()),
            within,
            order};
}

// "none, odd or even": the parity entries of the codes a write may carry.
QString ParityRange()
{
    // Takes its bounds from the same entry that the parity encoder is checked against, so message
    // and check agree.
    const RegisterInfo& info = InfoOf(Reg::ParityCode);
    QStringList parities;
    for (int code = info.writeMin; code <= info.writeMax; ++code)
        parities << kParityEntries.value(code).toLower();
    return OneOf(parities);
}

// Built on first use and then shared, so references and iterators into it stay valid between
// calls. A reset has the same order as the first of its two registers. Station, stop bits, parity
// and baud rate have the highest orders, with baud last.
const QList<WriteName>& Names()
{
    const QString noValue = QStringLiteral("given without a value");
    static const QList<WriteName> names = {
        NumberName(Reg::Offset1, OffsetRegister, 0),
        NumberName(Reg::Offset2, OffsetRegister, 1),
        {QStringLiteral("reset-offsets"), {Reg::Offset1, Reg::Offset2}, noValue, nullptr, 0},
        NumberName(Reg::BValue1, BValueRegister, 2),
        NumberName(Reg::BValue2, BValueRegister, 3),
        {QStringLiteral("reset-bvalues"), {Reg::BValue1, Reg::BValue2}, noValue, nullptr, 2},
        {NameOf(Reg::Station),
         {Reg::Station},
         QStringLiteral("a whole number from %1 to %2").arg(kLowestStation).arg(kHighestStation),
         StationOnTheLine,
         4},
        {NameOf(Reg::StopCode),
         {Reg::StopCode},
         QStringLiteral("1 or 2 (1.5 stop bits cannot be run here)"),
         StopCode,
         5},
        {NameOf(Reg::ParityCode),
         {Reg::ParityCode},
         ParityRange(),
         [](const QString& t) { return WithinWriteLimits(InfoOf(Reg::ParityCode), ListCode(kParityEntries, t)); },
         6},
        {NameOf(Reg::BaudCode), {Reg::BaudCode}, BaudRange(), BaudCode, 7},
    };
    return names;
}

} // namespace

QStringList WriteNames()
{
    QStringList list;
    for (const WriteName& n : Names())
        list << n.name;
    return list;
}

// Returns the writes ready to send, or nullopt with error set. There is no partial result: one
// refused word drops those before it as well.
std::optional<QList<ValueWrite>> ParseWriteWords(const QStringList& words, QString& error)
{
    if (words.isEmpty()) {
        error = QStringLiteral("write needs at least one NAME=VALUE; the names are %1.").arg(WriteNames().join(u' '));
        return std::nullopt;
    }
    QList<std::pair<int, ValueWrite>> writes;
    QList<uint16_t> seen;
    for (const QString& word : words) {
        // Only the first equals sign splits the word; a later one belongs to the value and is left
        // to the encoder to refuse.
        const qsizetype eq = word.indexOf(u'=');
        const QString name = eq < 0 ? word : word.left(eq);
        const auto it =
            std::find_if(Names().begin(), Names().end(), [&](const WriteName& n) { return name == n.name; });
        if (it == Names().end()) {
            error = QStringLiteral("write %1: there is no value \"%2\"; the names are %3.")
                        .arg(word, name, WriteNames().join(u' '));
            return std::nullopt;
        }
        QList<int> values;
        if (!it->encode) {
            // Even "reset-offsets=" with nothing behind the sign is refused.
            if (eq >= 0) {
                error = QStringLiteral("write %1: %2 takes no value.").arg(word, name);
                return std::nullopt;
            }
            // The first register tells the two resets apart: offsets go to 0, B values to 3950.
            // The same number is used for both channels.
            const int reset = it->addresses.front() == Reg::Offset1 ? 0 : 3950;
            values = {reset, reset};
        } else {
            // "offset1" without a sign is told to give a value, while "offset1=" hands an empty
            // text to the encoder.
            const std::optional<int> v = eq < 0 ? std::nullopt : it->encode(word.mid(eq + 1));
            if (!v) {
                error =
                    eq < 0
                        ? QStringLiteral("write %1: give a value, as in %1=VALUE; it must be %2.").arg(name, it->range)
                        : QStringLiteral("write %1: %2 must be %3.").arg(word, name, it->range);
                return std::nullopt;
            }
            values = {*v};
        }
        for (int i = 0; i < it->addresses.size(); ++i) {
            const uint16_t a = it->addresses[i];
            // Registers are compared, not names, so reset-offsets together with offset1=VALUE is
            // refused as well as the same name given twice.
            if (seen.contains(a)) {
                error = QStringLiteral("write %1: %2 is already given once.")
                            .arg(word, QString::fromLatin1(FindRegister(a)->key));
                return std::nullopt;
            }
            seen << a;
            // Marks the three registers that change how the line itself runs. The station is not
            // marked, though it too is written late.
            const bool moves = a == Reg::BaudCode || a == Reg::StopCode || a == Reg::ParityCode;
            // Doubling the order leaves room for a second register: reset-bvalues has order 2 and
            // gets the keys 4 and 5.
            writes << std::pair{it->order * 2 + i,
                                ValueWrite{QString::fromLatin1(FindRegister(a)->key), a, values[i], moves}};
        }
    }
    // A baud rate typed first has key 14 and still goes out after an offset with key 0. The keys
    // have done their work then and are dropped.
    std::stable_sort(writes.begin(), writes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<ValueWrite> ordered;
    for (const auto& w : writes)
        ordered << w.second;
    return ordered;
}
