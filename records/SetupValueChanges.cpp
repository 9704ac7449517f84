/*
 * Spells set-up registers as text and pairs the values from before a job with those from after it.
 * SetupValueChanges goes through a fixed list of registers, and RecordValueText picks the spelling
 * by address.
 */
#include "SetupValueChanges.h"

#include "ModuleLists.h"
#include "RegisterMap.h"

namespace {

// The code is an index into the names; one outside the list is spelled with its number, so that
// the record still shows what was read.
QString CodeText(const QStringList& names, int code)
{
    return code >= 0 && code < names.size() ? names[code] : QStringLiteral("unknown code %1").arg(code);
}

} // namespace

QString RecordValueText(uint16_t address, uint16_t bits)
{
    switch (address) {
    case Reg::Offset1:
    // Offsets are signed hundredths: the bits 0xFF6A are -150 as int16_t and give "-1.50". Without
    // the cast they would read as 653.86.
    case Reg::Offset2: return QString::number(static_cast<int16_t>(bits) / 100.0, 'f', 2);
    case Reg::BValue1:
    case Reg::BValue2: return QString::number(static_cast<int16_t>(bits));
    case Reg::StopCode: return CodeText({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}, bits);
    case Reg::ParityCode:
        return CodeText({QStringLiteral("none"), QStringLiteral("odd"), QStringLiteral("even")}, bits);
    // Code 0 is caught before the lookup, so entry 0 of kBaudEntries is never used here.
    case Reg::BaudCode: return bits == 0 ? QStringLiteral("unsupported") : CodeText(kBaudEntries, bits);
    default: return QString::number(bits);
    }
}

QList<ValueChange> SetupValueChanges(const std::optional<ModuleSetup>& before, const std::optional<ModuleSetup>& after)
{
    // Named by the register map's keys, as write names them, so that every record reads the same.
    static const uint16_t registers[] = {Reg::Station, Reg::BaudCode, Reg::StopCode, Reg::ParityCode,
                                         Reg::Offset1, Reg::Offset2,  Reg::BValue1,  Reg::BValue2};
    // A missing set-up and a register that SetupRegister cannot give both become an empty text.
    const auto text = [](const std::optional<ModuleSetup>& s, uint16_t address) {
        const std::optional<uint16_t> bits = s ? SetupRegister(*s, address) : std::nullopt;
        return bits ? RecordValueText(address, *bits) : QString();
    };
    QList<ValueChange> changes;
    // Values that did not change are listed too, in the order of the array. An address added to it
    // must be known to FindRegister, whose result is dereferenced.
    for (uint16_t address : registers)
        changes << ValueChange{QString::fromLatin1(FindRegister(address)->key), text(before, address),
                               text(after, address)};
    return changes;
}
