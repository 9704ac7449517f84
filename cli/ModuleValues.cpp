/*
 * Maps the words of a read command to registers, and raw register values to named output fields.
 * To get the window's text, a value is packed into a complete reply frame and passed through the
 * reply decoder, whose result is an index into a list, a reading or a text. ShownText does this
 * for one register, DecodeRegisters builds a record from it and chooses text or number for each
 * field, and FixedRecord wraps that to keep the fields the same when some values were not read.
 */
#include "ModuleValues.h"

#include "Module1.h"
#include "ModuleLists.h"
#include "ReplyDecoder.h"
#include "ValueNames.h"

#include <algorithm>

namespace {

// The decoder gives these three settings as an index into the window's list. Other fields get an
// empty list, static so that the returned reference stays valid.
const QStringList& ListOf(Field field)
{
    static const QStringList none;
    switch (field) {
    case Field::bt: return kBaudEntries;
    case Field::usart_stop: return kStopBitEntries;
    case Field::usart_PS: return kParityEntries;
    default: return none;
    }
}

// A reply of the window's request code carrying these register values.
QByteArray ReplyFrame(const QList<uint16_t>& registers)
{
    // The decoder expects a whole frame, so station, function, byte count and CRC are supplied
    // around the values. One register holding 300 becomes 01 03 02 01 2C and the CRC.
    QByteArray body = QByteArray::fromHex("0103");
    body.append(static_cast<char>(registers.size() * 2));
    for (uint16_t v : registers) {
        body.append(static_cast<char>(v >> 8));
        body.append(static_cast<char>(v & 0xFF));
    }
    return WithCRC(body);
}

// Only the first baud entry is translated; other texts pass unchanged. DecodeRegisters compares
// with this exact word, so the two must change together.
QString English(const QString& shown)
{
    if (shown == kBaudEntries[0])
        return QStringLiteral("unsupported");
    return shown;
}

// An empty list means the word is unknown, which RegistersOfWords reports as an error. The
// hundredths flag matters only to temps, temp1 and temp2.
QList<uint16_t> WordRegisters(const QString& word, bool hundredths)
{
    if (word == QLatin1String("temps"))
        return hundredths ? QList<uint16_t>{Reg::TemperatureHundredths1, Reg::TemperatureHundredths2}
                          : QList<uint16_t>{Reg::TemperatureTenths1, Reg::TemperatureTenths2};
    if (word == QLatin1String("resistance"))
        return {Reg::Resistance1, Reg::Resistance2};
    if (word == QLatin1String("offsets"))
        return {Reg::Offset1, Reg::Offset2};
    if (word == QLatin1String("bvalues"))
        return {Reg::BValue1, Reg::BValue2};
    if (word == QLatin1String("station"))
        return {Reg::Station};
    if (word == QLatin1String("baud"))
        return {Reg::BaudCode};
    if (word == QLatin1String("stop"))
        return {Reg::StopCode};
    if (word == QLatin1String("parity"))
        return {Reg::ParityCode};
    if (word == QLatin1String("module-temp"))
        return {Reg::ModuleTemperature};
    if (word == QLatin1String("id"))
        return {Reg::HardwareId};
    // One value by the name write and the output give it.
    if (word == QLatin1String("temp1"))
        return {hundredths ? Reg::TemperatureHundredths1 : Reg::TemperatureTenths1};
    if (word == QLatin1String("temp2"))
        return {hundredths ? Reg::TemperatureHundredths2 : Reg::TemperatureTenths2};
    // These names come from the register map's own keys, so each address listed must have an entry
    // there: the result of FindRegister is used without a null check.
    static const QList<uint16_t> single = {Reg::Resistance1, Reg::Resistance2, Reg::Offset1,
                                           Reg::Offset2,     Reg::BValue1,     Reg::BValue2};
    for (uint16_t a : single)
        if (word == QLatin1String(FindRegister(a)->key))
            return {a};
    return {};
}

} // namespace

// A word added here also needs a case in WordRegisters; without one, reading all would end in the
// error for an unknown word.
QStringList ReadWords()
{
    return {QStringLiteral("station"), QStringLiteral("baud"),       QStringLiteral("stop"),
            QStringLiteral("parity"),  QStringLiteral("id"),         QStringLiteral("module-temp"),
            QStringLiteral("temps"),   QStringLiteral("resistance"), QStringLiteral("offsets"),
            QStringLiteral("bvalues")};
}

// No words at all means all, which is expanded where it stands. One unknown word fails the whole
// request, and no partial list is returned.
std::optional<QList<const RegisterInfo*>> RegistersOfWords(const QStringList& words, bool hundredths, QString& error)
{
    QStringList expanded;
    for (const QString& w : words.isEmpty() ? QStringList{QStringLiteral("all")} : words)
        expanded << (w == QLatin1String("all") ? ReadWords() : QStringList{w});
    QList<const RegisterInfo*> registers;
    for (const QString& w : expanded) {
        const QList<uint16_t> addresses = WordRegisters(w, hundredths);
        if (addresses.isEmpty()) {
            error = QStringLiteral("read %1: there is no such value; read takes %2, one value by its name "
                                   "(temp1, temp2, res1, res2, offset1, offset2, b1, b2) or all.")
                        .arg(w, ReadWords().join(QStringLiteral(", ")));
            return std::nullopt;
        }
        // Drops repeats but keeps the first position: in "temp1 all", temp1 comes first and temps
        // later adds only the second channel. The test compares pointers, so it relies on
        // FindRegister giving the same entry for the same address.
        for (uint16_t a : addresses)
            if (!registers.contains(FindRegister(a)))
                registers << FindRegister(a);
    }
    return registers;
}

QString OutputName(const RegisterInfo& info) { return ValueName(info.address); }

std::optional<QString> ShownText(const RegisterInfo& info, uint16_t bits, bool hundredths)
{
    const QList<FieldUpdate> updates = DecodeReplyFields(CodeOf(info.reader), ReplyFrame({bits}), hundredths);
    // The decoder had nothing to show for these bits; DecodeRegisters turns that into "unknown
    // code" with the number.
    if (updates.isEmpty())
        return std::nullopt;
    const FieldUpdate& u = updates.front();
    // An index outside the list gives an empty string, since QList::value checks the range.
    if (const int* index = std::get_if<int>(&u.value))
        return English(ListOf(u.field).value(*index));
    if (const Reading* r = std::get_if<Reading>(&u.value))
        return r->sensorFault ? QStringLiteral("error") : ReadingDigits(*r);
    return std::get<QString>(u.value);
}

// Decodes with zeros in place of the values not read, then blanks the fields that rest on them.
OutputRecord FixedRecord(const QList<const RegisterInfo*>& registers, const QMap<uint16_t, uint16_t>& read,
                         bool hundredths)
{
    QMap<uint16_t, uint16_t> complete = read;
    // A missing register becomes 0 here. Without the entry DecodeRegisters would leave out the
    // alarm fields when a temperature is missing, and the columns would shift.
    for (const RegisterInfo* r : registers)
        complete.insert(r->address, read.value(r->address));
    bool temperaturesRead = true;
    for (const uint16_t t : {Reg::TemperatureHundredths1, Reg::TemperatureHundredths2})
        temperaturesRead = temperaturesRead && read.contains(t);
    OutputRecord record;
    for (OutputField f : DecodeRegisters(registers, complete, hundredths)) {
        const RegisterInfo* info = nullptr;
        for (const RegisterInfo* r : registers)
            if (OutputName(*r) == f.name)
                info = r;
        // A field that matches no register is an alarm, which needs both temperatures. If only the
        // second one is missing, temp1 keeps its value while temp2 and both alarm fields are
        // emptied.
        const bool missing = info ? !read.contains(info->address) : !temperaturesRead;
        if (missing)
            f = OutputField{f.name, OutputValue::Text(QString()), true};
        record << f;
    }
    return record;
}

// An address absent from values decodes as 0, so callers that may have gaps go through
// FixedRecord.
OutputRecord DecodeRegisters(const QList<const RegisterInfo*>& registers, const QMap<uint16_t, uint16_t>& values,
                             bool hundredths)
{
    OutputRecord record;
    for (const RegisterInfo* info : registers) {
        const uint16_t bits = values.value(info->address);
        const std::optional<QString> text = ShownText(*info, bits, hundredths);
        // Starts as a number; the branches below change the fields that are words or need another
        // spelling. The unknown code is tested first because text is empty then.
        OutputField f{OutputName(*info), OutputValue::Number(text.value_or(QString())), false};
        if (!text) {
            f.value = OutputValue::Text(QStringLiteral("unknown code %1").arg(bits));
        } else if (*text == QLatin1String("error") || *text == QLatin1String("unsupported")) {
            f.value = OutputValue::Text(*text); // "error" in JSON too: null is a value not read
        } else if (info->address == Reg::ParityCode) {
            // Parity is output as text, in UserValueText's spelling instead of the window's list
            // entry.
            f.value = OutputValue::Text(UserValueText(info->address, bits));
        } else if (info->address == Reg::StopCode || info->address == Reg::BValue1 || info->address == Reg::BValue2) {
            // The spellings write, backup and the now- lines use: "1", a signed B value.
            f.value = OutputValue::Number(UserValueText(info->address, bits));
        }
        record << f;
    }
    // The window's red band: the two 0.01 degree temperatures decoded as one reply.
    if (hundredths && values.contains(Reg::TemperatureHundredths1) && values.contains(Reg::TemperatureHundredths2)) {
        const QList<FieldUpdate> both = DecodeReplyFields(
            CodeOf(PendingCmdCode::BothChannels),
            ReplyFrame({values.value(Reg::TemperatureHundredths1), values.value(Reg::TemperatureHundredths2)}), true);
        // Both columns always, so that a CSV keeps its columns: a failed sensor has no band.
        for (Field channel : {Field::CH1, Field::CH2}) {
            // An update that leaves the colour unchanged says nothing about the band, so it is
            // passed over; if no other is found, the channel gets "error" in place of a flag.
            const auto it = std::find_if(both.begin(), both.end(), [channel](const FieldUpdate& u) {
                return u.field == channel && u.colour != TextColour::Unchanged;
            });
            // The suffix keeps this name apart from the temperature's own, and FixedRecord relies
            // on it matching no register.
            const QString name = TemperatureName(channel == Field::CH1 ? 1 : 2) + QStringLiteral("-alarm");
            record << (it == both.end() ? OutputField{name, OutputValue::Text(QStringLiteral("error")), false}
                                        : OutputField{name, OutputValue::Flag(it->colour == TextColour::Alarm), false});
        }
    }
    return record;
}
