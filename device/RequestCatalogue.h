#pragma once
// What each parameter button asks of the module: the code it leaves in
// PendingCmd, the fields it clears (or, for the two Reset buttons, refills) and
// the request it sends, as the frame's bytes without CRC, worked out from the
// field texts alone. A field that does not encode gives a message instead, and
// then nothing at all changes: no code, no cleared field, no frame.

#include "FieldUpdate.h"
#include "Prompt.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// clang-format off
enum class RequestButton {
    Command8, Command9, Command12,                          // 实时温度(℃)
    Command70, Command69, Command66,                        // NTC阻值(Ω)
    Command25,                                              // 模块温度
    Command58,                                              // ID
    Command20, Command21,                                   // 站地址设置
    Command7, Command6,                                     // 波特率
    Command65, Command64,                                   // 停止位
    Command57, Command60,                                   // 校验
    Command2, Command14, Command22, Command3, Command13, Command19, Command24,  // 偏移值设置
    Command27, Command40, Command54, Command26, Command41, Command55, Command56, // 传感器B值设置
};

// The requests the tools make, named for what they read or write; each is the
// request of the main window's button it equals.
namespace ModuleRequest {
inline constexpr RequestButton kReadChannel1        = RequestButton::Command8;
inline constexpr RequestButton kReadChannel2        = RequestButton::Command9;
inline constexpr RequestButton kReadBothChannels    = RequestButton::Command12;
inline constexpr RequestButton kReadBothResistances = RequestButton::Command66;
inline constexpr RequestButton kReadModuleTemperature = RequestButton::Command25;
inline constexpr RequestButton kReadChannel1Offset  = RequestButton::Command2;
inline constexpr RequestButton kReadChannel2Offset  = RequestButton::Command14;
inline constexpr RequestButton kWriteChannel1Offset = RequestButton::Command3;  // the offset text of channel 1
inline constexpr RequestButton kWriteChannel2Offset = RequestButton::Command13; // the offset text of channel 2
inline constexpr RequestButton kReadStation         = RequestButton::Command20; // the station register
inline constexpr RequestButton kReadBaudCode        = RequestButton::Command7;
inline constexpr RequestButton kReadStopCode        = RequestButton::Command65;
inline constexpr RequestButton kReadParityCode      = RequestButton::Command57;
inline constexpr RequestButton kReadId              = RequestButton::Command58;
inline constexpr RequestButton kReadBothOffsets     = RequestButton::Command22;
inline constexpr RequestButton kReadBothBValues     = RequestButton::Command54;
inline constexpr RequestButton kReadChannel1BValue  = RequestButton::Command27;
inline constexpr RequestButton kReadChannel2BValue  = RequestButton::Command40;
inline constexpr RequestButton kReadResistance1     = RequestButton::Command70;
inline constexpr RequestButton kReadResistance2     = RequestButton::Command69;
inline constexpr RequestButton kWriteStation        = RequestButton::Command21; // from the station setting text
inline constexpr RequestButton kWriteBaudCode       = RequestButton::Command6;
inline constexpr RequestButton kWriteStopCode       = RequestButton::Command64;
inline constexpr RequestButton kWriteParityCode     = RequestButton::Command60;
inline constexpr RequestButton kWriteChannel1BValue = RequestButton::Command26; // the B value text of channel 1
inline constexpr RequestButton kWriteChannel2BValue = RequestButton::Command41; // the B value text of channel 2
} // namespace ModuleRequest

// One channel's requests as the calibrations make them, and the fields their
// replies fill.
struct ChannelRequests
{
    RequestButton readChannel, readOffset, writeOffset, readResistance, readBValue, writeBValue;
    Field channelField, offsetField, resistanceField, bValueField;
};

// Channel 2's, else channel 1's.
constexpr ChannelRequests ChannelRequestsOf(int channel)
{
    using namespace ModuleRequest;
    using namespace ShownField;
    if (channel == 2)
        return {kReadChannel2,     kReadChannel2Offset, kWriteChannel2Offset, kReadResistance2, kReadChannel2BValue,
                kWriteChannel2BValue, kChannel2Reading, kChannel2Offset,     kResistance2,     kBValue2};
    return {kReadChannel1,     kReadChannel1Offset, kWriteChannel1Offset, kReadResistance1, kReadChannel1BValue,
            kWriteChannel1BValue, kChannel1Reading, kChannel1Offset,     kResistance1,     kBValue1};
}
// clang-format on

// What the buttons read from the window at the moment of the click.
struct FieldTexts
{
    QString Slaveaddr, fhGPRSaddr, just1, just2, Array_type_CH1, Array_type_CH2;
    int bt = -1, usart_stop = -1, usart_PS = -1; // selected index, -1 for none
    bool temp_High = false;
};

// Why a button sends nothing.
enum class RefusalKind {
    NoSelection, // a list write without a selection
    BadField,    // a field that does not encode
};

// A message box shown instead of a request; its title is always kAppTitle. The
// window words it (RefusalText in ui/RequestMessages.h).
struct OperatorMessage
{
    RefusalKind kind = RefusalKind::BadField;
    PromptIcon icon = PromptIcon::None;
    std::optional<Field> field; // the field that did not encode, if that is the cause
    bool operator==(const OperatorMessage&) const = default;
};

struct RequestPlan
{
    std::optional<int32_t> pendingCmd; // none: PendingCmd keeps its code
    QList<FieldUpdate> fieldUpdates;   // applied before the request is sent
    QByteArray request;                // the frame without its CRC; empty: nothing is sent
    std::optional<OperatorMessage> message;
};

// The button's request at the station typed in texts.Slaveaddr.
RequestPlan PlanRequest(RequestButton button, const FieldTexts& texts);
// The same request at a station a tool names by number; texts.Slaveaddr is not read.
RequestPlan PlanRequestAt(RequestButton button, uint8_t station, const FieldTexts& texts);
