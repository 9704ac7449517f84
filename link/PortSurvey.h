#pragma once
// Every serial device the system reports or the port map names: its COM number,
// its names, what the USB descriptor says and whether it could be opened, and
// if not, why. The window counts the ones that do not open and lists them all
// in its port details; the command line can print the same.

#include "SerialError.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

// What the system says about one serial device (from QSerialPortInfo).
struct SystemPort
{
    QString path; // /dev/ttyUSB0
    QString description, manufacturer, serialNumber;
    std::optional<quint16> vendorId, productId;
};

struct SurveyedPort
{
    int number = 0;    // COM number; 0 when the port map gives the device none
    QString device;    // as the port map (or, without a number, the system) names it
    QString canonical; // the device with every link resolved; empty when it does not exist
    QString byId;      // the /dev/serial/by-id link that leads to it, when there is one
    QString description, manufacturer, serialNumber;
    std::optional<quint16> vendorId, productId;
    bool ours = false; // this program holds it open now, so it was not tried
    bool opens = false;
    SerialError why; // when it does not open

    bool operator==(const SurveyedPort&) const = default;
};

// tryOpen(n) opens and closes COM n and says why it failed (kind None when it opened).
using TryOpen = std::function<SerialError(int number)>;

// Joins the numbered devices with the system's report (matched by canonical
// path) and the by-id links (canonical target -> link), tries each numbered
// device except `heldOpen`, and lists the system's devices that have no number
// at the end. Ordered by number.
QList<SurveyedPort> SurveyPorts(const QMap<int, QString>& numbered, const QList<SystemPort>& system,
                                const QMap<QString, QString>& byIdOf, const TryOpen& tryOpen, int heldOpen = 0);

// The numbered devices that exist but do not open (the ones this program holds
// are not among them).
QList<SurveyedPort> Unopenable(const QList<SurveyedPort>& survey);

// The path with its links resolved, or empty when it leads nowhere.
QString CanonicalDevice(const QString& path);

// This machine now.
QList<SystemPort> SystemPorts();
QMap<QString, QString> ByIdLinks(const QString& folder = QStringLiteral("/dev/serial/by-id"));
// Over the serial library: its port numbers and devices, sio_open/sio_close and LastError.
QList<SurveyedPort> SurveyNow(int heldOpen = 0);
