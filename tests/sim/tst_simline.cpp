// The virtual module over its pseudo-terminal: line settings, pacing, faults,
// unplugging and its link path. Driven with plain termios from the test.

#include "FrameBuilder.h"
#include "SimProcess.h"
#include "TestSerialLine.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>

using LineParity = TestSerialLine::Parity;
// Lets the parity enum travel through a QTest data column, which stores its values as QVariant. It
// has to stay at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(LineParity)

namespace {

constexpr int kSilenceMs = 300; // a reply at 9600 bit/s would be in within a few ms

// Reads one register at 0x0001, which holds the station address. The reply is 7 bytes: station,
// function, byte count, two data bytes and the two CRC bytes that frameOf adds.
const QByteArray kReadStation = frameOf("01 03 00 01 00 01");
const QByteArray kStationIs1 = frameOf("01 03 02 00 01");

// isSymLink looks at the link itself, so a link whose pty is already gone still counts as present.
// A plain exists() would follow it and report a leftover link as removed.
bool linkExists(const QString& path) { return QFileInfo(path).isSymLink(); }

bool waitUntilGone(const QString& path, int timeoutMs)
{
    // Polls until the link is gone and returns false if it is still there when the time is up.
    return QTest::qWaitFor([&] { return !linkExists(path); }, timeoutMs);
}

} // namespace

// Most tests start a simulator process of their own, open its link with TestSerialLine and compare
// raw frames, so registers changed by one test never reach the next. A reply is checked byte for
// byte, and a refusal to answer is checked as an empty result after kSilenceMs. The tests of the
// default link folder and of the command line run the executable through QProcess instead, because
// they need their own environment or look at its output and exit code.
class SimLineTest : public QObject
{
    Q_OBJECT

private slots:
    void answersOnlyAtItsLineSettings_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<uint>("baud");
        QTest::addColumn<LineParity>("parity");
        QTest::addColumn<int>("stop");
        QTest::addColumn<bool>("answers");
        const QStringList none;
        QTest::newRow("9600 8N1") << none << 9600u << LineParity::None << 1 << true;
        QTest::newRow("19200 to a 9600 module") << none << 19200u << LineParity::None << 1 << false;
        QTest::newRow("odd to a none module") << none << 9600u << LineParity::Odd << 1 << false;
        QTest::newRow("2 stop bits to a 1 stop module") << none << 9600u << LineParity::None << 2 << false;
        QTest::newRow("odd module, odd") << QStringList{"--parity", "odd"} << 9600u << LineParity::Odd << 1 << true;
        QTest::newRow("odd module, none") << QStringList{"--parity", "odd"} << 9600u << LineParity::None << 1 << false;
        QTest::newRow("even module, even") << QStringList{"--parity", "even"} << 9600u << LineParity::Even << 1 << true;
        QTest::newRow("even module, odd") << QStringList{"--parity", "even"} << 9600u << LineParity::Odd << 1 << false;
        QTest::newRow("2 stop module, 2") << QStringList{"--stop", "2"} << 9600u << LineParity::None << 2 << true;
        QTest::newRow("2 stop module, 1") << QStringList{"--stop", "2"} << 9600u << LineParity::None << 1 << false;
        // Neither 56000 nor 43000 is among the named B rates of termios, so these rows cover rates
        // outside that table. The second one makes sure that two such rates are still told apart.
        QTest::newRow("custom 56000") << QStringList{"--baud", "56000"} << 56000u << LineParity::None << 1 << true;
        QTest::newRow("43000 module, 56000")
            << QStringList{"--baud", "43000"} << 56000u << LineParity::None << 1 << false;
        QTest::newRow("300 has no code but works")
            << QStringList{"--baud", "300"} << 300u << LineParity::None << 1 << true;
    }

    void answersOnlyAtItsLineSettings()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(uint, baud);
        QFETCH(LineParity, parity);
        QFETCH(int, stop);
        QFETCH(bool, answers);
        SimProcess sim;
        QVERIFY2(sim.start(simArgs), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), baud, parity, stop));
        // A reply that is due gets 2000 ms, so a busy machine does not fail the row. Where none is
        // due the whole wait is spent, which is why it is kept short.
        const QByteArray reply = line.transact(kReadStation, kStationIs1.size(), answers ? 2000 : kSilenceMs);
        // With wrong settings not a single byte may come back, neither a damaged frame nor an
        // exception.
        QCOMPARE(reply, answers ? kStationIs1 : QByteArray());
    }

    void stations_data()
    {
        QTest::addColumn<int>("station");
        QTest::addColumn<bool>("answers");
        QTest::newRow("own station 7") << 7 << true;
        // Station 0 reaches the module whatever its own address is, and it does answer.
        QTest::newRow("station 0") << 0 << true;
        QTest::newRow("station 1") << 1 << false;
    }

    void stations()
    {
        QFETCH(int, station);
        QFETCH(bool, answers);
        SimProcess sim;
        QVERIFY2(sim.start({"--station", "7"}), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        const QByteArray reply =
            line.transact(readRequest(uint8_t(station), 0x0001, 1), 7, answers ? 2000 : kSilenceMs);
        if (!answers) {
            QCOMPARE(reply, QByteArray());
            return;
        }
        // The reply repeats the station that was asked, while the register holds the real one: for
        // station 0 it is 00 03 02 00 07 plus the CRC.
        QCOMPARE(reply, WithCRC(QByteArray(1, char(station)) + QByteArray::fromHex("03020007")));
    }

    // 9 bytes of 10 bits at 1200 bit/s are 75 ms on the wire, and they trickle in.
    void pacesRepliesAtItsRate()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--baud", "1200"}), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 1200));
        QVERIFY(line.write(readRequest(1, 0x0028, 2)));
        // The clock starts at the first reply byte, so the time for the request and the pause
        // before the reply is not measured.
        const QByteArray first = line.read(1, 2000);
        QCOMPARE(first.size(), 1);
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        const QByteArray rest = line.read(8, 2000);
        QCOMPARE(rest.size(), 8);
        // The 8 bytes still to come are 80 bits, or 66.7 ms at 1200 baud. The limit of 60 leaves
        // some slack for a first byte that was noticed late; a reply written in one go would be
        // far below it.
        QVERIFY2(sinceFirst.elapsed() >= 60, qPrintable(QString::number(sinceFirst.elapsed())));
        QVERIFY(CheckCRC(first + rest, 9));
    }

    void replyBytesAreNotTranslated()
    {
        SimProcess sim;
        // 0x0A and 0x0D are line feed and carriage return, which a terminal line not in raw mode
        // may swap or expand.
        QVERIFY2(sim.start({"--id", "0x0A0D"}), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        // 0x11 and 0x13 are XON and XOFF, which software flow control would swallow. They pass in
        // both directions here: in the request, in its echo and in the read of 0x01F4 below.
        const QByteArray write = frameOf("01 06 01 F4 11 13");
        QCOMPARE(line.transact(write, write.size()), write);
        QCOMPARE(line.transact(readRequest(1, 0x0021, 1), 7), frameOf("01 03 02 0A 0D"));
        QCOMPARE(line.transact(readRequest(1, 0x01F4, 1), 7), frameOf("01 03 02 11 13"));
    }

    void newBaudRateAppliesAfterTheReply()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        // Code 6 in register 0x0003 stands for 19200, as the reopened line below shows.
        const QByteArray toCode6 = frameOf("01 06 00 03 00 06");
        // The echo must still arrive at 9600, or the tool would never learn that its write was
        // accepted.
        QCOMPARE(line.transact(toCode6, toCode6.size()), toCode6);
        // The silence is checked before the line is reopened, because it proves that the old rate
        // has really stopped working.
        QCOMPARE(line.transact(kReadStation, 7, kSilenceMs), QByteArray());
        QVERIFY(line.open(sim.linkPath(), 19200));
        QCOMPARE(line.transact(readRequest(1, 0x0003, 1), 7), frameOf("01 03 02 00 06"));
    }

    void newStationByWriteMultiple()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        // The answer to the write still comes from station 1. The new address holds from the next
        // request on, so station 1 is silent and station 9 answers on the same open line.
        QCOMPARE(line.transact(frameOf("01 10 00 01 00 01 02 00 09"), 8), frameOf("01 10 00 01 00 01"));
        QCOMPARE(line.transact(kReadStation, 7, kSilenceMs), QByteArray());
        QCOMPARE(line.transact(readRequest(9, 0x0001, 1), 7), frameOf("09 03 02 00 09"));
    }

    void servesAgainAfterTheToolCloses()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // The line goes out of scope at the end of each round. On Linux the master side of a pty
        // sees a hang-up when its last user closes, and the simulator has to outlive that and
        // serve the next one.
        for (int round = 0; round < 3; ++round) {
            TestSerialLine line;
            QVERIFY(line.open(sim.linkPath(), 9600));
            QCOMPARE(line.transact(kReadStation, kStationIs1.size()), kStationIs1);
        }
        QVERIFY(sim.isRunning());
    }

    void badRequestsAreIgnored()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        QByteArray badCrc = kReadStation;
        // Byte 7 is the last CRC byte. The good request that follows must be answered normally,
        // which shows that the rejected bytes were dropped and not joined to it.
        badCrc[7] = char(badCrc.at(7) ^ 0x01);
        QCOMPARE(line.transact(badCrc, 7, kSilenceMs), QByteArray());
        QCOMPARE(line.transact(kReadStation, kStationIs1.size()), kStationIs1);
    }

    void unknownRegisterGetsAnException()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        // An exception reply sets the top bit of the function, so 03 becomes 83, and code 02 means
        // an illegal data address. With its CRC it has 5 bytes.
        QCOMPARE(line.transact(readRequest(1, 0x0006, 1), 5), frameOf("01 83 02"));
    }

    void silentNeverReplies()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--silent"}), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        QCOMPARE(line.transact(kReadStation, 7, kSilenceMs), QByteArray());
    }

    void garbageFailsTheCrc()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--garbage"}), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        for (int i = 0; i < 3; ++i) {
            const QByteArray reply = line.transact(kReadStation, 7, 2000);
            // The damaged reply keeps the normal length, so the reader gets all the bytes it waits
            // for and has only the CRC to tell it that they are wrong.
            QCOMPARE(reply.size(), 7);
            QVERIFY(!CheckCRC(reply, 7));
            // A byte takes about 1 ms at 9600 baud, so 50 ms is enough to show that nothing trails
            // the reply.
            QCOMPARE(line.read(1, 50), QByteArray());
        }
    }

    void replyDelay()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--reply-delay", "300"}), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        QElapsedTimer timer;
        // Started before the request is written, so the measured time covers the whole delay. The
        // check for 290 leaves 10 ms of tolerance.
        timer.start();
        QCOMPARE(line.transact(kReadStation, 7, 150), QByteArray());
        // Only reads on, without a second request: the reply missed in the first 150 ms belongs to
        // the request already sent.
        QCOMPARE(line.read(7, 2000), kStationIs1);
        QVERIFY(timer.elapsed() >= 290);
    }

    void unplugAfterAnswering()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--unplug-after", "2"}), qPrintable(sim.errorString()));
        // Kept in a variable because it is checked after the process has ended.
        const QString link = sim.linkPath();
        TestSerialLine line;
        QVERIFY(line.open(link, 9600));
        QCOMPARE(line.transact(kReadStation, 7), kStationIs1);
        QVERIFY(sim.isRunning());
        // The second reply has to arrive whole before the process goes away; the count includes
        // it.
        QCOMPARE(line.transact(kReadStation, 7), kStationIs1);
        QVERIFY(sim.waitForExit(3000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        QVERIFY(!linkExists(link));
        // With the other end of the pty gone, the write may fail, or it may succeed with no
        // answer. Both count as unplugged.
        QVERIFY(!line.write(kReadStation) || line.read(1, 100).isEmpty());
    }

    void stopSignalsRemoveTheLink_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void stopSignalsRemoveTheLink()
    {
        QFETCH(int, signal);
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        const QString link = sim.linkPath();
        QVERIFY(linkExists(link));
        // The link leads to the terminal side of the pty, which a tool can open like a serial
        // port.
        QVERIFY(QFileInfo(link).symLinkTarget().startsWith("/dev/pts/"));
        ::kill(pid_t(sim.processId()), signal);
        QVERIFY(sim.waitForExit(3000));
        // A signal left to its default action would show up as CrashExit, so this proves that the
        // process caught it and ended by itself.
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        QVERIFY(waitUntilGone(link, 1000));
    }

    void replacesOnlyASymbolicLink()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("ttyVIRT");
        // A dangling link, such as a killed run would leave behind. Its target does not exist, so
        // it must be recognized by the link itself.
        QVERIFY(QFile::link("/nonexistent/old-pty", path));
        SimProcess sim;
        QVERIFY2(sim.start({"--link", path}), qPrintable(sim.errorString()));
        QCOMPARE(sim.linkPath(), path);
        QVERIFY(QFileInfo(path).symLinkTarget().startsWith("/dev/pts/"));
        sim.stop();
        QVERIFY(waitUntilGone(path, 1000));
    }

    void createsMissingFoldersOfTheLink()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("zrv/line/ttyVIRT");
        SimProcess sim;
        QVERIFY2(sim.start({"--link", path}), qPrintable(sim.errorString()));
        QVERIFY(QFileInfo(path).symLinkTarget().startsWith("/dev/pts/"));
        // Folders the simulator creates on the way must not be readable by group or others. The
        // mask keeps just those two bits, and the result has to be empty.
        QCOMPARE(QFileInfo(folder.filePath("zrv")).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        sim.stop();
        QVERIFY(waitUntilGone(path, 1000));
    }

    void refusesToClobber_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("regular file") << false;
        QTest::newRow("folder") << true;
    }

    void refusesToClobber()
    {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString path = dir.filePath("ttyVIRT");
        if (folder) {
            QVERIFY(QDir(dir.path()).mkdir("ttyVIRT"));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        SimProcess sim;
        // start must fail here. Exit code 1 stands for a path that cannot be used, as opposed to 2
        // for a bad command line.
        QVERIFY(!sim.start({"--link", path}));
        QVERIFY(sim.waitForExit(3000));
        QCOMPARE(sim.exitCode(), 1);
        QVERIFY(sim.errorString().contains("not a symbolic link"));
        if (folder) {
            // The message alone is not enough: what was at the path must still be there, the
            // folder as a folder and the file with its content.
            QVERIFY(QFileInfo(path).isDir());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("keep me"));
        }
    }

    void defaultLinkUnderTheRuntimeFolder()
    {
        QTemporaryDir runtime;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No link is given on the command line, so this variable decides where the default one
        // goes.
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        process.setProcessEnvironment(env);
        process.start(SimProcess::executable(), {});
        QVERIFY(process.waitForStarted());
        const QDeadlineTimer deadline(5000);
        // waitForReadyRead may return with part of a line, so the loop goes on until a whole line
        // is in or 5 seconds are over.
        while (!process.canReadLine() && !deadline.hasExpired())
            process.waitForReadyRead(100);
        const QString link = QString::fromLocal8Bit(process.readLine()).trimmed();
        process.terminate();
        QVERIFY(process.waitForFinished(3000));
        QCOMPARE(link, runtime.filePath("zrv7716/ttyVIRT"));
        struct stat st
        {};
        // lstat does not follow links, so a symbolic link in place of the folder would fail the
        // S_ISDIR check.
        QCOMPARE(::lstat(QFile::encodeName(runtime.filePath("zrv7716")).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        // Ending the process removes the link but leaves its folder.
        QVERIFY(!linkExists(link));
    }

    void refusesASharedDefaultFolder()
    {
        QTemporaryDir runtime;
        QVERIFY(QDir(runtime.path()).mkdir("zrv7716"));
        // This gives mode 0707. Others could then replace the link inside, so the simulator has to
        // refuse the folder although it owns it.
        QVERIFY(QFile::setPermissions(runtime.filePath("zrv7716"), QFile::ReadOwner | QFile::WriteOwner |
                                                                       QFile::ExeOwner | QFile::ReadOther |
                                                                       QFile::WriteOther | QFile::ExeOther));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        process.setProcessEnvironment(env);
        process.start(SimProcess::executable(), {});
        QVERIFY(process.waitForFinished(3000));
        QCOMPARE(process.exitCode(), 1);
        // The link path is printed on standard output, so a refused start must leave it empty for
        // whoever reads it.
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(process.readAllStandardError().contains("not a private folder"));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("help") << QStringList{"--help"} << 0;
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2;
        QTest::newRow("baud not a number") << QStringList{"--baud", "fast"} << 2;
        QTest::newRow("parity unknown") << QStringList{"--parity", "mark"} << 2;
        QTest::newRow("stop 3") << QStringList{"--stop", "3"} << 2;
        QTest::newRow("open CH3") << QStringList{"--open", "CH3"} << 2;
        // 65536 is one more than a 16-bit register can hold.
        QTest::newRow("station too big") << QStringList{"--station", "65536"} << 2;
        QTest::newRow("missing value") << QStringList{"--reply-delay"} << 2;
        QTest::newRow("unplug after 0") << QStringList{"--unplug-after=0"} << 2;
        QTest::newRow("usb latency negative") << QStringList{"--usb-latency", "-1"} << 2;
        QTest::newRow("usb latency too long") << QStringList{"--usb-latency", "1001"} << 2;
        QTest::newRow("paced takes no value") << QStringList{"--paced=1"} << 2;
        QTest::newRow("stations: station 0") << QStringList{"--stations", "0,3"} << 2;
        // The range 1-4 already contains 3, so station 3 would exist twice.
        QTest::newRow("stations: twice") << QStringList{"--stations", "3,1-4"} << 2;
        QTest::newRow("station and stations") << QStringList{"--stations", "3,4", "--station", "3"} << 2;
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QProcess process;
        process.start(SimProcess::executable(), args);
        QVERIFY(process.waitForFinished(3000));
        QCOMPARE(process.exitCode(), exitCode);
        // Help that was asked for goes to standard output, and the usage shown after a mistake
        // goes to standard error.
        const QByteArray text = exitCode == 0 ? process.readAllStandardOutput() : process.readAllStandardError();
        // The name of one option serves as the sign that the usage text was printed.
        QVERIFY(text.contains("--unplug-after"));
    }
};

QTEST_GUILESS_MAIN(SimLineTest)
#include "tst_simline.moc"
