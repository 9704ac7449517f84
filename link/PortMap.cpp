/*
 * Builds the table from COM numbers to device paths or network URLs, out of three sources in
 * falling priority: the environment list, the stored Ports group and the devices the system
 * reports. Build starts from nothing, Renumber keeps numbers handed out earlier, and DeviceOf
 * answers for one number while reading no more sources than it needs. Paths are compared by what
 * they resolve to, so a link and its target count as one device. On Windows the table is simply
 * COM1 to COM100.
 */
#include "PortMap.h"

#include "LineUrl.h"
#include "SettingsStore.h"
#include <QSerialPortInfo>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QtGlobal>
#include <algorithm>

namespace PortMap {

namespace {

// "ttyUSB10" after "ttyUSB2": names compare by their text, then by their trailing number.
bool naturalLess(const QString& a, const QString& b)
{
    // "ttyUSB10" becomes ("ttyUSB", 10) and "ttyUSB2" ("ttyUSB", 2), so the 2 sorts first. A name
    // without trailing digits counts as number 0.
    auto split = [](const QString& s) {
        qsizetype i = s.size();
        while (i > 0 && s[i - 1].isDigit())
            --i;
        return std::pair{s.first(i), s.sliced(i).toULongLong()};
    };
    return split(a) < split(b);
}

bool isAdapter(const QString& name)
{
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM"));
}

// The device a path finally names, so a /dev/serial/by-id/... link and its target compare equal.
QString deviceIdentity(const QString& path)
{
    // The canonical path is empty when nothing exists there, as with an unplugged adapter or a
    // URL; the cleaned text then serves as identity.
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(path) : real;
}

QMap<int, QString> fromSettingsGroup(QSettings& settings)
{
    QMap<int, QString> map;
    settings.beginGroup(QStringLiteral("Ports"));
    for (const QString& key : settings.childKeys()) {
        const int n = ComNumber(key);
        const QString path = settings.value(key).toString().trimmed();
        if (n > 0 && !path.isEmpty())
            map.insert(n, path);
    }
    settings.endGroup();
    return map;
}

bool sameDevice(const QString& a, const QString& b) { return a == b || deviceIdentity(a) == deviceIdentity(b); }

bool containsDevice(const QMap<int, QString>& map, const QString& device)
{
    return std::any_of(map.cbegin(), map.cend(), [&](const QString& d) { return sameDevice(d, device); });
}

QStringList systemDevicesInDefaultOrder()
{
    QStringList names;
    QMap<QString, QString> pathOf;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        names.append(info.portName());
        pathOf.insert(info.portName(), info.systemLocation());
    }
    QStringList devices;
    for (const QString& name : DefaultOrder(names))
        devices.append(pathOf.value(name));
    return devices;
}

QMap<int, QString> mapWithSettings([[maybe_unused]] QSettings& settings)
{
    QMap<int, QString> map;
#ifdef Q_OS_WIN
    for (int n = 1; n <= 100; ++n)
        map.insert(n, QStringLiteral("COM%1").arg(n));
#else
    map = Build(ParseList(qEnvironmentVariable("ZRV7716_PORTS")), fromSettingsGroup(settings),
                systemDevicesInDefaultOrder());
#endif
    return map;
}

} // namespace

int ComNumber(QStringView name)
{
    if (!name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    // "COM7" and "com7" give 7; "COM", "COM0" and "COM7x" give 0, which callers take as no number.
    const int n = name.sliced(3).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QMap<int, QString> ParseList(const QString& text)
{
    QMap<int, QString> map;
    for (QStringView item : QStringView(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Only the first '=' separates, so a path may contain another one, though not a comma. Of
        // two items with the same number the later one stays.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const int n = ComNumber(item.first(eq).trimmed());
        const QString path = item.sliced(eq + 1).trimmed().toString();
        if (n > 0 && !path.isEmpty())
            map.insert(n, path);
    }
    return map;
}

QStringList DefaultOrder(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Adapters come before built-in ports: ttyS0, ttyUSB1, ttyACM0 becomes ttyACM0, ttyUSB1,
        // ttyS0.
        if (isAdapter(a) != isAdapter(b))
            return isAdapter(a);
        return naturalLess(a, b);
    });
    return names;
}

QMap<int, QString> Build(const QMap<int, QString>& fromEnvironment, const QMap<int, QString>& fromSettings,
                         const QStringList& systemDevices)
{
    // One device, one number: the environment's number wins over the settings' for the
    // same device, and the default numbering skips devices either already names.
    QSet<QString> taken;
    for (const QString& path : fromEnvironment)
        taken.insert(deviceIdentity(path));
    QMap<int, QString> map;
    for (auto it = fromSettings.begin(); it != fromSettings.end(); ++it) {
        if (!fromEnvironment.contains(it.key()) && !taken.contains(deviceIdentity(it.value())))
            map.insert(it.key(), it.value());
    }
    // Added only after the loop, so two stored numbers that name the same device both stay.
    for (const QString& path : std::as_const(map))
        taken.insert(deviceIdentity(path));
    map.insert(fromEnvironment);
    int next = 1;
    for (const QString& device : systemDevices) {
        if (taken.contains(deviceIdentity(device)))
            continue;
        // With COM1=/dev/ttyS0 from the environment and COM3 stored for another device, ttyUSB0
        // gets 2 and ttyUSB1 gets 4.
        while (map.contains(next))
            ++next;
        map.insert(next, device);
        taken.insert(deviceIdentity(device));
    }
    return map;
}

QMap<int, QString> Renumber(const QMap<int, QString>& previous, const QMap<int, QString>& fromEnvironment,
                            const QMap<int, QString>& fromSettings, const QStringList& systemDevices)
{
    // System devices are left out at first, so that earlier numbers are restored before new
    // devices fill the gaps.
    QMap<int, QString> map = Build(fromEnvironment, fromSettings, {});
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        // A network URL comes only from the explicit sources: once taken out of them it is gone.
        if (!map.contains(it.key()) && !LooksLikeLineUrl(it.value()) && !containsDevice(map, it.value()))
            map.insert(it.key(), it.value());
    }
    int next = 1;
    for (const QString& device : systemDevices) {
        if (containsDevice(map, device))
            continue;
        while (map.contains(next))
            ++next;
        map.insert(next, device);
    }
    return map;
}

QMap<int, QString> Renumbered(const QMap<int, QString>& previous)
{
#ifdef Q_OS_WIN
    return previous;
#else
    return Renumber(previous, ParseList(qEnvironmentVariable("ZRV7716_PORTS")), fromSettingsGroup(*OpenSettingsStore()),
                    systemDevicesInDefaultOrder());
#endif
}

// Gives what Build would hold under n, but calls the two functions only when the answer depends on
// them, so an environment number needs neither the settings nor a device search.
QString DeviceOf(int n, const QMap<int, QString>& fromEnvironment,
                 const std::function<QMap<int, QString>()>& fromSettings,
                 const std::function<QStringList()>& systemDevices)
{
    if (fromEnvironment.contains(n))
        return fromEnvironment.value(n);
    const QMap<int, QString> settings = fromSettings();
    if (settings.contains(n)) {
        // Build keeps a stored number unless the environment names its device under another.
        const QString identity = deviceIdentity(settings.value(n));
        if (std::none_of(fromEnvironment.cbegin(), fromEnvironment.cend(),
                         [&](const QString& path) { return deviceIdentity(path) == identity; }))
            return settings.value(n);
    }
    // Reached when n has no explicit entry or lost its device to the environment; the default
    // numbering may still fill it. The result is empty when nothing has the number.
    return Build(fromEnvironment, settings, systemDevices()).value(n);
}

QString DeviceForApplication(int n, const QString& application)
{
#ifdef Q_OS_WIN
    return ForApplication(application).value(n);
#else
    return DeviceOf(
        n, ParseList(qEnvironmentVariable("ZRV7716_PORTS")),
        [&] { return fromSettingsGroup(*OpenSettingsStore(application)); },
        [] { return systemDevicesInDefaultOrder(); });
#endif
}

QMap<int, QString> ForApplication(const QString& application)
{
    return mapWithSettings(*OpenSettingsStore(application));
}

QMap<int, QString> Current() { return mapWithSettings(*OpenSettingsStore()); }

} // namespace PortMap
