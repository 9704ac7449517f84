#pragma once
// Which device a COM number stands for.
//
// On Windows port n is "COMn". Elsewhere the numbers come, in this order of
// precedence, from the environment variable ZRV7716_PORTS ("COM1=/dev/ttyUSB0,
// COM3=/tmp/zrv/ttyA"), from the settings group "Ports" (keys "COM1", "COM2" ...
// holding a device path), and last from a default numbering of the serial devices
// that the system reports: USB and ACM adapters first, then built-in ports, each
// group in name order. The default numbering skips numbers and devices that the
// two explicit sources already give. Paths that name the same device (a
// /dev/serial/by-id link and its target) get one number: the one the operator gave.

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace PortMap {

// The number of a port name "COMn" (any case, n from 1 up to the largest int); 0
// for anything else. The variable and the [Ports] group read port names with
// it, and the command line's -p reads "COMn" with it, so that every number the
// map gives works there too.
int ComNumber(QStringView name);

// Parses "COM1=/dev/ttyUSB0,COM3=/tmp/x"; malformed items are skipped.
QMap<int, QString> ParseList(const QString& text);

// Orders system device names (ttyS0, ttyUSB1 ...) into the default numbering.
QStringList DefaultOrder(QStringList systemNames);

// Builds the whole map from the explicit sources and the system's devices
// (full paths, already in default order).
QMap<int, QString> Build(const QMap<int, QString>& fromEnvironment, const QMap<int, QString>& fromSettings,
                         const QStringList& systemDevices);

// The map after devices appeared or vanished: the explicit sources as in Build,
// every device of the previous map keeps its number (a vanished one keeps it for
// when it returns; a network URL no explicit source gives any more is dropped), and only devices new to the map take free numbers, in default
// order. Devices compare by their canonical paths (links resolved).
QMap<int, QString> Renumber(const QMap<int, QString>& previous, const QMap<int, QString>& fromEnvironment,
                            const QMap<int, QString>& fromSettings, const QStringList& systemDevices);

// The device of one COM number, as Build gives it, asking each source only when
// the ones before it leave the number open: a number the environment names needs
// neither the settings nor the system's devices, a number the settings name
// needs no listing of the system's devices (which takes several milliseconds).
// Empty when the number is not mapped.
QString DeviceOf(int n, const QMap<int, QString>& fromEnvironment,
                 const std::function<QMap<int, QString>()>& fromSettings,
                 const std::function<QStringList()>& systemDevices);

// DeviceOf on this machine now, with the named application's settings store.
QString DeviceForApplication(int n, const QString& application);

// The map of this machine now, with the "Ports" group of the named application's
// settings store: the command line gives the window's name ("zrv7716") so that
// both number the ports alike.
QMap<int, QString> ForApplication(const QString& application);

// The same with the running program's own settings store (the window's map, in the window).
QMap<int, QString> Current();
// Renumber over this machine's explicit sources and devices now.
QMap<int, QString> Renumbered(const QMap<int, QString>& previous);

} // namespace PortMap
