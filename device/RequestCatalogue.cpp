#include "RequestCatalogue.h"

#include "FieldEncoding.h"
#include "ModuleLists.h"
#include "PendingCmdCodes.h"
#include "RegisterMap.h"
#include "RtuFrame.h"

#include <functional>

namespace {

constexpr int kReadHolding = ModbusFunction::ReadHolding;
constexpr int kWriteSingle = ModbusFunction::WriteSingle;
constexpr int kWriteMultiple = ModbusFunction::WriteMultiple;

// " FF HH LL": a function code and a register address from the map, as request
// text after the station pair.
QString At(int function, uint16_t address)
{
    return QLatin1Char(' ') + HexPair(function) + QLatin1Char(' ') + RegisterPairs(address);
}
// The start of a write of one typed value, " 06 HH LL ", of a list code (high byte 00),
// " 06 HH LL 00 ", and of two typed values, " 10 HH LL 00 02 04 ".
QString SingleWrite(uint16_t address) { return At(kWriteSingle, address) + QLatin1Char(' '); }
QString CodeWrite(uint16_t address) { return At(kWriteSingle, address) + QStringLiteral(" 00 "); }
QString PairWrite(uint16_t address) { return At(kWriteMultiple, address) + QStringLiteral(" 00 02 04 "); }

// The 0.01 degree reads of channel 1 (and of both channels) carry their address
// in lower case ("3c"); the frame is the same, the request text is kept as it is.
QString LowerCase(const QString& text) { return text.toLower(); }

const QString kOneSpace = QStringLiteral(" ");

FieldUpdate OneSpace(Field f) { return FieldUpdate::Text(f, kOneSpace); }
FieldUpdate Emptied(Field f) { return FieldUpdate::Text(f, QString()); }
FieldUpdate Unselected(Field f) { return FieldUpdate::Selection(f, -1); }

// Bad input is a warning: the operator has to correct the field before anything is sent.
RequestPlan Refused(Field field)
{
    RequestPlan plan;
    plan.message = OperatorMessage{RefusalKind::BadField, PromptIcon::Warning, field};
    return plan;
}

struct ReadButton
{
    RequestButton button;
    PendingCmdCode code; // what its reply shows
    QList<FieldUpdate> cleared;
    QString fragment;           // after the address pair
    QString hundredthsFragment; // with temp_High ticked; empty when the same
    bool stationZero = false;   // whole text, sent to station 00 whatever Slaveaddr says
};

const QList<ReadButton>& Reads()
{
    const QString one = QStringLiteral(" 00 01");
    const QString two = QStringLiteral(" 00 02");
    const QString stationZero = QStringLiteral("00");
    static const QList<ReadButton> reads = {
        {RequestButton::Command8,
         PendingCmdCode::Channel1,
         {OneSpace(Field::CH1)},
         At(kReadHolding, Reg::TemperatureTenths1) + one,
         LowerCase(At(kReadHolding, Reg::TemperatureHundredths1)) + one},
        {RequestButton::Command9,
         PendingCmdCode::Channel2,
         {OneSpace(Field::CH2)},
         At(kReadHolding, Reg::TemperatureTenths2) + one,
         At(kReadHolding, Reg::TemperatureHundredths2) + one},
        {RequestButton::Command12,
         PendingCmdCode::BothChannels,
         {OneSpace(Field::CH1), OneSpace(Field::CH2)},
         At(kReadHolding, Reg::TemperatureTenths1) + two,
         LowerCase(At(kReadHolding, Reg::TemperatureHundredths1)) + two},
        {RequestButton::Command70,
         PendingCmdCode::Resistance1,
         {Emptied(Field::RES0)},
         At(kReadHolding, Reg::Resistance1) + one,
         {}},
        {RequestButton::Command69,
         PendingCmdCode::Resistance2,
         {Emptied(Field::RES1)},
         At(kReadHolding, Reg::Resistance2) + one,
         {}},
        {RequestButton::Command66,
         PendingCmdCode::BothResistances,
         {Emptied(Field::RES0), Emptied(Field::RES1)},
         At(kReadHolding, Reg::Resistance1) + two,
         {}},
        {RequestButton::Command25,
         PendingCmdCode::ModuleTemperature,
         {},
         At(kReadHolding, Reg::ModuleTemperature) + one,
         {}},
        {RequestButton::Command58, PendingCmdCode::HardwareId, {}, At(kReadHolding, Reg::HardwareId) + one, {}},
        {RequestButton::Command20,
         PendingCmdCode::Station,
         {OneSpace(Field::fhGPRSaddr)},
         At(kReadHolding, Reg::Station) + one,
         {}},
        {RequestButton::Command7, PendingCmdCode::BaudCode, {}, At(kReadHolding, Reg::BaudCode) + one, {}},
        {RequestButton::Command65,
         PendingCmdCode::StopCode,
         {Unselected(Field::usart_stop)},
         At(kReadHolding, Reg::StopCode) + one,
         {}},
        {RequestButton::Command57,
         PendingCmdCode::ParityCode,
         {Unselected(Field::usart_PS)},
         At(kReadHolding, Reg::ParityCode) + one,
         {}},
        {RequestButton::Command2,
         PendingCmdCode::Offset1,
         {OneSpace(Field::just1)},
         At(kReadHolding, Reg::Offset1) + one,
         {}},
        {RequestButton::Command14,
         PendingCmdCode::Offset2,
         {OneSpace(Field::just2)},
         At(kReadHolding, Reg::Offset2) + one,
         {}},
        {RequestButton::Command22,
         PendingCmdCode::BothOffsets,
         {OneSpace(Field::just1), OneSpace(Field::just2)},
         stationZero + At(kReadHolding, Reg::Offset1) + two,
         {},
         true},
        {RequestButton::Command27,
         PendingCmdCode::BValue1,
         {Emptied(Field::Array_type_CH1)},
         At(kReadHolding, Reg::BValue1) + one,
         {}},
        {RequestButton::Command40,
         PendingCmdCode::BValue2,
         {Emptied(Field::Array_type_CH2)},
         At(kReadHolding, Reg::BValue2) + one,
         {}},
        {RequestButton::Command54,
         PendingCmdCode::BothBValues,
         {Emptied(Field::Array_type_CH1), Emptied(Field::Array_type_CH2)},
         stationZero + At(kReadHolding, Reg::BValue1) + two,
         {},
         true},
    };
    return reads;
}

RequestPlan PlanRead(const ReadButton& read, const FieldTexts& texts)
{
    RequestPlan plan;
    if (read.stationZero) {
        plan.request = read.fragment;
    } else {
        const std::optional<QString> address = AddressPair(texts.Slaveaddr);
        if (!address)
            return Refused(Field::Slaveaddr);
        const bool hundredths = texts.temp_High && !read.hundredthsFragment.isEmpty();
        plan.request = *address + (hundredths ? read.hundredthsFragment : read.fragment);
    }
    plan.pendingCmd = CodeOf(read.code);
    plan.fieldUpdates = read.cleared;
    return plan;
}

using Encoder = std::function<std::optional<int>(const QString&)>;

struct TypedValue
{
    Field field;
    const QString& text;
};

// A write of one or more typed values: fragment, then the values' pairs.
RequestPlan PlanTypedWrite(const FieldTexts& texts, const QString& fragment, const Encoder& encode,
                           std::initializer_list<TypedValue> values)
{
    const std::optional<QString> address = AddressPair(texts.Slaveaddr);
    if (!address)
        return Refused(Field::Slaveaddr);
    QStringList pairs;
    for (const TypedValue& v : values) {
        const std::optional<int> encoded = encode(v.text);
        if (!encoded)
            return Refused(v.field);
        pairs << RegisterPairs(*encoded);
    }
    RequestPlan plan;
    plan.pendingCmd = CodeOf(PendingCmdCode::Write);
    plan.request = *address + fragment + pairs.join(QLatin1Char(' '));
    return plan;
}

RequestPlan PlanListWrite(const FieldTexts& texts, const QString& fragment, int index)
{
    RequestPlan plan;
    if (index < 0) {
        plan.message = OperatorMessage{RefusalKind::NoSelection, PromptIcon::None, std::nullopt};
        return plan;
    }
    const std::optional<QString> address = AddressPair(texts.Slaveaddr);
    if (!address)
        return Refused(Field::Slaveaddr);
    plan.pendingCmd = CodeOf(PendingCmdCode::Write);
    plan.request = *address + fragment + HexPair(index);
    return plan;
}

RequestPlan PlanReset(Field first, Field second, const QString& text)
{
    RequestPlan plan;
    plan.fieldUpdates = {FieldUpdate::Text(first, text), FieldUpdate::Text(second, text)};
    return plan;
}

} // namespace

RequestPlan PlanRequest(RequestButton button, const FieldTexts& texts)
{
    for (const ReadButton& read : Reads())
        if (read.button == button)
            return PlanRead(read, texts);

    switch (button) {
    case RequestButton::Command21:
        return PlanTypedWrite(texts, SingleWrite(Reg::Station), StationRegister,
                              {{Field::fhGPRSaddr, texts.fhGPRSaddr}});
    case RequestButton::Command6: {
        const QString baudCode = CodeWrite(Reg::BaudCode);
        // A decoded 43000 is shown as it is, but the PC cannot run it: "设置" writes
        // 9600 in its place and shows so, whether or not the list was touched.
        if (texts.bt != kUnsupportedBaudIndex)
            return PlanListWrite(texts, baudCode, texts.bt);
        RequestPlan plan = PlanListWrite(texts, baudCode, kBaudReplacementIndex);
        if (!plan.message)
            plan.fieldUpdates = {FieldUpdate::Selection(Field::bt, kBaudReplacementIndex)};
        return plan;
    }
    case RequestButton::Command64: return PlanListWrite(texts, CodeWrite(Reg::StopCode), texts.usart_stop);
    case RequestButton::Command60: return PlanListWrite(texts, CodeWrite(Reg::ParityCode), texts.usart_PS);
    case RequestButton::Command3:
        return PlanTypedWrite(texts, SingleWrite(Reg::Offset1), OffsetRegister, {{Field::just1, texts.just1}});
    case RequestButton::Command13:
        return PlanTypedWrite(texts, SingleWrite(Reg::Offset2), OffsetRegister, {{Field::just2, texts.just2}});
    case RequestButton::Command19:
        return PlanTypedWrite(texts, PairWrite(Reg::Offset1), OffsetRegister,
                              {{Field::just1, texts.just1}, {Field::just2, texts.just2}});
    case RequestButton::Command24: return PlanReset(Field::just1, Field::just2, QStringLiteral("0"));
    case RequestButton::Command26:
        return PlanTypedWrite(texts, SingleWrite(Reg::BValue1), BValueRegister,
                              {{Field::Array_type_CH1, texts.Array_type_CH1}});
    case RequestButton::Command41:
        return PlanTypedWrite(texts, SingleWrite(Reg::BValue2), BValueRegister,
                              {{Field::Array_type_CH2, texts.Array_type_CH2}});
    case RequestButton::Command55:
        return PlanTypedWrite(
            texts, PairWrite(Reg::BValue1), BValueRegister,
            {{Field::Array_type_CH1, texts.Array_type_CH1}, {Field::Array_type_CH2, texts.Array_type_CH2}});
    case RequestButton::Command56:
        return PlanReset(Field::Array_type_CH1, Field::Array_type_CH2, QStringLiteral("3950"));
    default: return {};
    }
}
