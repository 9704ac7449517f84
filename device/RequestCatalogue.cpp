/*
 * Turns a button and a snapshot of the field texts into a RequestPlan, without touching the window
 * or the line. PlanRequest and PlanRequestAt differ only in where the station comes from and meet
 * in PlanFor, which looks the button up in the table of reads and, failing that, in a switch of
 * writes and resets. Reads are data and share PlanRead; writes go through PlanTypedWrite for typed
 * texts or PlanListWrite for list selections. The station travels as an optional, so it is refused
 * only where a request needs it.
 */
#include "RequestCatalogue.h"

#include "FieldEncoding.h"
#include "ModuleLists.h"
#include "PendingCmdCodes.h"
#include "RegisterMap.h"
#include "RtuFrame.h"

#include <functional>

namespace {

using Station = std::optional<uint8_t>; // none: the station text does not encode

// Some table rows clear a field to this single space, others to an empty string; code that
// compares or encodes the text sees two different values.
const QString kOneSpace = QStringLiteral(" ");

FieldUpdate OneSpace(Field f) { return FieldUpdate::Text(f, kOneSpace); }
FieldUpdate Emptied(Field f) { return FieldUpdate::Text(f, QString()); }
// -1 is also how FieldTexts says that nothing is selected, so a list write planned before a reply
// refills the list ends as NoSelection.
FieldUpdate Unselected(Field f) { return FieldUpdate::Selection(f, -1); }

// Bad input is a warning: the operator has to correct the field before anything is sent.
RequestPlan Refused(Field field)
{
    // Only the message is set. The code, updates and request keep their empty defaults, which is
    // what makes a refusal change nothing.
    RequestPlan plan;
    plan.message = OperatorMessage{RefusalKind::BadField, PromptIcon::Warning, field};
    return plan;
}

// The rows of Reads() fill this by position, so the member order must match them. A row that sets
// stationZero has to give hundredthsFirst first, as {} when it has none.
struct ReadButton
{
    RequestButton button;
    PendingCmdCode code; // what its reply shows
    QList<FieldUpdate> cleared;
    uint16_t first;
    // Registers are consecutive from first: a count of 2 reads both channels in one frame, so the
    // second channel's register must follow the first's.
    uint16_t count;
    std::optional<uint16_t> hundredthsFirst; // with temp_High ticked; none when the same
    bool stationZero = false;                // sent to station 0 whatever Slaveaddr says
};

const QList<ReadButton>& Reads()
{
    using P = PendingCmdCode;
    using B = RequestButton;
    // Built once, on the first call, and handed out by reference afterwards. A button belongs in
    // one row only, since PlanFor stops at the first match.
    static const QList<ReadButton> reads = {
        {B::Command8, P::Channel1, {OneSpace(Field::CH1)}, Reg::TemperatureTenths1, 1, Reg::TemperatureHundredths1},
        {B::Command9, P::Channel2, {OneSpace(Field::CH2)}, Reg::TemperatureTenths2, 1, Reg::TemperatureHundredths2},
        {B::Command12,
         P::BothChannels,
         {OneSpace(Field::CH1), OneSpace(Field::CH2)},
         Reg::TemperatureTenths1,
         2,
         Reg::TemperatureHundredths1},
        {B::Command70, P::Resistance1, {Emptied(Field::RES0)}, Reg::Resistance1, 1, {}},
        {B::Command69, P::Resistance2, {Emptied(Field::RES1)}, Reg::Resistance2, 1, {}},
        {B::Command66, P::BothResistances, {Emptied(Field::RES0), Emptied(Field::RES1)}, Reg::Resistance1, 2, {}},
        {B::Command25, P::ModuleTemperature, {}, Reg::ModuleTemperature, 1, {}},
        {B::Command58, P::HardwareId, {}, Reg::HardwareId, 1, {}},
        {B::Command20, P::Station, {OneSpace(Field::fhGPRSaddr)}, Reg::Station, 1, {}},
        {B::Command7, P::BaudCode, {}, Reg::BaudCode, 1, {}},
        {B::Command65, P::StopCode, {Unselected(Field::usart_stop)}, Reg::StopCode, 1, {}},
        {B::Command57, P::ParityCode, {Unselected(Field::usart_PS)}, Reg::ParityCode, 1, {}},
        {B::Command2, P::Offset1, {OneSpace(Field::just1)}, Reg::Offset1, 1, {}},
        {B::Command14, P::Offset2, {OneSpace(Field::just2)}, Reg::Offset2, 1, {}},
        {B::Command22, P::BothOffsets, {OneSpace(Field::just1), OneSpace(Field::just2)}, Reg::Offset1, 2, {}, true},
        {B::Command27, P::BValue1, {Emptied(Field::Array_type_CH1)}, Reg::BValue1, 1, {}},
        {B::Command40, P::BValue2, {Emptied(Field::Array_type_CH2)}, Reg::BValue2, 1, {}},
        {B::Command54,
         P::BothBValues,
         {Emptied(Field::Array_type_CH1), Emptied(Field::Array_type_CH2)},
         Reg::BValue1,
         2,
         {},
         true},
    };
    return reads;
}

RequestPlan PlanRead(const ReadButton& read, Station station, const FieldTexts& texts)
{
    // Comes before the station check, so these reads go out even when Slaveaddr does not encode.
    // It also replaces a station given to PlanRequestAt.
    if (read.stationZero)
        station = 0;
    if (!station)
        return Refused(Field::Slaveaddr);
    // The register chosen must agree with the divisor in DecodeReplyFields: 25.3 degrees is 253 in
    // tenths, divided by 10, and 2530 in hundredths, divided by 100. Rows without a hundredths
    // register ignore the tick.
    const bool hundredths = texts.temp_High && read.hundredthsFirst;
    RequestPlan plan;
    plan.request = ReadRequest(*station, hundredths ? *read.hundredthsFirst : read.first, read.count);
    plan.pendingCmd = CodeOf(read.code);
    plan.fieldUpdates = read.cleared;
    return plan;
}

using Encoder = std::function<std::optional<int>(const QString&)>;

// Holds a reference into the caller's FieldTexts, so it is good for the duration of the call and
// must not be stored.
struct TypedValue
{
    Field field;
    const QString& text;
};

// A write of one typed value (function 06) or of several (function 16, from
// address on), each encoded into its register.
RequestPlan PlanTypedWrite(Station station, uint16_t address, const Encoder& encode,
                           std::initializer_list<TypedValue> values)
{
    if (!station)
        return Refused(Field::Slaveaddr);
    QList<uint16_t> registers;
    // Stops at the first text that does not encode and names that field. The registers gathered so
    // far are discarded, so a pair is written whole or not at all.
    for (const TypedValue& v : values) {
        const std::optional<int> encoded = encode(v.text);
        if (!encoded)
            return Refused(v.field);
        // An encoded -5, for example, goes out as 65531 (0xFFFB).
        registers << static_cast<uint16_t>(*encoded); // negatives in two's complement
    }
    RequestPlan plan;
    plan.pendingCmd = CodeOf(PendingCmdCode::Write);
    // The order of the values decides the registers: the first goes to address, the second to
    // address + 1.
    plan.request = registers.size() == 1 ? WriteSingleRequest(*station, address, registers.first())
                                         : WriteMultipleRequest(*station, address, registers);
    return plan;
}

// A list's selected index written as its code: the register's high byte is 00.
RequestPlan PlanListWrite(Station station, uint16_t address, int index)
{
    RequestPlan plan;
    // Checked before the station, so with both wrong the operator hears of the missing selection
    // first.
    if (index < 0) {
        plan.message = OperatorMessage{RefusalKind::NoSelection, PromptIcon::None, std::nullopt};
        return plan;
    }
    if (!station)
        return Refused(Field::Slaveaddr);
    plan.pendingCmd = CodeOf(PendingCmdCode::Write);
    plan.request = WriteSingleRequest(*station, address, static_cast<uint16_t>(index & 0xFF));
    return plan;
}

RequestPlan PlanReset(Field first, Field second, const QString& text)
{
    // No request and no code: a reset only refills the two fields, and the module keeps its values
    // until a write is sent. The station is not looked at, so a bad Slaveaddr does not stop it.
    RequestPlan plan;
    plan.fieldUpdates = {FieldUpdate::Text(first, text), FieldUpdate::Text(second, text)};
    return plan;
}

RequestPlan PlanFor(RequestButton button, Station station, const FieldTexts& texts)
{
    // A button found in the table never reaches the switch below, so a case added there for a read
    // would have no effect.
    for (const ReadButton& read : Reads())
        if (read.button == button)
            return PlanRead(read, station, texts);

    switch (button) {
    case RequestButton::Command21:
        return PlanTypedWrite(station, Reg::Station, StationRegister, {{Field::fhGPRSaddr, texts.fhGPRSaddr}});
    case RequestButton::Command6: {
        // A decoded 43000 is shown as it is, but the PC cannot run it: "设置" writes
        // 9600 in its place and shows so, whether or not the list was touched.
        if (texts.bt != kUnsupportedBaudIndex)
            return PlanListWrite(station, Reg::BaudCode, texts.bt);
        RequestPlan plan = PlanListWrite(station, Reg::BaudCode, kBaudReplacementIndex);
        // The list moves to the replacement only when the write is really planned; after a refused
        // station it keeps showing what was decoded.
        if (!plan.message)
            plan.fieldUpdates = {FieldUpdate::Selection(Field::bt, kBaudReplacementIndex)};
        return plan;
    }
    case RequestButton::Command64: return PlanListWrite(station, Reg::StopCode, texts.usart_stop);
    case RequestButton::Command60: return PlanListWrite(station, Reg::ParityCode, texts.usart_PS);
    case RequestButton::Command3:
        return PlanTypedWrite(station, Reg::Offset1, OffsetRegister, {{Field::just1, texts.just1}});
    case RequestButton::Command13:
        return PlanTypedWrite(station, Reg::Offset2, OffsetRegister, {{Field::just2, texts.just2}});
    case RequestButton::Command19:
        // Channel 1 must stay first, because the write starts at Offset1.
        return PlanTypedWrite(station, Reg::Offset1, OffsetRegister,
                              {{Field::just1, texts.just1}, {Field::just2, texts.just2}});
    case RequestButton::Command24: return PlanReset(Field::just1, Field::just2, QStringLiteral("0"));
    case RequestButton::Command26:
        return PlanTypedWrite(station, Reg::BValue1, BValueRegister, {{Field::Array_type_CH1, texts.Array_type_CH1}});
    case RequestButton::Command41:
        return PlanTypedWrite(station, Reg::BValue2, BValueRegister, {{Field::Array_type_CH2, texts.Array_type_CH2}});
    case RequestButton::Command55:
        return PlanTypedWrite(
            station, Reg::BValue1, BValueRegister,
            {{Field::Array_type_CH1, texts.Array_type_CH1}, {Field::Array_type_CH2, texts.Array_type_CH2}});
    case RequestButton::Command56:
        return PlanReset(Field::Array_type_CH1, Field::Array_type_CH2, QStringLiteral("3950"));
    // An empty plan: nothing is sent, shown or changed.
    default: return {};
    }
}

} // namespace

// A station text that does not encode arrives as an empty optional and becomes a refusal only in
// the plans that need a station.
RequestPlan PlanRequest(RequestButton button, const FieldTexts& texts)
{
    return PlanFor(button, StationAddress(texts.Slaveaddr), texts);
}

// The number always fills the optional, so Slaveaddr is never refused here, while the values to
// write still come from texts and can be.
RequestPlan PlanRequestAt(RequestButton button, uint8_t station, const FieldTexts& texts)
{
    return PlanFor(button, station, texts);
}
