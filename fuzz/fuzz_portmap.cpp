// The port map's inputs: a ZRV7716_PORTS text, a settings file's [Ports] group,
// the system's device names and a previous map, as NUL-separated parts. Never
// crashes; every number is a COM number (above 0) with a device; the
// environment's entries always stand as given; the default order keeps every
// name; renumbering with nothing changed keeps every number; and one number's
// device (DeviceOf) is the one the whole map gives it. The [Ports]
// group as the settings file holds it is fuzz_settings' part.
#include "FuzzInput.h"
#include "PortMap.h"

#include <QSet>

namespace {

void CheckNumbers(const QMap<int, QString>& map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key() <= 0 || it.value().isEmpty())
            std::abort();
    }
}

// Whether every entry of part stands in whole with the same number.
bool Holds(const QMap<int, QString>& whole, const QMap<int, QString>& part)
{
    for (auto it = part.cbegin(); it != part.cend(); ++it) {
        if (whole.value(it.key()) != it.value())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Renumbering compares every device with every mapped one through the file
    // system: a machine's few dozen ports, not thousands.
    if (size > 1024)
        return 0;
    const QList<QByteArray> parts = FuzzPieces(data, size, 4);
    const QMap<int, QString> environment = PortMap::ParseList(QString::fromUtf8(parts[0]));
    const QMap<int, QString> settings = PortMap::ParseList(QString::fromUtf8(parts[1]));
    const QStringList names = QString::fromUtf8(parts[2]).split(u'\n', Qt::SkipEmptyParts);
    CheckNumbers(environment);

    const QStringList ordered = PortMap::DefaultOrder(names);
    if (QSet<QString>(ordered.begin(), ordered.end()) != QSet<QString>(names.begin(), names.end()) ||
        ordered.size() != names.size())
        std::abort();
    QStringList devices;
    for (const QString& name : ordered)
        devices.append(QStringLiteral("/dev/") + name);

    const QMap<int, QString> built = PortMap::Build(environment, settings, devices);
    CheckNumbers(built);
    if (!Holds(built, environment))
        std::abort();
    if (PortMap::Renumber(built, environment, settings, devices) != built)
        std::abort();
    // One number's device, asking the sources only as far as needed, is the whole map's.
    QList<int> numbers = built.keys();
    numbers << 1 << 2 << 1000 << (built.isEmpty() ? 1 : built.lastKey() + 1);
    for (const int n : std::as_const(numbers)) {
        if (PortMap::DeviceOf(
                n, environment, [&] { return settings; }, [&] { return devices; }) != built.value(n))
            std::abort();
    }
    const QMap<int, QString> previous = PortMap::ParseList(QString::fromUtf8(parts[3]));
    const QMap<int, QString> renumbered = PortMap::Renumber(previous, environment, settings, devices);
    CheckNumbers(renumbered);
    if (!Holds(renumbered, environment))
        std::abort();

    return 0;
}
