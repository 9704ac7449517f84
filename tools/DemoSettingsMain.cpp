// Seeds the settings of a demonstration session so that its first open and read
// work: the stored port position is that of the given entry in the list the
// window will make (the ports that open now, ascending) and the rate position
// that of the given rate. The window keeps positions, not numbers, so they are
// worked out here against the same serial layer. Writes only where
// XDG_CONFIG_HOME points: the caller gives the session its own folder.
//   zrv7716-demo-settings COM3 9600

#include "PComm.h"
#include "ScanPlan.h"
#include "StoredPositions.h"
#include "cComm.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3 || !QString::fromLocal8Bit(argv[1]).startsWith(QLatin1String("COM"))) {
        std::fprintf(stderr, "usage: zrv7716-demo-settings COMn RATE\n");
        return 2;
    }
    const int wanted = QString::fromLocal8Bit(argv[1]).mid(3).toInt();
    // The position in the window's rate list, of the rate spelled as the list shows it.
    QStringList rates;
    for (int listed : ScanPlan::WindowRates())
        rates << QString::number(listed);
    const qsizetype rate = rates.indexOf(QString::fromLocal8Bit(argv[2]));
    cComm port([] { return 0u; });
    QList<int32_t> ports;
    const int32_t count = port.GetComPortList(ports);
    const qsizetype position = ports.first(std::max(count, 0)).indexOf(wanted);
    if (position < 0 || rate < 0) {
        std::fprintf(stderr, "COM%d does not open now, or the rate is not in the list\n", wanted);
        return 1;
    }
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zrv7716"), QStringLiteral("zrv7716"));
    store.setValue(kComPortKey, QString::number(position));
    store.setValue(kBaudrateKey, QString::number(rate));
    store.sync();
    std::printf("%s: COM%d at position %lld, %s at position %lld\n", qPrintable(store.fileName()), wanted,
                static_cast<long long>(position), argv[2], static_cast<long long>(rate));
    return store.status() == QSettings::NoError ? 0 : 1;
}
