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
#include <QString>
#include <cstdint>

// Every value read comes as a Reading: a temperature register holding
// kTemperatureErrorValue (RegisterMap.h) is a failed sensor.

// hundredthsMode: temp_High is ticked when the reply is decoded, so the live
// temperatures of Channel1, Channel2 and BothChannels (PendingCmdCode) are
// divided by 100 instead of 10.
QList<FieldUpdate> DecodeReplyFields(int32_t code, const QByteArray& reply, bool hundredthsMode);

// A reading as a number text ("25.3", "-0.05"), as the window shows a number; empty
// for a failed sensor, whose words belong to each front.
QString ReadingDigits(const Reading& reading);
