#pragma once
// The fields of the parameter floor by name, and one change to one of them:
// what the request catalogue clears or refills before a request and what the
// reply decoder shows, as data that the window applies.

#include <QString>
#include <optional>
#include <variant>

// clang-format off
enum class Field {
    Slaveaddr, CH1, CH2, RES0, RES1, NtcTemp, random_ID, fhGPRSaddr,
    just1, just2, Array_type_CH1, Array_type_CH2,
    bt, usart_stop, usart_PS,
};

// The fields the tools read and fill, named for what they hold.
namespace ShownField {
inline constexpr Field kChannel1Reading = Field::CH1;
inline constexpr Field kChannel2Reading = Field::CH2;
inline constexpr Field kChannel1Offset  = Field::just1;
inline constexpr Field kChannel2Offset  = Field::just2;
inline constexpr Field kModuleId        = Field::random_ID;
inline constexpr Field kResistance1     = Field::RES0;
inline constexpr Field kResistance2     = Field::RES1;
inline constexpr Field kBValue1         = Field::Array_type_CH1;
inline constexpr Field kBValue2         = Field::Array_type_CH2;
} // namespace ShownField
// clang-format on

// The text colour a field is given along with its text.
enum class TextColour {
    Unchanged,
    Alarm,      // red: a 0.01 ℃ reading outside 24.95 to 25.05 ℃
    ButtonText, // the desktop's button-text colour: a reading inside that band
};

// A value read from the module: a register at its scale (raw / divisor), or a failed
// sensor. The window turns it into its shown text ("25.3", "错误"), the tools and the
// command line into their numbers and words.
struct Reading
{
    int raw = 0;
    int divisor = 1;
    bool sensorFault = false;

    static Reading Number(int raw, int divisor) { return {raw, divisor, false}; }
    static Reading SensorFault() { return {0, 1, true}; }
    // The value as a number; none for a failed sensor.
    std::optional<double> Value() const
    {
        return sensorFault ? std::nullopt : std::optional<double>(double(raw) / divisor);
    }
    bool operator==(const Reading&) const = default;
};

struct FieldUpdate
{
    Field field;
    // The text of a text box (cleared or refilled before a request), the selected
    // index of a list (-1: no selection), or a value read from the module.
    std::variant<QString, int, Reading> value;
    TextColour colour = TextColour::Unchanged;

    static FieldUpdate Text(Field f, const QString& text, TextColour c = TextColour::Unchanged) { return {f, text, c}; }
    static FieldUpdate Selection(Field f, int index) { return {f, index, TextColour::Unchanged}; }
    static FieldUpdate Value(Field f, Reading r, TextColour c = TextColour::Unchanged) { return {f, r, c}; }

    bool operator==(const FieldUpdate&) const = default;
};
