/*
 * Puts each field update into one line of text: the field's name, its value, and a word for the
 * colour if it is alarm or button text. The value's form follows from which alternative the
 * update's variant holds. The list overload runs the single one over each element and keeps the
 * order, so two lists can be compared line by line.
 */
#pragma once
// Field updates as short readable texts, so that tables state them plainly and
// a failing comparison shows what differed:
//   CH1="25.1"   CH1="25" buttontext   CH2="30" red   CH1=fault   usart_stop#-1

#include "FieldUpdate.h"
#include "ReplyDecoder.h"

#include <QList>
#include <QStringList>

inline QString FieldName(Field f)
{
    switch (f) {
    case Field::Slaveaddr: return QStringLiteral("Slaveaddr");
    case Field::CH1: return QStringLiteral("CH1");
    case Field::CH2: return QStringLiteral("CH2");
    case Field::RES0: return QStringLiteral("RES0");
    case Field::RES1: return QStringLiteral("RES1");
    case Field::NtcTemp: return QStringLiteral("NtcTemp");
    case Field::random_ID: return QStringLiteral("random_ID");
    case Field::fhGPRSaddr: return QStringLiteral("fhGPRSaddr");
    case Field::just1: return QStringLiteral("just1");
    case Field::just2: return QStringLiteral("just2");
    case Field::Array_type_CH1: return QStringLiteral("Array_type_CH1");
    case Field::Array_type_CH2: return QStringLiteral("Array_type_CH2");
    case Field::bt: return QStringLiteral("bt");
    case Field::usart_stop: return QStringLiteral("usart_stop");
    case Field::usart_PS: return QStringLiteral("usart_PS");
    }
    // Reached by a value outside the cases above; with no default label, a compiler that checks
    // switches can warn about an enumerator left out.
    return QStringLiteral("?");
}

inline QString Describe(const FieldUpdate& u)
{
    QString text = FieldName(u.field);
    // An index is marked with # instead of =, so -1 as an index cannot be mistaken for the text
    // "-1".
    if (const int* index = std::get_if<int>(&u.value))
        text += QStringLiteral("#%1").arg(*index);
    else if (const Reading* r = std::get_if<Reading>(&u.value))
        text += r->sensorFault ? QStringLiteral("=fault") : QStringLiteral("=\"%1\"").arg(ReadingDigits(*r));
    else
        text += QStringLiteral("=\"%1\"").arg(std::get<QString>(u.value));
    // Any other colour adds nothing, so such an update reads like a plain one.
    if (u.colour == TextColour::Alarm)
        text += QStringLiteral(" red");
    else if (u.colour == TextColour::ButtonText)
        text += QStringLiteral(" buttontext");
    return text;
}

inline QStringList Describe(const QList<FieldUpdate>& updates)
{
    QStringList lines;
    for (const FieldUpdate& u : updates)
        lines << Describe(u);
    return lines;
}
