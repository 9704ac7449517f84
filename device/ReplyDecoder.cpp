/*
 * Turns the raw bytes of a Modbus RTU reply into a list of field updates, without touching a
 * widget. DecodeReplyFields uses the code of the pending request to choose fields and byte
 * positions, Updates converts each value into an update, and Reply does the bounds-checked reading
 * underneath. A value that does not fit before the CRC adds no update, so a short reply gives a
 * shorter or empty list. The CRC bytes are kept out of the data but not compared here.
 */
#include "ReplyDecoder.h"

#include "ModuleLists.h"
#include "PendingCmdCodes.h"
#include "RegisterMap.h"
#include "RtuFrame.h"
#include "ScaledText.h"

#include <optional>

namespace {

// Taken from the register map, so scaling follows the registers' own definitions. The hundredths
// divisor also decides whether TemperatureAt may colour a value.
const int kTenthsDivisor = RegisterDivisor(Reg::TemperatureTenths1);
const int kHundredthsDivisor = RegisterDivisor(Reg::TemperatureHundredths1);
const int kOffsetDivisor = RegisterDivisor(Reg::Offset1);
const int kModuleTemperatureDivisor = RegisterDivisor(Reg::ModuleTemperature);

// Keeps a reference, not a copy: the byte array must outlive this object.
class Reply
{
public:
    explicit Reply(const QByteArray& bytes) : bytes(bytes) {}

    // Byte 1 is the function code. The size test comes first so that an empty or one-byte reply is
    // never indexed there.
    bool IsException() const { return bytes.size() > 1 && (Byte(1) & ModbusFunction::ExceptionBit) != 0; }

    // The register whose high byte is at position p, when both bytes lie before the CRC.
    std::optional<int> Unsigned(qsizetype p) const
    {
        // A one-register reply has 7 bytes, so data ends before position 5: p = 3 passes with
        // bytes 3 and 4, while p = 5 gives nullopt.
        if (!DataAt(p) || !DataAt(p + 1))
            return std::nullopt;
        // High byte first: 0x09 0xC4 gives 9 * 256 + 196 = 2500.
        return Byte(p) * 256 + Byte(p + 1);
    }
    std::optional<int> Signed(qsizetype p) const
    {
        const std::optional<int> v = Unsigned(p);
        if (!v)
            return std::nullopt;
        // Two's complement over 16 bits: 65511 (0xFFE7) becomes -25, while 32767 stays as it is.
        return *v > 32767 ? *v - 65536 : *v;
    }
    // The list code: the low byte of the first register.
    std::optional<int> CodeByte() const
    {
        if (!DataAt(4))
            return std::nullopt;
        return Byte(4);
    }

private:
    // The size is signed, so a reply under two bytes gives a negative limit and fails the test
    // instead of wrapping round. There is no lower check: p must not be negative.
    bool DataAt(qsizetype p) const { return p < bytes.size() - 2; }
    // Without the cast, a platform with signed char would read 0xC4 as -60.
    int Byte(qsizetype p) const { return static_cast<uint8_t>(bytes[p]); }

    const QByteArray& bytes;
};

// A decoder step: reads one value and adds the field's update, or nothing.
class Updates
{
public:
    explicit Updates(const QByteArray& bytes) : reply(bytes) {}

    void UnsignedAt(qsizetype p, Field field)
    {
        if (const std::optional<int> v = reply.Unsigned(p))
            list << FieldUpdate::Value(field, Reading::Number(*v, 1));
    }

    void OffsetAt(qsizetype p, Field field)
    {
        if (const std::optional<int> v = reply.Signed(p))
            list << FieldUpdate::Value(field, Reading::Number(*v, kOffsetDivisor));
    }

    // A temperature, or a failed sensor; withColour applies the 0.01 ℃ band rule.
    void TemperatureAt(qsizetype p, Field field, int divisor, bool withColour = false)
    {
        const std::optional<int> v = reply.Signed(p);
        if (!v)
            return;
        // Compared as the signed raw value before any scaling, so the error marker never appears
        // as a temperature.
        if (*v == kTemperatureErrorValue) {
            list << FieldUpdate::Value(field, Reading::SensorFault());
            return;
        }
        TextColour colour = TextColour::Unchanged;
        // Both ends belong to the band: raw 2495 to 2505 gives ButtonText, 2494 or 2506 gives
        // Alarm. With another divisor the same raw numbers would mean other temperatures, so the
        // colour is left unchanged.
        if (withColour && divisor == kHundredthsDivisor)
            colour = *v < 2495 || *v > 2505 ? TextColour::Alarm : TextColour::ButtonText;
        list << FieldUpdate::Value(field, Reading::Number(*v, divisor), colour);
    }

    void CodeInto(Field field, const QStringList& entries)
    {
        const std::optional<int> code = reply.CodeByte();
        // The code serves as an index into the entries, so with three entries 0 to 2 pass and 3
        // adds no update.
        if (code && *code < entries.size())
            list << FieldUpdate::Selection(field, *code);
    }

    Reply reply;
    QList<FieldUpdate> list;
};

} // namespace

// A register read reply does not say which registers it holds, so code must belong to the request
// that this reply answers. An exception reply or an unlisted code gives an empty list.
QList<FieldUpdate> DecodeReplyFields(int32_t code, const QByteArray& bytes, bool hundredthsMode)
{
    Updates u(bytes);
    if (u.reply.IsException())
        return {};
    // Applies to the two channel temperatures only; the module temperature keeps its own divisor.
    const int liveDivisor = hundredthsMode ? kHundredthsDivisor : kTenthsDivisor;

    switch (static_cast<PendingCmdCode>(code)) {
    case PendingCmdCode::Channel1: u.TemperatureAt(3, Field::CH1, liveDivisor); break;
    case PendingCmdCode::Channel2: u.TemperatureAt(3, Field::CH2, liveDivisor); break;
    case PendingCmdCode::BothChannels:
        // The second register starts at position 5, after the first one's two bytes. Each is
        // checked separately, so a reply with one register still updates CH1.
        u.TemperatureAt(3, Field::CH1, liveDivisor, true);
        u.TemperatureAt(5, Field::CH2, liveDivisor, true);
        break;
    case PendingCmdCode::HardwareId: u.UnsignedAt(3, Field::random_ID); break;
    case PendingCmdCode::ModuleTemperature: u.TemperatureAt(3, Field::NtcTemp, kModuleTemperatureDivisor); break;
    case PendingCmdCode::Station: u.UnsignedAt(3, Field::fhGPRSaddr); break;
    case PendingCmdCode::BaudCode: u.CodeInto(Field::bt, kBaudEntries); break;
    case PendingCmdCode::BValue1: u.UnsignedAt(3, Field::Array_type_CH1); break;
    case PendingCmdCode::BValue2: u.UnsignedAt(3, Field::Array_type_CH2); break;
    case PendingCmdCode::BothBValues:
        u.UnsignedAt(3, Field::Array_type_CH1);
        u.UnsignedAt(5, Field::Array_type_CH2);
        break;
    case PendingCmdCode::Offset1: u.OffsetAt(3, Field::just1); break;
    case PendingCmdCode::Offset2: u.OffsetAt(3, Field::just2); break;
    case PendingCmdCode::BothOffsets:
        u.OffsetAt(3, Field::just1);
        u.OffsetAt(5, Field::just2);
        break;
    case PendingCmdCode::StopCode: u.CodeInto(Field::usart_stop, kStopBitEntries); break;
    case PendingCmdCode::ParityCode: u.CodeInto(Field::usart_PS, kParityEntries); break;
    case PendingCmdCode::Resistance1: u.UnsignedAt(3, Field::RES0); break;
    case PendingCmdCode::Resistance2: u.UnsignedAt(3, Field::RES1); break;
    case PendingCmdCode::BothResistances:
        u.UnsignedAt(3, Field::RES0);
        u.UnsignedAt(5, Field::RES1);
        break;
    default: break;
    }
    return u.list;
}

// A failed sensor gives an empty string, so the caller has to show the fault by other means.
// Divisor 1 prints the raw integer, such as "3950".
QString ReadingDigits(const Reading& reading)
{
    if (reading.sensorFault)
        return QString();
    return reading.divisor == 1 ? QString::number(reading.raw) : ScaledText(reading.raw, reading.divisor);
}
