#include "RequestCatalogue.h"

#include "FieldEncoding.h"
#include "ModuleLists.h"

#include <functional>

namespace {

const QString kOneSpace = QStringLiteral(" ");

FieldUpdate OneSpace(Field f) { return FieldUpdate::Text(f, kOneSpace); }
FieldUpdate Emptied(Field f) { return FieldUpdate::Text(f, QString()); }
FieldUpdate Unselected(Field f) { return FieldUpdate::Selection(f, -1); }

// Bad input is a warning: the operator has to correct the field before anything is sent.
RequestPlan Refused(Field field)
{
    RequestPlan plan;
    plan.message = OperatorMessage{EncodingErrorMessage(field), PromptIcon::Warning, field};
    return plan;
}

struct ReadButton
{
    RequestButton button;
    int32_t code;
    QList<FieldUpdate> cleared;
    const char* fragment;           // after the address pair
    const char* hundredthsFragment; // with temp_High ticked; null when the same
    bool stationZero = false;       // whole text, sent to station 00 whatever Slaveaddr says
};

const QList<ReadButton>& Reads()
{
    static const QList<ReadButton> reads = {
        {RequestButton::Command8, 2, {OneSpace(Field::CH1)}, " 03 00 28 00 01", " 03 00 3c 00 01"},
        {RequestButton::Command9, 3, {OneSpace(Field::CH2)}, " 03 00 29 00 01", " 03 00 3D 00 01"},
        {RequestButton::Command12, 6, {OneSpace(Field::CH1), OneSpace(Field::CH2)}, " 03 00 28 00 02",
         " 03 00 3c 00 02"},
        {RequestButton::Command70, 50, {Emptied(Field::RES0)}, " 03 00 50 00 01", nullptr},
        {RequestButton::Command69, 51, {Emptied(Field::RES1)}, " 03 00 51 00 01", nullptr},
        {RequestButton::Command66, 58, {Emptied(Field::RES0), Emptied(Field::RES1)}, " 03 00 50 00 02", nullptr},
        {RequestButton::Command25, 8, {}, " 03 00 20 00 01", nullptr},
        {RequestButton::Command58, 7, {}, " 03 00 21 00 01", nullptr},
        {RequestButton::Command20, 9, {OneSpace(Field::fhGPRSaddr)}, " 03 00 01 00 01", nullptr},
        {RequestButton::Command7, 10, {}, " 03 00 03 00 01", nullptr},
        {RequestButton::Command65, 40, {Unselected(Field::usart_stop)}, " 03 00 08 00 01", nullptr},
        {RequestButton::Command57, 41, {Unselected(Field::usart_PS)}, " 03 00 09 00 01", nullptr},
        {RequestButton::Command2, 31, {OneSpace(Field::just1)}, " 03 01 F4 00 01", nullptr},
        {RequestButton::Command14, 32, {OneSpace(Field::just2)}, " 03 01 F5 00 01", nullptr},
        {RequestButton::Command22, 39, {OneSpace(Field::just1), OneSpace(Field::just2)}, "00 03 01 F4 00 02",
         nullptr, true},
        {RequestButton::Command27, 20, {Emptied(Field::Array_type_CH1)}, " 03 02 58 00 01", nullptr},
        {RequestButton::Command40, 21, {Emptied(Field::Array_type_CH2)}, " 03 02 59 00 01", nullptr},
        {RequestButton::Command54, 28, {Emptied(Field::Array_type_CH1), Emptied(Field::Array_type_CH2)},
         "00 03 02 58 00 02", nullptr, true},
    };
    return reads;
}

RequestPlan PlanRead(const ReadButton& read, const FieldTexts& texts)
{
    RequestPlan plan;
    if (read.stationZero) {
        plan.request = QString::fromLatin1(read.fragment);
    } else {
        const std::optional<QString> address = AddressPair(texts.Slaveaddr);
        if (!address)
            return Refused(Field::Slaveaddr);
        const char* fragment = texts.temp_High && read.hundredthsFragment ? read.hundredthsFragment : read.fragment;
        plan.request = *address + QString::fromLatin1(fragment);
    }
    plan.pendingCmd = read.code;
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
RequestPlan PlanTypedWrite(const FieldTexts& texts, const char* fragment, const Encoder& encode,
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
    plan.pendingCmd = 0;
    plan.request = *address + QString::fromLatin1(fragment) + pairs.join(QLatin1Char(' '));
    return plan;
}

RequestPlan PlanListWrite(const FieldTexts& texts, const char* fragment, int index)
{
    RequestPlan plan;
    if (index < 0) {
        plan.message = OperatorMessage{SelectionMessage(), PromptIcon::None, std::nullopt};
        return plan;
    }
    const std::optional<QString> address = AddressPair(texts.Slaveaddr);
    if (!address)
        return Refused(Field::Slaveaddr);
    plan.pendingCmd = 0;
    plan.request = *address + QString::fromLatin1(fragment) + HexPair(index);
    return plan;
}

RequestPlan PlanReset(Field first, Field second, const QString& text)
{
    RequestPlan plan;
    plan.fieldUpdates = {FieldUpdate::Text(first, text), FieldUpdate::Text(second, text)};
    return plan;
}

} // namespace

QString SelectionMessage() { return QT_TRANSLATE_NOOP("Messages", "请先选择\n"); }

QString EncodingErrorMessage(Field field)
{
    switch (field) {
    case Field::Slaveaddr: return QT_TRANSLATE_NOOP("Messages", "地址格式错误，应为0~255的整数");
    case Field::fhGPRSaddr: return QT_TRANSLATE_NOOP("Messages", "站地址设置格式错误，应为0~65535的整数");
    case Field::just1: return QT_TRANSLATE_NOOP("Messages", "偏移值设置CH1格式错误，应为-327.68~327.67的数值");
    case Field::just2: return QT_TRANSLATE_NOOP("Messages", "偏移值设置CH2格式错误，应为-327.68~327.67的数值");
    case Field::Array_type_CH1: return QT_TRANSLATE_NOOP("Messages", "传感器B值设置CH1格式错误，应为-32768~32767的数值");
    case Field::Array_type_CH2: return QT_TRANSLATE_NOOP("Messages", "传感器B值设置CH2格式错误，应为-32768~32767的数值");
    default: return QT_TRANSLATE_NOOP("Messages", "格式错误");
    }
}

RequestPlan PlanRequest(RequestButton button, const FieldTexts& texts)
{
    for (const ReadButton& read : Reads())
        if (read.button == button)
            return PlanRead(read, texts);

    switch (button) {
    case RequestButton::Command21:
        return PlanTypedWrite(texts, " 06 00 01 ", StationRegister, {{Field::fhGPRSaddr, texts.fhGPRSaddr}});
    case RequestButton::Command6: {
        // A decoded 43000 is shown as it is, but the PC cannot run it: "设置" writes
        // 9600 in its place and shows so, whether or not the list was touched.
        if (texts.bt != kUnsupportedBaudIndex)
            return PlanListWrite(texts, " 06 00 03 00 ", texts.bt);
        RequestPlan plan = PlanListWrite(texts, " 06 00 03 00 ", kBaudReplacementIndex);
        if (!plan.message)
            plan.fieldUpdates = {FieldUpdate::Selection(Field::bt, kBaudReplacementIndex)};
        return plan;
    }
    case RequestButton::Command64: return PlanListWrite(texts, " 06 00 08 00 ", texts.usart_stop);
    case RequestButton::Command60: return PlanListWrite(texts, " 06 00 09 00 ", texts.usart_PS);
    case RequestButton::Command3:
        return PlanTypedWrite(texts, " 06 01 F4 ", OffsetRegister, {{Field::just1, texts.just1}});
    case RequestButton::Command13:
        return PlanTypedWrite(texts, " 06 01 F5 ", OffsetRegister, {{Field::just2, texts.just2}});
    case RequestButton::Command19:
        return PlanTypedWrite(texts, " 10 01 F4 00 02 04 ", OffsetRegister,
                              {{Field::just1, texts.just1}, {Field::just2, texts.just2}});
    case RequestButton::Command24: return PlanReset(Field::just1, Field::just2, QStringLiteral("0"));
    case RequestButton::Command26:
        return PlanTypedWrite(texts, " 06 02 58 ", BValueRegister, {{Field::Array_type_CH1, texts.Array_type_CH1}});
    case RequestButton::Command41:
        return PlanTypedWrite(texts, " 06 02 59 ", BValueRegister, {{Field::Array_type_CH2, texts.Array_type_CH2}});
    case RequestButton::Command55:
        return PlanTypedWrite(texts, " 10 02 58 00 02 04 ", BValueRegister,
                              {{Field::Array_type_CH1, texts.Array_type_CH1},
                               {Field::Array_type_CH2, texts.Array_type_CH2}});
    case RequestButton::Command56: return PlanReset(Field::Array_type_CH1, Field::Array_type_CH2, QStringLiteral("3950"));
    default: return {};
    }
}
