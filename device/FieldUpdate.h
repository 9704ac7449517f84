#pragma once
// The fields of the parameter floor by name, and one change to one of them:
// what the request catalogue clears or refills before a request and what the
// reply decoder shows, as data that the window applies.

#include <QString>
#include <variant>

// clang-format off
enum class Field {
    Slaveaddr, CH1, CH2, RES0, RES1, NtcTemp, random_ID, fhGPRSaddr,
    just1, just2, Array_type_CH1, Array_type_CH2,
    bt, usart_stop, usart_PS,
};
// clang-format on

// The text colour a field is given along with its text.
enum class TextColour {
    Unchanged,
    Alarm,      // red: a 0.01 ℃ reading outside 24.95 to 25.05 ℃
    ButtonText, // the desktop's button-text colour: a reading inside that band
};

struct FieldUpdate
{
    Field field;
    // The text of a text box, or the selected index of a list (-1: no selection).
    std::variant<QString, int> value;
    TextColour colour = TextColour::Unchanged;

    static FieldUpdate Text(Field f, const QString& text, TextColour c = TextColour::Unchanged) { return {f, text, c}; }
    static FieldUpdate Selection(Field f, int index) { return {f, index, TextColour::Unchanged}; }

    bool operator==(const FieldUpdate&) const = default;
};
