#pragma once
// The port survey in words: the status bar's count of devices that do not open,
// and the port details as rows and as text to copy into a support request.

#include "PortSurvey.h"

#include <QString>
#include <QStringList>

// "COM3", or "—" for a device without a number.
QString PortNumberText(const SurveyedPort& port);
// "0403:6001", or empty when the device is no USB device.
QString UsbIdText(const SurveyedPort& port);
// A few words: "可以打开", "无权限" ...
QString OpenabilityText(const SurveyedPort& port);
// The full reason, as the status bar would say it; empty when the device opens.
QString OpenabilityReason(const SurveyedPort& port);

// For the status bar: empty when every device opens, else how many do not and why the first.
QString UnopenableSummary(const QList<SurveyedPort>& survey);

// The column titles, and one row of texts per device in the same order.
QStringList PortDetailsHeader();
QStringList PortDetailsRow(const SurveyedPort& port);
// Header and rows, tab-separated, lines ended by CR LF.
QString PortDetailsText(const QList<SurveyedPort>& survey);
