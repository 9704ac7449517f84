#pragma once
// What the window tells the operator about a serial error: one Chinese sentence
// for the status bar (why, and what to do) and a tooltip that adds the system's
// own words. Plain functions over the kept error, so every kind is tested by a table.

#include "SerialError.h"

#include <QString>
#include <cstdint>

// portName is the list entry ("COM3"); baudrate the rate the open asked for.
QString SerialErrorStatus(const SerialError& error, const QString& portName, int32_t baudrate);
QString SerialErrorToolTip(const SerialError& error, const QString& portName, int32_t baudrate);

// Why a connection to a network port did not come up, told from the kept error:
// a name not found arrives as Absent, the rest as Other with Qt's words (in
// English, or in Chinese once Qt's own translation is loaded).
enum class NetworkFailure { None, Refused, NoRoute, TimeOut, NameNotFound, Other };
NetworkFailure NetworkFailureOf(const SerialError& error);
// The cause in a few words with what to check ("连接被拒绝……"); the system's words for Other.
QString NetworkFailureReason(const SerialError& error);

// "COM3（/dev/ttyUSB0）", or just "COM3" when the device is not known.
QString PortWithDevice(const QString& portName, const QString& device);
