/*
 * Checks how COM numbers are given to device paths, from a text list through to a port list that
 * opens a pseudo terminal. The map merges three sources in falling order of precedence: the
 * environment, the stored settings and the devices the system lists, which fill the free numbers.
 * Pure functions are tested on maps passed in. The later tests go through process-wide state, an
 * environment variable and the backend in use, and put that back before they end.
 */
#include "PortMap.h"
#include "PseudoTerminal.h"
#include "QtSerialBackend.h"
#include "SettingsStore.h"
#include "cComm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Map = QMap<int, QString>;

class tst_portmap : public QObject
{
    Q_OBJECT
private slots:
    void parseList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Map>("map");
        QTest::newRow("two") << QStringLiteral("COM1=/dev/ttyUSB0,COM3=/tmp/zrv/ttyA")
                             << Map{{1, "/dev/ttyUSB0"}, {3, "/tmp/zrv/ttyA"}};
        QTest::newRow("spaces and case") << QStringLiteral(" com12 = /dev/x ") << Map{{12, "/dev/x"}};
        // One fault an item: number 0, no number, no name, no path, no equals sign, another
        // prefix. COM5 at the end shows that a bad item doesn't stop the parse.
        QTest::newRow("malformed items skipped")
            << QStringLiteral("COM0=/a,COMx=/b,=/c,COM2=,COM4,LPT1=/d,COM5=/e") << Map{{5, "/e"}};
        QTest::newRow("empty") << QString() << Map{};
    }
    void parseList()
    {
        QFETCH(QString, text);
        QFETCH(Map, map);
        QCOMPARE(PortMap::ParseList(text), map);
    }

    // Numbers in names compare as numbers, so ttyUSB2 comes before ttyUSB10. A plain sort by name
    // would also put the ttyS ports between ttyACM0 and the ttyUSB ones.
    void defaultOrderPutsAdaptersFirstInNameOrder()
    {
        const QStringList names{"ttyS1", "ttyUSB10", "ttyACM0", "ttyS0", "ttyUSB2", "ttyS10", "ttyS2"};
        QCOMPARE(PortMap::DefaultOrder(names),
                 (QStringList{"ttyACM0", "ttyUSB2", "ttyUSB10", "ttyS0", "ttyS1", "ttyS2", "ttyS10"}));
    }

    // Both sources name COM1 here, and the environment's path wins.
    void explicitSourcesTakePrecedence()
    {
        const Map env{{1, "/env/a"}, {4, "/dev/ttyUSB1"}};
        const Map settings{{1, "/settings/a"}, {2, "/settings/b"}};
        const QStringList system{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS0"};
        // Numbers 1, 2 and 4 are given; the system's devices fill 3 and 5, and
        // ttyUSB1 keeps the number it was given explicitly.
        QCOMPARE(PortMap::Build(env, settings, system),
                 (Map{{1, "/env/a"}, {2, "/settings/b"}, {3, "/dev/ttyUSB0"}, {4, "/dev/ttyUSB1"}, {5, "/dev/ttyS0"}}));
    }

    // A /dev/serial/by-id style link and its target are one device: one number, the one given.
    void linkAndTargetGetOneNumber_data()
    {
        QTest::addColumn<bool>("linkInEnvironment");
        QTest::addColumn<bool>("targetInSettings");
        QTest::addColumn<int>("expectedNumber");
        QTest::newRow("link in the environment, target from the system") << true << false << 5;
        QTest::newRow("link in the settings, target from the system") << false << false << 6;
        QTest::newRow("link in the environment, target in the settings") << true << true << 5;
    }
    void linkAndTargetGetOneNumber()
    {
        QFETCH(bool, linkInEnvironment);
        QFETCH(bool, targetInSettings);
        QFETCH(int, expectedNumber);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("ttyUSB0"));
        const QString link = dir.filePath(QStringLiteral("by-id/usb-FTDI_FT232R_A10K-if00-port0"));
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("by-id")));
        // The link's target is relative to the link's own directory, by-id, so it leads to the
        // ttyUSB0 file made above. The two paths differ as text and match only once the link is
        // resolved.
        QVERIFY(QFile::link(QStringLiteral("../ttyUSB0"), link));

        Map env, settings;
        if (linkInEnvironment) {
            env.insert(5, link);
            if (targetInSettings)
                settings.insert(2, target);
        } else {
            settings.insert(6, link);
        }
        const QString other = dir.filePath(QStringLiteral("ttyS0"));
        const Map map = PortMap::Build(env, settings, {target, other});
        // Counts the device under either path, so a second number for it fails here whichever path
        // it carries.
        QCOMPARE(map.keys(target).size() + map.keys(link).size(), 1);
        QCOMPARE(map.value(expectedNumber), link);
        QCOMPARE(map.size(), 2);
        // The target is listed first but already has its number through the link, so it uses up no
        // free one and ttyS0 gets 1. Counted as a separate device, the target would take 1 and
        // push ttyS0 to 2.
        QCOMPARE(map.key(other), 1);
    }

    void deviceOfOneNumberAsksNoMoreThanItNeeds_data()
    {
        QTest::addColumn<Map>("env");
        QTest::addColumn<Map>("settings");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("settingsRead");
        QTest::addColumn<bool>("systemListed");
        const QString usb0 = QStringLiteral("/dev/ttyUSB0"), s0 = QStringLiteral("/dev/ttyS0");
        const QString x = QStringLiteral("/tmp/zrv/ttyX");
        // clang-format off
        QTest::newRow("named by the environment") << Map{{3, x}} << Map{{3, s0}} << 3 << x << false << false;
        QTest::newRow("named by the settings") << Map{{1, x}} << Map{{4, s0}} << 4 << s0 << true << false;
        // The environment has ttyS0 on 1, so the settings' entry for 4 is dropped. ttyUSB0 then
        // takes 2, the first free number, and 4 stays empty, which is known only after asking both
        // other sources.
        QTest::newRow("stored device the environment names elsewhere")
            << Map{{1, s0}} << Map{{4, s0}} << 4 << QString() << true << true;
        // ttyS0 is already on 2, so ttyUSB0 gets 3, the first number free after 1 and 2.
        QTest::newRow("from the system's devices") << Map{{1, x}} << Map{{2, s0}} << 3 << usb0 << true << true;
        QTest::newRow("the system's first free number") << Map{} << Map{} << 1 << usb0 << true << true;
        QTest::newRow("not mapped") << Map{{1, x}} << Map{} << 9 << QString() << true << true;
        // clang-format on
    }
    void deviceOfOneNumberAsksNoMoreThanItNeeds()
    {
        QFETCH(Map, env);
        QFETCH(Map, settings);
        QFETCH(int, number);
        QFETCH(QString, device);
        QFETCH(bool, settingsRead);
        QFETCH(bool, systemListed);
        const QStringList system = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")};
        int settingsReads = 0, listings = 0;
        // Settings and system list are passed as functions, so a source that isn't needed is never
        // asked; the counters record each call.
        const QString found = PortMap::DeviceOf(
            number, env,
            [&] {
                ++settingsReads;
                return settings;
            },
            [&] {
                ++listings;
                return system;
            });
        QCOMPARE(found, device);
        // Always the number the whole map gives.
        QCOMPARE(found, PortMap::Build(env, settings, system).value(number));
        // An exact count also catches a source that is asked twice.
        QCOMPARE(settingsReads, settingsRead ? 1 : 0);
        QCOMPARE(listings, systemListed ? 1 : 0);
    }

    void currentReadsEnvironmentAndSettings()
    {
        {
            // The inner block lets go of the store before the map is read from it.
            const auto settings = OpenSettingsStore();
            settings->setValue(QStringLiteral("Ports/COM7"), QStringLiteral("/from/settings"));
            settings->setValue(QStringLiteral("Ports/COM8"), QStringLiteral("/settings/eight"));
        }
        qputenv("ZRV7716_PORTS", "COM7=/from/env");
        const Map map = PortMap::Current();
        // Another program asking for this one's map by name gets the same; another name, its own.
        const Map byName =
            PortMap::ForApplication(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        // The environment's COM7 holds for whatever name is asked, while stored settings belong to
        // one application.
        const Map other = PortMap::ForApplication(QStringLiteral("zrv7716-elsewhere"));
        // Unset before the comparisons, because a failing QCOMPARE returns at once and would leave
        // the variable set for later tests.
        qunsetenv("ZRV7716_PORTS");
        QCOMPARE(map.value(7), QStringLiteral("/from/env"));
        QCOMPARE(map.value(8), QStringLiteral("/settings/eight"));
        QCOMPARE(byName, map);
        QCOMPARE(other.value(7), QStringLiteral("/from/env"));
        QVERIFY(other.value(8) != QStringLiteral("/settings/eight"));
    }

    // The map may number a device above 100; the port list tries the map's numbers.
    void portListReachesNumbersAboveHundred()
    {
        PseudoTerminal pty;
        QVERIFY(!pty.path().isEmpty());
        // Number 2 is mapped to a path that doesn't exist, so the list must pass over it and still
        // reach 150.
        PComm::UseBackend(std::make_shared<QtSerialBackend>(Map{{2, "/nonexistent/zrv7716-tty"}, {150, pty.path()}}));
        {
            // The inner block destroys the port object before the backend it works through is
            // taken away.
            cComm comm([] { return 0u; });
            QList<int32_t> ports;
            QCOMPARE(comm.GetComPortList(ports), 1);
            QCOMPARE(ports.value(0), 150);
        }
        PComm::UseBackend(nullptr);
    }

    // Number 1 has no mapping and number 2 has a path with no device behind it. Both fail to open,
    // yet the path of 2 can still be asked for, and a read on the unopened port gives no bytes.
    void backendRefusesUnmappedAndMissingDevices()
    {
        QtSerialBackend backend(Map{{2, "/nonexistent/zrv7716-tty"}});
        QCOMPARE(backend.DeviceName(2), QStringLiteral("/nonexistent/zrv7716-tty"));
        QVERIFY(backend.Open(1) != 0);
        QVERIFY(backend.Open(2) != 0);
        char buf[4];
        QVERIFY(backend.Read(2, buf, 4) <= 0);
    }
};

// Creates a QCoreApplication without a GUI, which applicationFilePath needs above.
QTEST_GUILESS_MAIN(tst_portmap)
#include "tst_portmap.moc"
