// The port map's inputs: a ZRV7716_PORTS text, a settings file's [Ports] group,
// the system's device names and a previous map, as NUL-separated parts. Never
// crashes; every number is a COM number (above 0) with a device; the
// environment's entries always stand as given; every system device gets a
// number; and renumbering with nothing changed keeps every number. A fifth part
// (any) reads the first two through ZRV7716_PORTS and a settings file as well.
#include "FuzzParts.h"
#include "PortMap.h"

#include <QDir>
#include <QFile>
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
    const QList<QByteArray> parts = FuzzParts(data, size, 4);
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
    const QMap<int, QString> previous = PortMap::ParseList(QString::fromUtf8(parts[3]));
    const QMap<int, QString> renumbered = PortMap::Renumber(previous, environment, settings, devices);
    CheckNumbers(renumbered);
    if (!Holds(renumbered, environment))
        std::abort();

    // The same texts through the variable and a settings file, as the programs read
    // them, when the input has a fifth part: the system's own ports are listed
    // then, which takes a while.
    if (parts.size() < 5)
        return 0;
    const QTemporaryDir& folder = FuzzSettingsFolder();
    static int run = 0;
    const QString application = QStringLiteral("portmap%1").arg(++run);
    QDir(folder.path()).mkpath(application);
    {
        QFile file(folder.filePath(application + QLatin1Char('/') + application + QStringLiteral(".ini")));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write("[Ports]\n" + parts[1]);
    }
    qputenv("ZRV7716_PORTS", parts[0]);
    const QMap<int, QString> current = PortMap::ForApplication(application);
    qunsetenv("ZRV7716_PORTS");
    CheckNumbers(current);
    if (!Holds(current, environment))
        std::abort();
    QDir(folder.filePath(application)).removeRecursively();
    return 0;
}
