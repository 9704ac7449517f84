/*
 * Turns the words of the two register commands into checked 16-bit addresses, counts and values,
 * and registers back into text for messages. Both parsers resolve the address first, by map name
 * and then as a number, and return either a complete result or nothing with a sentence in error. A
 * write without force passes further checks in order: the map must list the register as writable,
 * it must not change how the module is reached, and its value must pass the rules of write.
 */
#include "RegisterWords.h"

#include "LineOptions.h"
#include "RegisterMap.h"
#include "WriteValues.h"

#include <QRegularExpression>

namespace {

std::optional<int64_t> Number(const QString& text, int64_t low, int64_t high)
{
    // The digit limits keep the conversion from overflowing, and the caller's range then decides:
    // 99999 matches but fails an upper bound of 65535. A leading zero does not mean octal, so 0100
    // is 100. Hex takes no sign.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,6}$"));
    static const QRegularExpression hex(QStringLiteral("^0[xX][0-9A-Fa-f]{1,4}$"));
    int64_t v = 0;
    if (decimal.match(text).hasMatch())
        v = text.toLongLong();
    else if (hex.match(text).hasMatch())
        v = text.mid(2).toLongLong(nullptr, 16);
    else
        return std::nullopt;
    if (v < low || v > high)
        return std::nullopt;
    return v;
}

// The write word the map's register stands for, so that write-reg refuses what write refuses.
QString WriteWordOf(uint16_t address, uint16_t value)
{
    // The cases below use info without a null check, so the caller must have found the address in
    // the map first. A register without a case gives an empty word, so its value does not reach
    // the rules of write.
    const RegisterInfo* info = FindRegister(address);
    const int signedValue = static_cast<int16_t>(value);
    switch (address) {
    case Reg::Offset1:
    case Reg::Offset2:
        // The register counts hundredths and write takes the decimal figure: 1250 becomes 12.50,
        // and 0xFF9C, read as -100, becomes -1.00.
        return QStringLiteral("%1=%2").arg(QString::fromLatin1(info->key),
                                           QString::number(signedValue / 100.0, 'f', 2));
    case Reg::BValue1:
    case Reg::BValue2: return QStringLiteral("%1=%2").arg(QString::fromLatin1(info->key)).arg(signedValue);
    default: return {};
    }
}

} // namespace

QString HexWord(uint16_t v)
{
    // Raising the case also turns the prefix into 0X, so the X is put back; no hex digit is an X.
    // 255 goes from 0x00ff to 0X00FF to 0x00FF.
    return QStringLiteral("0x%1").arg(v, 4, 16, QLatin1Char('0')).toUpper().replace(u'X', u'x');
}

QString RegisterLabel(uint16_t address)
{
    const RegisterInfo* info = FindRegister(address);
    return info ? QStringLiteral("%1 (%2)").arg(QString::fromLatin1(info->key), HexWord(address)) : HexWord(address);
}

std::optional<uint16_t> RegisterAddress(const QString& text)
{
    // The QStringView picks the lookup by name. It comes first, so a key of the map wins over a
    // number spelled the same.
    if (const RegisterInfo* info = FindRegister(QStringView(text)))
        return info->address;
    const std::optional<int64_t> v = Number(text, 0, 0xFFFF);
    return v ? std::optional<uint16_t>(static_cast<uint16_t>(*v)) : std::nullopt;
}

std::optional<uint16_t> RawValue(const QString& text)
{
    const std::optional<int64_t> v = Number(text, -32768, 0xFFFF);
    // The cast wraps negative values into two's complement: -1 and 65535 both give 0xFFFF, and
    // -100 gives 0xFF9C.
    return v ? std::optional<uint16_t>(static_cast<uint16_t>(*v)) : std::nullopt;
}

std::optional<RegisterRange> ParseRegisterRange(const QStringList& words, QString& error)
{
    if (words.isEmpty() || words.size() > 2) {
        error = QStringLiteral("read-reg takes ADDRESS [COUNT]; %1 words given.").arg(words.size());
        return std::nullopt;
    }
    const std::optional<uint16_t> first = RegisterAddress(words[0]);
    if (!first) {
        error = QStringLiteral("read-reg %1: the address must be 0 to 65535, 0x0 to 0xFFFF or a register name.")
                    .arg(words[0]);
        return std::nullopt;
    }
    int count = 1;
    if (words.size() == 2) {
        const std::optional<int> n = OptionInteger(words[1], 1, 125);
        if (!n) {
            error = QStringLiteral("read-reg %1 %2: the count must be a whole number from 1 to 125.")
                        .arg(words[0], words[1]);
            return std::nullopt;
        }
        count = *n;
    }
    // The sum is taken as int so that it cannot wrap: 65535 with count 1 makes 65536 and passes,
    // with count 2 it is refused. Count 1 can never fail here, so words[1] exists whenever the
    // message is built.
    if (int(*first) + count > 0x10000) {
        error = QStringLiteral("read-reg %1 %2: the registers would run past 0xFFFF.").arg(words[0], words[1]);
        return std::nullopt;
    }
    return RegisterRange{*first, static_cast<uint16_t>(count)};
}

std::optional<RegisterWrite> ParseRegisterWrite(const QStringList& words, bool force, QString& error)
{
    if (words.size() != 1 || !words[0].contains(u'=')) {
        error = QStringLiteral("write-reg takes one ADDRESS=VALUE; %1 words given.").arg(words.size());
        return std::nullopt;
    }
    const QString word = words[0];
    // The first equals sign splits the word; a second one stays in the value, which then fails to
    // parse.
    const qsizetype eq = word.indexOf(u'=');
    const std::optional<uint16_t> address = RegisterAddress(word.left(eq));
    if (!address) {
        error =
            QStringLiteral("write-reg %1: the address must be 0 to 65535, 0x0 to 0xFFFF or a register name.").arg(word);
        return std::nullopt;
    }
    const std::optional<uint16_t> value = RawValue(word.mid(eq + 1));
    if (!value) {
        error = QStringLiteral("write-reg %1: the value must be 0 to 65535, -32768 to -1 or 0x0 to 0xFFFF.").arg(word);
        return std::nullopt;
    }
    // Force skips the rules below, not the ones above: address and value must still be readable
    // and fit 16 bits.
    if (force)
        return RegisterWrite{*address, *value};
    const RegisterInfo* info = FindRegister(*address);
    if (!info || !info->writable) {
        error = QStringLiteral("write-reg %1: the register map lists %2 as %3; give --force to write it anyway.")
                    .arg(word, RegisterLabel(*address),
                         info ? QStringLiteral("read-only") : QStringLiteral("no register of this module"));
        return std::nullopt;
    }
    // The rules of write for the registers it names; the line settings and the
    // station are write's to follow (write-reg does not follow the module).
    QString refusal;
    switch (*address) {
    case Reg::Station:
    case Reg::BaudCode:
    case Reg::StopCode:
    case Reg::ParityCode:
        error = QStringLiteral("write-reg %1: after this write the module answers at another station or line "
                               "setting; use write %2=..., which follows it, or give --force.")
                    .arg(word, QString::fromLatin1(info->key));
        return std::nullopt;
    default: break;
    }
    // The parse is used for its verdict alone; what gets sent is still the raw value typed.
    if (!ParseWriteWords({WriteWordOf(*address, *value)}, refusal)) {
        error = QStringLiteral("write-reg %1: %2 Give --force to write it anyway.").arg(word, refusal);
        return std::nullopt;
    }
    return RegisterWrite{*address, *value};
}
