// The virtual module against a Modbus master no one here wrote: Debian's mbpoll,
// which opens the pty itself and applies the line settings it is given.

#include "SimProcess.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Both channels at 25.10 °C: R = 10 kΩ · exp(3950 · (1/298.25 − 1/298.15)).
const QStringList kSteadySim = {"--fixed-temp", "25.10", "--id", "0x1234"};
// The exponent is about -0.00444, which gives 9955.7 and rounds to 9956.
constexpr int kOhmsAt2510 = 9956;

// If the run did not finish, only finished has a meaning: exitCode stays at -1 and the other
// fields stay empty.
struct Poll
{
    bool finished = false;
    int exitCode = -1;
    QString errors;
    QList<int> values; // in the order mbpoll printed them
};

Poll runMbpoll(const QStringList& all)
{
    QProcess process;
    process.start(QStringLiteral("mbpoll"), all);
    Poll poll;
    // Also false if mbpoll could not be started at all.
    poll.finished = process.waitForFinished(10000);
    if (!poll.finished) {
        process.kill();
        // Waits for the killed process to end, so that QProcess is not destroyed while it is still
        // running.
        process.waitForFinished();
        return poll;
    }
    poll.exitCode = process.exitCode();
    poll.errors = QString::fromLocal8Bit(process.readAllStandardError());
    // Matches lines such as "[40]: 251" and captures the number after the colon. The multiline
    // option lets ^ match at the start of each line, not just at the start of the output. Only
    // digits are captured, so values come out unsigned: the open channel mark 0xF800 is 63488.
    static const QRegularExpression valueLine(QStringLiteral("^\\[\\d+\\]:\\s+(\\d+)"),
                                              QRegularExpression::MultilineOption);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    for (auto it = valueLine.globalMatch(out); it.hasNext();)
        poll.values << it.next().captured(1).toInt();
    return poll;
}

// One mbpoll run, 9600 8N1 with 0-based register numbers; later options in args win.
Poll mbpoll(const QString& link, const QStringList& args)
{
    // Option -0 selects 0-based register numbers, -1 polls once and -o 0.5 limits the wait for a
    // reply to half a second. A silent module therefore ends in a "timed out" error long before
    // the 10 seconds in runMbpoll are over.
    QStringList all = {"-m", "rtu", "-b", "9600", "-P", "none", "-s", "1", "-t", "4", "-0", "-1", "-o", "0.5"};
    all << link << args; // mbpoll takes the device as its first plain argument, values to write after it
    return runMbpoll(all);
}

// One mbpoll run over Modbus TCP to the sim's address (modbus-tcp://HOST:PORT as
// printed); values to write follow the host.
Poll mbpollTcp(const QString& address, const QStringList& args, const QStringList& values = {})
{
    // The port is whatever follows the last colon, so the colon after the scheme does no harm.
    const QString port = address.section(QLatin1Char(':'), -1);
    // There is no -0 here, so register numbers count from 1, unlike in mbpoll() above.
    return runMbpoll(QStringList{"-m", "tcp", "-p", port, "-1", "-o", "1"} + args + QStringList{"127.0.0.1"} + values);
}

QStringList readArgs(int first, int count) { return {"-r", QString::number(first), "-c", QString::number(count)}; }

// The values come last because mbpoll takes plain arguments after the device as the data to write:
// writeArgs(1, {9}) gives "-r 1 9".
QStringList writeArgs(int first, const QList<int>& values)
{
    QStringList args = {"-r", QString::number(first)};
    for (int v : values)
        args << QString::number(v);
    return args;
}

} // namespace

// Each test starts a simulator, runs mbpoll against the address it printed, and checks the exit
// code before the values, so that a failure shows mbpoll's own message. Each mbpoll call is a
// separate process that opens and closes the connection. A write followed by a read therefore also
// shows that the registers survive a change of master. Most value checks rest on kSteadySim, whose
// fixed temperature makes the readings predictable.
class SimMbpollTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before the other tests and skips them if it fails, so a missing mbpoll gives
    // one clear message.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
            QFAIL("mbpoll is not on PATH; install Debian's mbpoll package (scripts/setup does)");
    }

    void readsTheMap_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("pollArgs");
        QTest::addColumn<int>("first");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("probe block") << kSteadySim << QStringList() << 0x0000 << QList<int>{7716, 1, 0, 5, 0};
        QTest::newRow("stop and parity") << kSteadySim << QStringList() << 0x0008 << QList<int>{0, 0};
        // mbpoll has to be given the same stop bits and parity as the simulator, or it would get
        // no answer to compare.
        QTest::newRow("stop 2, even") << QStringList{"--stop", "2", "--parity", "even"}
                                      << QStringList{"-s", "2", "-P", "even"} << 0x0008 << QList<int>{2, 2};
        QTest::newRow("module temp, id") << kSteadySim << QStringList() << 0x0020 << QList<int>{300, 0x1234};
        QTest::newRow("tenths") << kSteadySim << QStringList() << 0x0028 << QList<int>{251, 251};
        QTest::newRow("hundredths") << kSteadySim << QStringList() << 0x003C << QList<int>{2510, 2510};
        QTest::newRow("ohms") << kSteadySim << QStringList() << 0x0050 << QList<int>{kOhmsAt2510, kOhmsAt2510};
        QTest::newRow("offsets") << kSteadySim << QStringList() << 0x01F4 << QList<int>{0, 0};
        QTest::newRow("B values") << kSteadySim << QStringList() << 0x0258 << QList<int>{3950, 3950};
        // An open channel reads 0xF800 as a temperature and 65535 in ohms. These rows also check
        // that the other channel keeps its normal value.
        QTest::newRow("CH2 open tenths") << kSteadySim + QStringList{"--open", "CH2"} << QStringList() << 0x0028
                                         << QList<int>{251, 0xF800};
        QTest::newRow("CH1 open hundredths")
            << kSteadySim + QStringList{"--open", "CH1"} << QStringList() << 0x003C << QList<int>{0xF800, 2510};
        QTest::newRow("CH2 open ohms") << kSteadySim + QStringList{"--open", "CH2"} << QStringList() << 0x0050
                                       << QList<int>{kOhmsAt2510, 65535};
    }

    void readsTheMap()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, pollArgs);
        QFETCH(int, first);
        QFETCH(QList<int>, expected);
        SimProcess sim;
        QVERIFY2(sim.start(simArgs), qPrintable(sim.errorString()));
        // The number of registers to read follows from the expected list, so a row cannot ask for
        // more than it compares.
        const Poll poll = mbpoll(sim.linkPath(), pollArgs + readArgs(first, int(expected.size())));
        QVERIFY(poll.finished);
        QVERIFY2(poll.exitCode == 0, qPrintable(poll.errors));
        QCOMPARE(poll.values, expected);
    }

    // One value makes mbpoll use function 06, several function 16.
    void writesAndReadsBack_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("readFirst");
        QTest::addColumn<QList<int>>("readBack");
        // 65486 is -50 as a signed 16-bit number (65536 - 50), in hundredths of a degree. Channel
        // 1 moves from 2510 to 2460 and channel 2 stays.
        QTest::newRow("06 offset -0.50") << 0x01F4 << QList<int>{65486} << 0x003C << QList<int>{2460, 2510};
        // Offsets of -0.50 and +1.50 give 24.60 and 26.60, so the tenths read 246 and 266.
        QTest::newRow("16 offsets") << 0x01F4 << QList<int>{65486, 150} << 0x0028 << QList<int>{246, 266};
        QTest::newRow("06 B value") << 0x0259 << QList<int>{4100} << 0x0258 << QList<int>{3950, 4100};
        // 40000 does not fit a signed 16-bit number, so this row shows that B is kept unsigned.
        QTest::newRow("16 B values") << 0x0258 << QList<int>{3380, 40000} << 0x0258 << QList<int>{3380, 40000};
        // With B at 0 the exponent becomes 0 and the factor 1, which leaves 10000 ohms at whatever
        // temperature.
        QTest::newRow("B moves ohms") << 0x0258 << QList<int>{0, 0} << 0x0050 << QList<int>{10000, 10000};
    }

    void writesAndReadsBack()
    {
        QFETCH(int, first);
        QFETCH(QList<int>, values);
        QFETCH(int, readFirst);
        QFETCH(QList<int>, readBack);
        SimProcess sim;
        QVERIFY2(sim.start(kSteadySim), qPrintable(sim.errorString()));
        const Poll write = mbpoll(sim.linkPath(), writeArgs(first, values));
        QVERIFY(write.finished);
        QVERIFY2(write.exitCode == 0, qPrintable(write.errors));
        const Poll read = mbpoll(sim.linkPath(), readArgs(readFirst, int(readBack.size())));
        QVERIFY2(read.exitCode == 0, qPrintable(read.errors));
        QCOMPARE(read.values, readBack);
    }

    void newStationAddress()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        const Poll write = mbpoll(sim.linkPath(), writeArgs(0x0001, {9}));
        // Exit code 0 means that the write was confirmed, and mbpoll still addressed station 1 at
        // that point.
        QVERIFY2(write.exitCode == 0, qPrintable(write.errors));
        const Poll atNine = mbpoll(sim.linkPath(), QStringList{"-a", "9"} + readArgs(0x0001, 1));
        QVERIFY2(atNine.exitCode == 0, qPrintable(atNine.errors));
        QCOMPARE(atNine.values, QList<int>{9});
        const Poll atOne = mbpoll(sim.linkPath(), readArgs(0x0001, 1));
        QVERIFY(atOne.exitCode != 0);
        // The old address must be silent. An exception reply would also give a nonzero exit code,
        // so the message is checked too.
        QVERIFY2(atOne.errors.contains("timed out"), qPrintable(atOne.errors));
    }

    // A 32-bit write covers stop bits and parity in one function 16 request.
    void newParityByWriteMultiple()
    {
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        // With 4:int the value 1 fills two registers, and -B puts the high word first: 0x0008 gets
        // 0 and 0x0009 gets 1, which is odd parity. With the low word first, the 1 would land in
        // the stop bits.
        const Poll write = mbpoll(sim.linkPath(), QStringList{"-t", "4:int", "-B"} + writeArgs(0x0008, {1}));
        QVERIFY2(write.exitCode == 0, qPrintable(write.errors));
        const Poll atNone = mbpoll(sim.linkPath(), readArgs(0x0008, 2));
        QVERIFY(atNone.exitCode != 0);
        // The second -P overrides the "none" that mbpoll() puts in front.
        const Poll atOdd = mbpoll(sim.linkPath(), QStringList{"-P", "odd"} + readArgs(0x0008, 2));
        QVERIFY2(atOdd.exitCode == 0, qPrintable(atOdd.errors));
        QCOMPARE(atOdd.values, (QList<int>{0, 1}));
    }

    void exceptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("read unnamed register") << readArgs(0x0006, 1) << "Illegal data address";
        // The first two registers exist and the third does not; the request fails as a whole and
        // returns no partial data.
        QTest::newRow("read past the map") << readArgs(0x0050, 3) << "Illegal data address";
        QTest::newRow("write a live value") << writeArgs(0x0028, {1}) << "Illegal data address";
        // Two values make this a function 16 request, so the refusal is checked on that path as
        // well.
        QTest::newRow("write the hardware id") << writeArgs(0x0021, {1, 2}) << "Illegal data address";
        QTest::newRow("baud code 12") << writeArgs(0x0003, {12}) << "Illegal data value";
        QTest::newRow("parity code 3") << writeArgs(0x0009, {3}) << "Illegal data value";
        // A wrong rate is no Modbus error: the module says nothing and mbpoll gives up waiting.
        QTest::newRow("wrong rate") << QStringList{"-b", "19200"} + readArgs(0x0001, 1) << "timed out";
    }

    void exceptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        SimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        const Poll poll = mbpoll(sim.linkPath(), args);
        QVERIFY(poll.finished);
        QVERIFY(poll.exitCode != 0);
        QVERIFY2(poll.errors.contains(message), qPrintable(poll.errors));
    }

    // Through the sim's Modbus TCP gateway, with mbpoll's own 1-based numbers.
    void overModbusTcp_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("pollArgs");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QString>("error");
        // Register 41 counted from 1 is 40, or 0x0028, the tenths. In the same way 61 is 0x003C, 2
        // is 0x0001 and 7 is 0x0006.
        QTest::newRow("tenths") << QStringList() << QStringList{"-a", "1", "-r", "41", "-c", "2"}
                                << QList<int>{251, 251} << QString();
        QTest::newRow("station 7 of 3,7") << QStringList{"--stations", "3,7"}
                                          << QStringList{"-a", "7", "-r", "2", "-c", "1"} << QList<int>{7} << QString();
        QTest::newRow("paced leg") << QStringList{"--paced"} << QStringList{"-a", "1", "-r", "61", "-c", "2"}
                                   << QList<int>{2510, 2510} << QString();
        // Here the gateway answers in place of the absent module, so mbpoll reports an exception
        // and not a timeout of its own.
        QTest::newRow("no module at 5") << QStringList() << QStringList{"-a", "5", "-r", "41", "-c", "2"}
                                        << QList<int>{} << "Target device failed to respond";
        QTest::newRow("unnamed register")
            << QStringList() << QStringList{"-a", "1", "-r", "7", "-c", "1"} << QList<int>{} << "Illegal data address";
    }

    void overModbusTcp()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, pollArgs);
        QFETCH(QList<int>, expected);
        QFETCH(QString, error);
        SimProcess sim;
        // Port 0 lets the system pick a free one, which is then read from the printed address. The
        // gateway waits 100 ms for a module, well under the 1 second mbpoll allows, so its
        // exception arrives in time.
        QVERIFY2(sim.start(QStringList{"--modbus-tcp", "0", "--gateway-wait", "100"} + kSteadySim + simArgs),
                 qPrintable(sim.errorString()));
        const Poll poll = mbpollTcp(sim.linkPath(), pollArgs);
        QVERIFY(poll.finished);
        if (error.isEmpty()) {
            QVERIFY2(poll.exitCode == 0, qPrintable(poll.errors));
            QCOMPARE(poll.values, expected);
        } else {
            QVERIFY(poll.exitCode != 0);
            QVERIFY2(poll.errors.contains(error), qPrintable(poll.errors));
        }
    }

    // mbpoll writes an offset over Modbus TCP; the module's value moves with it.
    void writesOverModbusTcp()
    {
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--modbus-tcp", "0"} + kSteadySim), qPrintable(sim.errorString()));
        // Register 501 counted from 1 is 0x01F4, the offset of channel 1, and 65486 is -50
        // hundredths. The read at 61 then shows 2510 - 50 = 2460 for that channel.
        const Poll write = mbpollTcp(sim.linkPath(), {"-a", "1", "-r", "501"}, {"65486"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.errors));
        const Poll read = mbpollTcp(sim.linkPath(), {"-a", "1", "-r", "61", "-c", "2"});
        QVERIFY2(read.exitCode == 0, qPrintable(read.errors));
        QCOMPARE(read.values, (QList<int>{2460, 2510}));
    }
};

QTEST_GUILESS_MAIN(SimMbpollTest)
#include "tst_simmbpoll.moc"
