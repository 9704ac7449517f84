// Why a serial call failed, as the Qt Serial Port backend keeps it: each failure
// made for real on a pseudo-terminal (or a path that is not there) gives its kind.
#include "Global.h"
#include "PseudoTerminal.h"
#include "QtSerialBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using Map = QMap<int, QString>;
using namespace PComm;

// Each value names one way to make a call fail. The switch in eachFailureKeepsItsKind turns it
// into real steps, and the data table pairs it with the kind expected afterwards, so a new value
// needs both a case and a row.
enum class Scenario {
    AbsentPath,
    UnmappedNumber,
    NotPermitted,
    HeldBySecondOpen,
    HeldByLockFile,
    HeldExclusively,
    ParityRefused,
    RateWithoutCode,
    VanishedBeforeWrite,
    VanishedDuringWrite,
    VanishedWhileReading,
};
// QTest::addColumn and QFETCH carry the values through QMetaType, which is why both enums are
// declared to it.
Q_DECLARE_METATYPE(Scenario)
Q_DECLARE_METATYPE(SerialErrorKind)

namespace {

// The conventional uid of the unprivileged user on Linux. Root ignores permission bits and
// TIOCEXCL, so a test run as root takes this uid to be refused at all.
constexpr uid_t kNobody = 65534;
// The number is only a key: the map given to the backend and every call on it must use the same
// one.
constexpr int kPort = 3;

// CPU time of the whole process, all threads together, in milliseconds: 1 s and 500000000 ns give
// 1000 + 500 = 1500. Time spent asleep or blocked does not count, so the difference of two
// readings tells a write that waits from one that spins.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The first folder Qt Serial Port puts its lock files in (the start of its list).
QString qtLockFolder()
{
    // The order matters: the lock file has to lie in the folder Qt Serial Port itself would pick,
    // so the first folder that passes wins. When none passes, the result is empty and the caller
    // skips its case.
    for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp"}) {
        const QFileInfo info(QString::fromLatin1(folder));
        if (info.isDir() && info.isReadable() && info.isWritable())
            return info.filePath();
    }
    return {};
}

// This test program started again as a holder of the device: "--hold" opens it with
// Qt Serial Port (lock file and exclusive mode), "--exclusive" opens it plainly and sets
// TIOCEXCL, "--lock FILE" only takes Qt's lock file. It prints "held" and waits.
struct Holder
{
    Holder(const QString& mode, const QString& argument)
    {
        // Starting the same executable needs no separate helper program. main sees the two
        // arguments and runs holdDevice in the child instead of the tests.
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({mode, argument});
        process.start();
        // Waiting for the child's first output is what makes the device surely held before the
        // test goes on. A child that could not take it exits with 2 and prints nothing, so held
        // stays false.
        if (process.waitForStarted(5000) && process.waitForReadyRead(5000))
            held = process.readAllStandardOutput().startsWith("held");
    }
    ~Holder()
    {
        // Closing the child's standard input ends its read loop, so it leaves holdDevice normally
        // and gives up the device and its lock file. Killing is the fallback after 5 s, and the
        // last wait reaps the killed child.
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(1000);
    }
    // Valid while the child runs; the test looks for this number in the holder text of the kept
    // error.
    QString pid() const { return QString::number(process.processId()); }
    QProcess process;
    bool held = false;
};

// Runs in the child process. The port, the lock and the descriptor are declared before the modes
// are told apart, because whichever one is taken must stay held until the function returns. The
// QLockFile object is built in every mode but touches the disk only in tryLock. The result is 2
// when nothing could be held.
int holdDevice(const QString& mode, const QString& argument)
{
    QSerialPort port;
    QLockFile lock(argument);
    int fd = -1;
    if (mode == QLatin1String("--hold")) {
        port.setPortName(argument);
        if (!port.open(QIODevice::ReadWrite))
            return 2;
    } else if (mode == QLatin1String("--exclusive")) {
        fd = ::open(QFile::encodeName(argument).constData(), O_RDWR | O_NOCTTY);
        if (fd < 0 || ::ioctl(fd, TIOCEXCL) != 0)
            return 2;
    } else if (mode == QLatin1String("--lock")) {
        if (!lock.tryLock())
            return 2;
    } else {
        return 2;
    }
    std::fputs("held\n", stdout);
    // Standard output is a pipe here and therefore buffered; without the flush the parent would
    // wait its full 5 s and report the device as not held.
    std::fflush(stdout);
    char c;
    // Blocks until the parent closes the pipe or dies, so a holder does not outlive a crashed
    // test. Bytes that arrive are ignored.
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
    return 0;
}

// Runs the calls as another user's effective id and back (needs root's saved id).
struct ActingAs
{
    explicit ActingAs(uid_t uid) : ok(::seteuid(uid) == 0) {}
    ~ActingAs()
    {
        if (ok && ::seteuid(0) != 0)
            std::abort();
    }
    bool ok;
};

} // namespace

// The tests go two ways: some provoke failures through a QtSerialBackend and read back what
// LastError keeps, others hand an error straight to DiagnoseOpenFailure or DiagnoseOpenErrno. Each
// builds its own terminal and backend, so no state passes from one row to the next.
class tst_serialerrors : public QObject
{
    Q_OBJECT
private slots:
    void eachFailureKeepsItsKind_data()
    {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<SerialErrorKind>("expected");
        // True makes the test look for the holding process's number in the error, which the two
        // rows with a Qt lock file allow. False only leaves that check out; it does not demand an
        // empty holder, and the row without permission does expect one to be named.
        QTest::addColumn<bool>("holderNamed");
        QTest::newRow("absent path") << Scenario::AbsentPath << SerialErrorKind::Absent << false;
        QTest::newRow("number without a device") << Scenario::UnmappedNumber << SerialErrorKind::Absent << false;
        QTest::newRow("no permission") << Scenario::NotPermitted << SerialErrorKind::PermissionDenied << false;
        QTest::newRow("held by a second open") << Scenario::HeldBySecondOpen << SerialErrorKind::Busy << true;
        QTest::newRow("held by a lock file") << Scenario::HeldByLockFile << SerialErrorKind::Busy << true;
        QTest::newRow("held exclusively") << Scenario::HeldExclusively << SerialErrorKind::Busy << false;
        QTest::newRow("parity refused") << Scenario::ParityRefused << SerialErrorKind::SettingsRefused << false;
        QTest::newRow("rate without a code") << Scenario::RateWithoutCode << SerialErrorKind::NoLineCode << false;
        QTest::newRow("line vanished, then a write")
            << Scenario::VanishedBeforeWrite << SerialErrorKind::LineVanished << false;
        QTest::newRow("line vanishes during a write")
            << Scenario::VanishedDuringWrite << SerialErrorKind::LineVanished << false;
        QTest::newRow("line vanished while reading")
            << Scenario::VanishedWhileReading << SerialErrorKind::LineVanished << false;
    }
    // One body serves all rows: it makes a terminal and a backend, provokes the failure in the
    // switch, then checks the kept error in the same way for every scenario.
    void eachFailureKeepsItsKind()
    {
        QFETCH(Scenario, scenario);
        QFETCH(SerialErrorKind, expected);
        QFETCH(bool, holderNamed);

        // Held by pointer so that a case can destroy the terminal in the middle of the test with
        // reset(), which is how the line vanishes. The path is copied first because it is still
        // needed afterwards.
        auto pty = std::make_unique<PseudoTerminal>();
        QVERIFY(!pty->path().isEmpty());
        const QString device = pty->path();
        QString path = device;
        if (scenario == Scenario::AbsentPath)
            path = QStringLiteral("/nonexistent/zrv7716-tty");
        // An empty map leaves the port number without any path, whereas the absent path is mapped
        // but leads nowhere. Both must end as Absent.
        QtSerialBackend backend(scenario == Scenario::UnmappedNumber ? Map{} : Map{{kPort, path}});

        auto openFails = [&] { return backend.Open(kPort) != SIO_OK; };
        // Declared outside the switch because the checks after it still ask the running child for
        // its process number.
        std::unique_ptr<Holder> holder;
        switch (scenario) {
        case Scenario::AbsentPath:
        case Scenario::UnmappedNumber: QVERIFY(openFails()); break;
        case Scenario::NotPermitted: {
            // Root opens even a mode-000 node, so root tries as nobody; others get mode 000.
            const bool root = ::geteuid() == 0;
            QCOMPARE(::chmod(QFile::encodeName(device).constData(), root ? 0600 : 0000), 0);
            const ActingAs nobody(root ? kNobody : ::geteuid());
            QVERIFY(nobody.ok);
            QVERIFY(openFails());
            // Mode 0600 (or 0000) lets the group do nothing: no group to join, the owner is named.
            QVERIFY(backend.LastError(kPort).group.isEmpty());
            QVERIFY(!backend.LastError(kPort).holder.isEmpty());
            break;
        }
        case Scenario::HeldBySecondOpen:
            holder = std::make_unique<Holder>(QStringLiteral("--hold"), device);
            QVERIFY(holder->held);
            QVERIFY(openFails());
            break;
        case Scenario::HeldByLockFile: {
            const QString folder = qtLockFolder();
            if (folder.isEmpty())
                QSKIP("Qt Serial Port finds no lock folder here");
            // The name follows Qt's scheme: the path without its leading "/dev/" and with slashes
            // turned to underscores. For /dev/pts/7 in /var/lock this gives /var/lock/LCK..pts_7.
            holder = std::make_unique<Holder>(QStringLiteral("--lock"),
                                              folder + QStringLiteral("/LCK..") + device.mid(5).replace('/', '_'));
            QVERIFY(holder->held);
            QVERIFY(openFails());
            break;
        }
        case Scenario::HeldExclusively: {
            // TIOCEXCL does not stop root: root tries as nobody on a node nobody may open.
            holder = std::make_unique<Holder>(QStringLiteral("--exclusive"), device);
            QVERIFY(holder->held);
            const bool root = ::geteuid() == 0;
            // Mode 0666 rules out the permission bits as the cause, which leaves TIOCEXCL to
            // refuse the open. Otherwise the kind could come out as PermissionDenied instead of
            // Busy.
            if (root)
                QCOMPARE(::chmod(QFile::encodeName(device).constData(), 0666), 0);
            const ActingAs nobody(root ? kNobody : ::geteuid());
            QVERIFY(nobody.ok);
            QVERIFY(openFails());
            break;
        }
        case Scenario::ParityRefused:
            // The open has to succeed, since it is the settings that are refused. Ioctl answers
            // SIO_BADPARM here and for a rate without a code alike; only the kept kind tells the
            // two apart.
            QCOMPARE(backend.Open(kPort), SIO_OK);
            QCOMPARE(backend.Ioctl(kPort, Global::GetBaudCode(9600), 0x10 | BIT_8), SIO_BADPARM); // mark/space
            break;
        case Scenario::RateWithoutCode:
            QCOMPARE(backend.Open(kPort), SIO_OK);
            // Shows where the -1 passed to Ioctl comes from: 56000 has no baud code, so a caller
            // that looks the rate up hands on exactly this value.
            QCOMPARE(Global::GetBaudCode(56000), -1);
            QCOMPARE(backend.Ioctl(kPort, -1, BIT_8), SIO_BADPARM);
            break;
        case Scenario::VanishedBeforeWrite: {
            QCOMPARE(backend.Open(kPort), SIO_OK);
            QCOMPARE(backend.SetWriteTimeouts(kPort, 512), SIO_OK);
            pty.reset();
            const QByteArray block(4096, '\x55');
            // The clock is read right around the write, so opening the port and tearing down the
            // terminal do not count towards the limit.
            const double before = processCpuMs();
            QVERIFY(backend.Write(kPort, block.constData(), int(block.size())) < 0);
            const double spent = processCpuMs() - before;
            // A spinning write burns the whole 512 ms time-out; a stopped one a fraction of a millisecond.
            QVERIFY2(spent < 50.0, qPrintable(QStringLiteral("%1 ms of CPU").arg(spent)));
            break;
        }
        case Scenario::VanishedDuringWrite: {
            // More than the terminal holds, so the write waits until the module is unplugged.
            QCOMPARE(backend.Open(kPort), SIO_OK);
            QCOMPARE(backend.SetWriteTimeouts(kPort, 5000), SIO_OK);
            // The write blocks this thread, so another one has to pull the terminal away. The 100
            // ms give the write time to fill the terminal and start waiting; the thread's sleep
            // adds nothing to the CPU time measured.
            std::thread unplug([&pty] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                pty.reset();
            });
            const QByteArray block(1 << 20, '\x55');
            const double before = processCpuMs();
            const int written = backend.Write(kPort, block.constData(), int(block.size()));
            const double spent = processCpuMs() - before;
            // Joined before any check: a failing QVERIFY returns from the function, and destroying
            // a thread that is still joinable would end the whole program.
            unplug.join();
            QVERIFY(written < 0);
            // Spinning until the 5 s time-out would cost seconds of CPU; waiting costs little.
            QVERIFY2(spent < 100.0, qPrintable(QStringLiteral("%1 ms of CPU").arg(spent)));
            break;
        }
        case Scenario::VanishedWhileReading: {
            QCOMPARE(backend.Open(kPort), SIO_OK);
            // Nothing is written after this, so the loss has to be found from the reading side
            // alone. A first Read may simply return 0 with no error kept yet, hence the repeated
            // try below, which runs the event loop between attempts.
            pty.reset();
            char buf[16];
            // The event loop notices the dead line, as it does in the running program.
            QTRY_VERIFY_WITH_TIMEOUT(backend.Read(kPort, buf, sizeof buf) <= 0 &&
                                         backend.LastError(kPort).kind == SerialErrorKind::LineVanished,
                                     2000);
            break;
        }
        }

        // Taken after the switch, when the failing call was the last one made on the port, so the
        // error it left is still the one kept.
        const SerialError error = backend.LastError(kPort);
        QCOMPARE(error.kind, expected);
        QVERIFY2(!error.text.isEmpty(), "the system's words are kept");
        // A number without a mapping has no path that could be reported.
        if (scenario != Scenario::UnmappedNumber)
            QCOMPARE(error.device, path);
        if (holderNamed)
            QVERIFY2(error.holder.contains(holder->pid()), qPrintable(error.holder));
        if (scenario == Scenario::NotPermitted)
            QVERIFY(error.group.isEmpty() && !error.holder.isEmpty());
    }

    // A group is named only when it may read and write the device; else its owner is.
    void groupNamedOnlyWhenItGrantsAccess_data()
    {
        QTest::addColumn<int>("mode");
        // Access needs both group bits: 0660 gives the group 6, read and write, while 0640 gives
        // it 4, read only, which would not open a port for both directions.
        QTest::addColumn<bool>("groupNamed");
        QTest::newRow("group may read and write") << 0660 << true;
        QTest::newRow("group may only read") << 0640 << false;
        QTest::newRow("owner only") << 0600 << false;
    }
    void groupNamedOnlyWhenItGrantsAccess()
    {
        QFETCH(int, mode);
        QFETCH(bool, groupNamed);
        // Only root may give the node to a foreign group and then switch to another user.
        if (::geteuid() != 0)
            QSKIP("acting as another user needs root");
        PseudoTerminal pty;
        const QByteArray device = QFile::encodeName(pty.path());
        // A group neither nobody nor this process (whose group stays root's) is in.
        QCOMPARE(::chown(device.constData(), 0, 4242), 0);
        QCOMPARE(::chmod(device.constData(), static_cast<mode_t>(mode)), 0);
        // Declared outside the block so that only the diagnosis runs as nobody. The block's end
        // restores root before the checks, also when the QVERIFY inside it returns early.
        SerialError e;
        {
            const ActingAs nobody(kNobody);
            QVERIFY(nobody.ok);
            e = DiagnoseOpenFailure(pty.path(), QSerialPort::PermissionError, QStringLiteral("Permission denied"));
        }
        QCOMPARE(e.kind, SerialErrorKind::PermissionDenied);
        QCOMPARE(!e.group.isEmpty(), groupNamed);
        // Expected in every row, so naming the group does not replace the owner.
        QCOMPARE(e.holder, QStringLiteral("root")); // the owner, who may open it
    }

    // The window's open honours another program's flock on the device (pyserial's
    // exclusive=True), whatever name it opens, and takes the lock itself.
    void flockOnTheDeviceIsBusy()
    {
        PseudoTerminal pty;
        QTemporaryDir folder;
        // A symbolic link has another file name, so a lock file named after it would not match one
        // named after the terminal. The flock sits on the device node itself and is met under
        // either name.
        const QString alias = folder.filePath(QStringLiteral("alias"));
        QVERIFY(QFile::link(pty.path(), alias));
        // A flock belongs to the open file description, not to the process, so two separate opens
        // in this one process compete as two programs would and no child is needed.
        const int fd = ::open(QFile::encodeName(pty.path()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        QtSerialBackend backend(Map{{kPort, alias}});
        QVERIFY(backend.Open(kPort) != SIO_OK);
        QCOMPARE(backend.LastError(kPort).kind, SerialErrorKind::Busy);
        ::close(fd);
        // Closing the descriptor above released its lock, so the same backend can now open the
        // port it was just refused.
        QCOMPARE(backend.Open(kPort), SIO_OK);
        const int other = ::open(QFile::encodeName(pty.path()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(other >= 0);
        QVERIFY2(::flock(other, LOCK_EX | LOCK_NB) != 0, "the open port holds the lock");
        ::close(other);
        backend.Close(kPort);
    }

    // Follows one port through failure and recovery: the kind starts as None, becomes NoLineCode
    // after the refused rate, and returns to None with the next Ioctl that succeeds.
    void successClearsTheKeptError()
    {
        PseudoTerminal pty;
        QtSerialBackend backend(Map{{kPort, pty.path()}});
        QCOMPARE(backend.LastError(kPort).kind, SerialErrorKind::None);
        QCOMPARE(backend.Open(kPort), SIO_OK);
        QCOMPARE(backend.Ioctl(kPort, -1, BIT_8), SIO_BADPARM);
        QCOMPARE(backend.LastError(kPort).kind, SerialErrorKind::NoLineCode);
        QCOMPARE(backend.Ioctl(kPort, Global::GetBaudCode(9600), BIT_8), SIO_OK);
        QCOMPARE(backend.LastError(kPort).kind, SerialErrorKind::None);
        QCOMPARE(backend.Write(kPort, "\x01\x03", 2), 2);
        QCOMPARE(backend.LastError(kPort).kind, SerialErrorKind::None);
        QCOMPARE(PComm::LastError(kPort).kind, SerialErrorKind::None); // no backend chosen: a fresh one
    }

    // The command line diagnoses its own opens with the same function.
    void diagnoseOnItsOwn_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QSerialPort::SerialPortError>("qtError");
        QTest::addColumn<SerialErrorKind>("expected");
        // /dev/null exists and is open to everybody, so a permission error on it cannot be about
        // permissions and must be diagnosed as Busy. A path that does not exist is Absent whatever
        // Qt reported.
        QTest::newRow("no error") << QStringLiteral("/dev/null") << QSerialPort::NoError << SerialErrorKind::None;
        QTest::newRow("missing") << QStringLiteral("/nonexistent/tty") << QSerialPort::DeviceNotFoundError
                                 << SerialErrorKind::Absent;
        QTest::newRow("missing, reported as permission")
            << QStringLiteral("/nonexistent/tty") << QSerialPort::PermissionError << SerialErrorKind::Absent;
        QTest::newRow("may open, yet refused: held")
            << QStringLiteral("/dev/null") << QSerialPort::PermissionError << SerialErrorKind::Busy;
        QTest::newRow("not a serial line")
            << QStringLiteral("/dev/null") << QSerialPort::UnsupportedOperationError << SerialErrorKind::Other;
        QTest::newRow("an error of no known kind")
            << QStringLiteral("/dev/null") << QSerialPort::UnknownError << SerialErrorKind::Other;
    }
    void diagnoseOnItsOwn()
    {
        QFETCH(QString, device);
        QFETCH(QSerialPort::SerialPortError, qtError);
        QFETCH(SerialErrorKind, expected);
        const SerialError error = DiagnoseOpenFailure(device, qtError, QStringLiteral("words"));
        QCOMPARE(error.kind, expected);
        QCOMPARE(error.device, device);
        // Without an error the words are dropped even though some were passed in, while the device
        // is kept in every row.
        QCOMPARE(error.text, expected == SerialErrorKind::None ? QString() : QStringLiteral("words"));
    }

    void diagnoseAnErrno_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("error");
        QTest::addColumn<SerialErrorKind>("expected");
        QTest::newRow("ENOENT") << QStringLiteral("/nonexistent/tty") << ENOENT << SerialErrorKind::Absent;
        QTest::newRow("EBUSY on a device this user may open")
            << QStringLiteral("/dev/null") << EBUSY << SerialErrorKind::Busy;
        QTest::newRow("EIO") << QStringLiteral("/dev/null") << EIO << SerialErrorKind::Other;
    }
    // The caller passes no words here; the text must be the system's own message for the number.
    void diagnoseAnErrno()
    {
        QFETCH(QString, device);
        QFETCH(int, error);
        QFETCH(SerialErrorKind, expected);
        const SerialError diagnosed = DiagnoseOpenErrno(device, error);
        QCOMPARE(diagnosed.kind, expected);
        QCOMPARE(diagnosed.text, QString::fromLocal8Bit(std::strerror(error)));
    }
};

int main(int argc, char** argv)
{
    // Holder passes a mode and one argument, so argc is 3. "--hold /dev/pts/4" goes to holdDevice,
    // while "-o out.txt" has a single dash and reaches QTest as usual. A double-dash word that is
    // no known mode ends with exit code 2.
    if (argc == 3 && std::strncmp(argv[1], "--", 2) == 0 && std::strcmp(argv[1], "--platform") != 0) {
        QCoreApplication app(argc, argv);
        return holdDevice(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    tst_serialerrors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serialerrors.moc"
