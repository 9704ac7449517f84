// The port survey, the port map's renumbering after devices come and go, and the
// watcher that tells when they did.
#include "ManualClock.h"
#include "PortListWatcher.h"
#include "PortMap.h"
#include "PortSurvey.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Map = QMap<int, QString>;

namespace {

// Only kind and device are set here; whatever else SerialError holds keeps its default.
SerialError Error(SerialErrorKind kind, const QString& device = {})
{
    SerialError e;
    e.kind = kind;
    e.device = device;
    return e;
}

// Stands in for opening a port. A number listed in failing gives that kind, and a number not
// listed gives None, which counts as opened. The map is copied into the callable, but tried is
// kept as a bare pointer, so the list must outlive it. The errors carry no device name.
TryOpen Scripted(const QMap<int, SerialErrorKind>& failing, QList<int>* tried = nullptr)
{
    return [failing, tried](int n) {
        if (tried)
            tried->append(n);
        return Error(failing.value(n, SerialErrorKind::None));
    };
}

} // namespace

// The slots share no state: each builds its own folders, clock and watcher. Qt Test runs a slot
// once for each row of the slot with the same name plus _data.
class tst_portsurvey : public QObject
{
    Q_OBJECT
private slots:
    void renumber_data()
    {
        QTest::addColumn<Map>("previous");
        QTest::addColumn<Map>("env");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<Map>("expected");
        // Numbers 1 and 3 are held, so the new adapter gets 2, the lowest free one, although it
        // stands first in the system list.
        QTest::newRow("a new adapter takes a free number, the others keep theirs")
            << Map{{1, "/dev/ttyS0"}, {3, "/tmp/virt"}} << Map{{3, "/tmp/virt"}}
            << QStringList{"/dev/ttyUSB0", "/dev/ttyS0"}
            << Map{{1, "/dev/ttyS0"}, {2, "/dev/ttyUSB0"}, {3, "/tmp/virt"}};
        // ttyUSB0 is missing from the system list, yet its entry stays and ttyS0 does not move
        // down to 1.
        QTest::newRow("a vanished device keeps its number for its return")
            << Map{{1, "/dev/ttyUSB0"}, {2, "/dev/ttyS0"}} << Map{} << QStringList{"/dev/ttyS0"}
            << Map{{1, "/dev/ttyUSB0"}, {2, "/dev/ttyS0"}};
        QTest::newRow("two new ones in default order")
            << Map{{1, "/dev/ttyS0"}} << Map{} << QStringList{"/dev/ttyACM0", "/dev/ttyUSB3", "/dev/ttyS0"}
            << Map{{1, "/dev/ttyS0"}, {2, "/dev/ttyACM0"}, {3, "/dev/ttyUSB3"}};
        // The environment claims 1, so ttyS0 loses it and is numbered again like a new device,
        // which gives 2.
        QTest::newRow("an explicit number wins over a kept one")
            << Map{{1, "/dev/ttyS0"}} << Map{{1, "/tmp/virt"}} << QStringList{"/dev/ttyS0"}
            << Map{{1, "/tmp/virt"}, {2, "/dev/ttyS0"}};
        // The old entry under 1 must go: keeping it beside 5 would give one device two numbers.
        QTest::newRow("an explicit device is not numbered twice")
            << Map{{1, "/dev/ttyUSB0"}} << Map{{5, "/dev/ttyUSB0"}} << QStringList{"/dev/ttyUSB0"}
            << Map{{5, "/dev/ttyUSB0"}};
        QTest::newRow("nothing before: the default numbering")
            << Map{} << Map{} << QStringList{"/dev/ttyUSB0", "/dev/ttyS0"}
            << Map{{1, "/dev/ttyUSB0"}, {2, "/dev/ttyS0"}};
    }
    void renumber()
    {
        QFETCH(Map, previous);
        QFETCH(Map, env);
        QFETCH(QStringList, system);
        QFETCH(Map, expected);
        QCOMPARE(PortMap::Renumber(previous, env, {}, system), expected);
        // Renumbering what it gives changes nothing more.
        QCOMPARE(PortMap::Renumber(expected, env, {}, system), expected);
    }

    void renumberKnowsADeviceByItsLinks()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("ttyUSB0");
        const QString link = dir.filePath("usb-FTDI_FT232R-if00-port0");
        // The temporary QFile creates an empty file and closes it at once. The file has to exist,
        // since a dangling link has no canonical path to compare.
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(target, link));
        // The system lists the target while the map holds the link. Both lead to one file, so the
        // entry stays under 4 with its link name, and the target gets no number of its own.
        QCOMPARE(PortMap::Renumber(Map{{4, link}}, {}, {}, {target}), (Map{{4, link}}));
    }

    void surveyJoinsNumbersSystemAndLinks()
    {
        QTemporaryDir dir;
        const QString usb = dir.filePath("ttyUSB0");
        const QString byId = dir.filePath("usb-FTDI_FT232R_A1B2-if00-port0");
        QVERIFY(QFile(usb).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(usb, byId));

        SystemPort adapter{usb, "FT232R USB UART", "FTDI", "A1B2", 0x0403, 0x6001};
        // No number in the map below leads to this port, so the survey can only list it, not try
        // it.
        SystemPort unnumbered{"/nonexistent/ttyS9", "", "", "", {}, {}};
        QList<int> tried;
        // COM1 is named by its link while the system port carries the target's path, so the
        // details checked below arrive only if the two are matched. The last argument, 3, is the
        // number this program holds.
        const QList<SurveyedPort> survey =
            SurveyPorts(Map{{1, byId}, {2, "/nonexistent/ttyS0"}, {3, "/nonexistent/virt"}}, {adapter, unnumbered},
                        {{usb, byId}}, Scripted({{2, SerialErrorKind::PermissionDenied}}, &tried), 3);

        QCOMPARE(tried, (QList<int>{1, 2})); // COM3 is held by this program: not touched
        // Three numbered ports plus the unnumbered one; the adapter is merged into COM1 and adds
        // no entry.
        QCOMPARE(survey.size(), 4);
        const SurveyedPort& first = survey[0];
        QCOMPARE(first.number, 1);
        QCOMPARE(first.canonical, usb);
        QCOMPARE(first.byId, byId);
        QCOMPARE(first.description, QStringLiteral("FT232R USB UART"));
        QCOMPARE(first.manufacturer, QStringLiteral("FTDI"));
        QCOMPARE(first.serialNumber, QStringLiteral("A1B2"));
        QCOMPARE(first.vendorId, std::optional<quint16>(0x0403));
        QCOMPARE(first.productId, std::optional<quint16>(0x6001));
        QVERIFY(first.opens);

        QVERIFY(!survey[1].opens);
        QCOMPARE(survey[1].why.kind, SerialErrorKind::PermissionDenied);
        // The scripted error left its device empty, so the survey itself has to fill in the name.
        QCOMPARE(survey[1].why.device, QStringLiteral("/nonexistent/ttyS0"));
        // A held port counts as opening although it was not tried.
        QVERIFY(survey[2].ours && survey[2].opens);

        // Number 0 marks a port without a number, and it comes after the numbered ones.
        QCOMPARE(survey[3].number, 0);
        QCOMPARE(survey[3].device, QStringLiteral("/nonexistent/ttyS9"));
        QVERIFY(!survey[3].opens);
    }

    void unopenableLeavesOutNamesOfNothing_data()
    {
        QTest::addColumn<SerialErrorKind>("kind");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("counted");
        QTest::newRow("no permission") << SerialErrorKind::PermissionDenied << true << true;
        QTest::newRow("busy") << SerialErrorKind::Busy << true << true;
        // Absent alone does not decide: the same error is counted in the next row, where the path
        // exists.
        QTest::newRow("absent, a name of nothing") << SerialErrorKind::Absent << false << false;
        QTest::newRow("absent, yet there") << SerialErrorKind::Absent << true << true;
        QTest::newRow("opens") << SerialErrorKind::None << true << false;
    }
    void unopenableLeavesOutNamesOfNothing()
    {
        QFETCH(SerialErrorKind, kind);
        QFETCH(bool, exists);
        QFETCH(bool, counted);
        QTemporaryDir dir;
        // The name "gone" is never created, so that path leads to nothing.
        const QString device = exists ? dir.filePath("ttyS0") : dir.filePath("gone");
        if (exists)
            QVERIFY(QFile(device).open(QIODevice::WriteOnly));
        const QList<SurveyedPort> survey = SurveyPorts(Map{{1, device}}, {}, {}, Scripted({{1, kind}}));
        QCOMPARE(Unopenable(survey).size(), counted ? 1 : 0);
        // A device with no number was never tried: it is listed, not counted.
        const QList<SurveyedPort> unnumbered =
            SurveyPorts({}, {SystemPort{device, {}, {}, {}, {}, {}}}, {}, Scripted({}));
        QCOMPARE(unnumbered.size(), 1);
        QCOMPARE(Unopenable(unnumbered).size(), 0);
    }

    void watcherReportsOnlyRealChangesOnceQuiet()
    {
        ManualClock clock;
        QStringList devices{"ttyS0"};
        // The list is captured by reference, so each look sees the changes made to it further
        // down.
        PortListWatcher watcher(clock.NewTimer(), [&] { return devices; });
        QSignalSpy changed(&watcher, &PortListWatcher::DevicesChanged);

        watcher.Poke();
        clock.Advance(PortListWatcher::SettleMs);
        QCOMPARE(changed.count(), 0); // a folder changed, the devices did not

        devices << "ttyUSB0";
        watcher.Poke();
        clock.Advance(PortListWatcher::SettleMs - 100);
        watcher.Poke(); // udev is still at work: wait for quiet
        // The second poke starts the wait afresh. Had the first one kept running, it would have
        // ended 100 ms after that poke and the count would already be 1 here.
        clock.Advance(PortListWatcher::SettleMs - 1);
        QCOMPARE(changed.count(), 0);
        clock.Advance(1);
        QCOMPARE(changed.count(), 1);

        // A removal is reported like an arrival; the spy's count runs on from 1 to 2.
        devices.removeLast();
        watcher.Poke();
        clock.Advance(PortListWatcher::SettleMs);
        QCOMPARE(changed.count(), 2);
    }

    void watcherSeesALinkAppearInAFolderThatComesLater()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("run");
        const QString device = folder + "/ttyVIRT";
        ManualClock clock;
        PortListWatcher watcher(clock.NewTimer(), [&] { return PortListWatcher::DeviceSnapshot({device}); });
        QSignalSpy changed(&watcher, &PortListWatcher::DevicesChanged);
        watcher.Watch({folder});
        // The folder does not exist yet, so its parent is watched in its place to notice it being
        // made.
        QCOMPARE(watcher.Watched(), QStringList{dir.path()});

        // Two kinds of time meet here: qWaitFor runs the real event loop so that folder events get
        // in, and each try advances the manual clock past the settle time. The count must match
        // exactly, so a surplus report fails the test after 5 seconds.
        auto settleUntil = [&](int count) {
            return QTest::qWaitFor(
                [&] {
                    clock.Advance(PortListWatcher::SettleMs);
                    return changed.count() == count;
                },
                5000);
        };
        QVERIFY(QDir().mkpath(folder)); // no device yet: no change, but the folder is watched now
        QTest::qWait(50); // the folder's event comes from the kernel; the watcher shows no sign of it before its look
        clock.Advance(PortListWatcher::SettleMs);
        QCOMPARE(changed.count(), 0);
        QTRY_COMPARE(watcher.Watched(), QStringList{folder});

        // The link points at a device that is present on the system, so no hardware is needed.
        QVERIFY(QFile::link("/dev/null", device));
        QVERIFY(settleUntil(1));
        // This removes the link itself and leaves its target alone.
        QVERIFY(QFile::remove(device));
        QVERIFY(settleUntil(2));
    }

    void foldersOfTheNamedDevices()
    {
        // Two devices in one folder give one entry, and the result is sorted. The by-id folder
        // comes in although no device named here lies in it.
        QCOMPARE(PortListWatcher::DeviceFolders({"/tmp/zrv/ttyA", "/dev/ttyUSB0", "/tmp/zrv/ttyB"}),
                 (QStringList{"/dev", "/dev/serial/by-id", "/tmp/zrv"}));
    }
};

// No display is needed, but the application object is, because the folder events and waits above
// depend on its event loop.
QTEST_GUILESS_MAIN(tst_portsurvey)
#include "tst_portsurvey.moc"
