#include "WriteValues.h"

#include "LineOptions.h"

#include "FieldEncoding.h"
#include "Global.h"
#include "ModuleLineCodes.h"
#include "ModuleLists.h"
#include "RegisterMap.h"

#include <algorithm>
#include <functional>

namespace {

struct WriteName
{
    const char* name;
    QList<uint16_t> addresses; // two for the resets
    const char* range;         // what the value must be, for the message
    std::function<std::optional<int>(const QString&)> encode;
    int order; // lower goes first
};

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
    if (!number || QString::number(baud) != text)
        return std::nullopt;
    const uint16_t code = LineCode::CodeOfBaud(baud);
    // 43000 and 56000 have no code on the serial line, so the module would be out of reach.
    if (code == LineCode::kNoBaud || Global::GetBaudCode(baud) < 0)
        return std::nullopt;
    return code;
}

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
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return 0;
    qsizetype end = text.size();
    while (end > point + 1 && text.at(end - 1) == u'0')
        --end;
    return static_cast<int>(end - point - 1);
}

// An encoder that refuses more decimals than the register holds, instead of rounding them away.
std::function<std::optional<int>(const QString&)> WithDecimals(int decimals,
                                                               std::optional<int> (*encode)(const QString&))
{
    return [decimals, encode](const QString& text) -> std::optional<int> {
        if (DecimalsOf(text) > decimals)
            return std::nullopt;
        return encode(text);
    };
}

std::optional<int> StationOnTheLine(const QString& text)
{
    const std::optional<int> station = StationRegister(text);
    if (!station || *station < 1 || *station > kHighestStation)
        return std::nullopt;
    return station;
}

const QList<WriteName>& Names()
{
    static const QList<WriteName> names = {
        {"offset1",
         {Reg::Offset1},
         "a number from -327.68 to 327.67 with at most two decimals",
         WithDecimals(2, OffsetRegister),
         0},
        {"offset2",
         {Reg::Offset2},
         "a number from -327.68 to 327.67 with at most two decimals",
         WithDecimals(2, OffsetRegister),
         1},
        {"reset-offsets", {Reg::Offset1, Reg::Offset2}, "given without a value", nullptr, 0},
        {"b1", {Reg::BValue1}, "a whole number from -32768 to 32767 (no decimals)", WithDecimals(0, BValueRegister), 2},
        {"b2", {Reg::BValue2}, "a whole number from -32768 to 32767 (no decimals)", WithDecimals(0, BValueRegister), 3},
        {"reset-bvalues", {Reg::BValue1, Reg::BValue2}, "given without a value", nullptr, 2},
        // Any other station leaves the module answering only at 0, or on no station a request can carry.
        {"station", {Reg::Station}, "a whole number from 1 to 247", StationOnTheLine, 4},
        {"stop", {Reg::StopCode}, "1 or 2 (1.5 stop bits cannot be run here)", StopCode, 5},
        {"parity",
         {Reg::ParityCode},
         "none, odd or even",
         [](const QString& t) { return ListCode(kParityEntries, t); },
         6},
        {"baud", {Reg::BaudCode}, "one of 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200", BaudCode, 7},
    };
    return names;
}

} // namespace

QStringList WriteNames()
{
    QStringList list;
    for (const WriteName& n : Names())
        list << QString::fromLatin1(n.name);
    return list;
}

std::optional<QList<ValueWrite>> ParseWriteWords(const QStringList& words, QString& error)
{
    if (words.isEmpty()) {
        error = QStringLiteral("write needs at least one NAME=VALUE; the names are %1.").arg(WriteNames().join(u' '));
        return std::nullopt;
    }
    QList<std::pair<int, ValueWrite>> writes;
    QList<uint16_t> seen;
    for (const QString& word : words) {
        const qsizetype eq = word.indexOf(u'=');
        const QString name = eq < 0 ? word : word.left(eq);
        const auto it = std::find_if(Names().begin(), Names().end(),
                                     [&](const WriteName& n) { return name == QLatin1String(n.name); });
        if (it == Names().end()) {
            error = QStringLiteral("write %1: there is no value \"%2\"; the names are %3.")
                        .arg(word, name, WriteNames().join(u' '));
            return std::nullopt;
        }
        QList<int> values;
        if (!it->encode) {
            if (eq >= 0) {
                error = QStringLiteral("write %1: %2 takes no value.").arg(word, name);
                return std::nullopt;
            }
            const int reset = it->addresses.front() == Reg::Offset1 ? 0 : 3950;
            values = {reset, reset};
        } else {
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
            if (seen.contains(a)) {
                error = QStringLiteral("write %1: %2 is already given once.")
                            .arg(word, QString::fromLatin1(FindRegister(a)->key));
                return std::nullopt;
            }
            seen << a;
            const bool moves = a == Reg::BaudCode || a == Reg::StopCode || a == Reg::ParityCode;
            writes << std::pair{it->order * 2 + i,
                                ValueWrite{QString::fromLatin1(FindRegister(a)->key), a, values[i], moves}};
        }
    }
    std::stable_sort(writes.begin(), writes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<ValueWrite> ordered;
    for (const auto& w : writes)
        ordered << w.second;
    return ordered;
}
