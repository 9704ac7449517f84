#pragma once
// What an accepted reply shows: the fields that the code in PendingCmd names,
// read by position from the frame (station, function, byte count, data from
// position 3, CRC last).
//
// Values are read from data bytes only: a field whose bytes are missing from a
// short frame gets no update and keeps what it showed. A Modbus exception reply
// (function code with bit 0x80) changes no field.

#include "FieldUpdate.h"
#include "RegisterMap.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

// Shown for a temperature register holding kTemperatureErrorValue (RegisterMap.h): a failed sensor.
inline const QString kTemperatureErrorText = QStringLiteral("错误");

// hundredthsMode: temp_High is ticked when the reply is decoded, so the live
// temperatures of codes 2, 3 and 6 are divided by 100 instead of 10.
QList<FieldUpdate> DecodeReplyFields(int32_t code, const QByteArray& reply, bool hundredthsMode);
