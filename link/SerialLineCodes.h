#pragma once
// The module's line codes as Qt Serial Port's settings, and a port's settings as
// the character shape the timing arithmetic counts with.

#include "LineTiming.h"
#include "ModuleLineCodes.h"

#include <QSerialPort>
#include <optional>

QSerialPort::Parity SerialParity(LineCode::Parity parity);
QSerialPort::StopBits SerialStopBits(LineCode::StopBits stopBits);
// None for a code past the module's table.
std::optional<QSerialPort::Parity> SerialParityOfCode(int code);
std::optional<QSerialPort::StopBits> SerialStopBitsOfCode(int code);

LineShape ShapeOf(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits);
