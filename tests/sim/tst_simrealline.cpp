// The virtual module on a line with real timing, end to end over its
// pseudo-terminal: a USB adapter's packets, the echo of a two-wire adapter,
// several modules on one line, and the other options on such a line.

#include "FrameBuilder.h"
#include "SimProcess.h"
#include "TestSerialLine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using LineParity = TestSerialLine::Parity;
// Lets a QTest data column carry this enum, so the echo rows can store a parity and QFETCH can
// take it out again.
Q_DECLARE_METATYPE(LineParity)

namespace {

// The slowest prompt reply here needs about 35 ms at 9600 baud: 8.3 for the request, 3.6 of
// silence, 7.3 for seven reply bytes and 16 in the adapter. A test that expects silence waits out
// this whole time.
constexpr int kSilenceMs = 300; // any reply would be in long before
// Only the bytes before the CRC are spelled out; frameOf adds the two CRC bytes, so this read of
// register 0x0001 goes out as 8 bytes.
const QByteArray kReadStation = frameOf("01 03 00 01 00 01");
// The reply to that read: 02 counts the data bytes and 00 01 is the station number, which makes 7
// bytes with the CRC.
const QByteArray kStationIs1 = frameOf("01 03 02 00 01");

// Expects the whole frame with its CRC at the end, so the length passed on counts those two bytes
// too.
bool goodCrc(const QByteArray& frame) { return CheckCRC(frame, int16_t(frame.size())); }

} // namespace

// Each test on a line starts its own module process and opens the line afterwards, since the path
// comes from the running process. The line is declared after the process and so is destroyed
// before it.
class SimRealLineTest : public QObject
{
    Q_OBJECT

private slots:
    // At 9600 8N1 the 8-byte request takes 8.3 ms, the silence after it 3.6 ms and
    // the reply's first byte 1 ms; the adapter holds it 16 ms more. The 9-byte reply
    // is on the wire within the 16 ms, so it comes in one packet.
    void replyComesInAPacketAfterTheLatency()
    {
        SimProcess sim;
        QVERIFY2(sim.start(SimProcess::usbAdapter(16)), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        // Two registers make the 9-byte reply: 3 bytes of header, 4 of data and 2 of CRC.
        const QByteArray request = readRequest(1, 0x003C, 2);
        QElapsedTimer sinceRequest;
        // Started before the write, so that the time the request itself spends on the wire counts
        // towards the limit below.
        sinceRequest.start();
        QVERIFY(line.write(request));
        const QList<QByteArray> pieces = line.readPieces(9, 2000);
        const qint64 elapsed = sinceRequest.elapsed();
        // Nine bytes at 9600 baud take 9.4 ms, so bytes passed on one by one would arrive as
        // several pieces.
        QCOMPARE(pieces.size(), 1);
        QCOMPARE(pieces.front().size(), 9);
        QVERIFY(goodCrc(pieces.front()));
        // The sum is 28 ms, with the fractions of 8.3 and 3.6 dropped because elapsed() gives
        // whole milliseconds. There is no tight upper limit, so a busy machine may be slower.
        QVERIFY2(elapsed >= 8 + 3 + 1 + 16, qPrintable(QString::number(elapsed)));
    }

    void echoComesBeforeTheReply_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<uint>("baud");
        QTest::addColumn<LineParity>("parity");
        QTest::addColumn<int>("station");
        // Empty where the module must stay quiet and only the echo may come back.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("paced, byte by byte") << QStringList{"--echo"} << 9600u << LineParity::None << 1 << kStationIs1;
        QTest::newRow("behind a USB adapter")
            << (SimProcess::usbAdapter(16, SimProcess::Echo::On)) << 9600u << LineParity::None << 1 << kStationIs1;
        // Both ends are set alike here: the module by its arguments, the test's side by the baud
        // and parity columns.
        QTest::newRow("19200 odd") << QStringList{"--echo", "--baud", "19200", "--parity", "odd"} << 19200u
                                   << LineParity::Odd << 1 << kStationIs1;
        QTest::newRow("nobody answers: the echo alone")
            << (SimProcess::usbAdapter(16, SimProcess::Echo::On)) << 9600u << LineParity::None << 5 << QByteArray();
        // The module keeps its 9600 baud while the line is opened at 19200. The echo does not
        // depend on the settings matching, but the reply does.
        QTest::newRow("settings not the module's: the echo alone")
            << QStringList{"--echo"} << 19200u << LineParity::None << 1 << QByteArray();
    }

    void echoComesBeforeTheReply()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(uint, baud);
        QFETCH(LineParity, parity);
        QFETCH(int, station);
        QFETCH(QByteArray, reply);
        SimProcess sim;
        QVERIFY2(sim.start(simArgs), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), baud, parity));
        const QByteArray request = readRequest(uint8_t(station), 0x0001, 1);
        // The request is 8 bytes, so a row with an answer expects 8 + 7 = 15 bytes and a row
        // without one just 8.
        QVERIFY(line.write(request));
        // The echo and the reply's first bytes may share a packet.
        QCOMPARE(line.read(request.size() + reply.size(), 2000), request + reply);
        // The read above asks for no more than the expected bytes, so a reply that should not be
        // there would show up only here.
        QCOMPARE(line.read(1, kSilenceMs), QByteArray());
    }

    // Each module's station register holds its own number, so the value in a reply tells which
    // module sent it. An empty reply column has two meanings, and the answers column tells them
    // apart.
    void severalModulesOnOneLine_data()
    {
        QTest::addColumn<int>("station");
        QTest::addColumn<QByteArray>("reply"); // empty with answers: damaged
        QTest::addColumn<bool>("answers");
        QTest::newRow("3") << 3 << frameOf("03 03 02 00 03") << true;
        QTest::newRow("7") << 7 << frameOf("07 03 02 00 07") << true;
        QTest::newRow("12") << 12 << frameOf("0C 03 02 00 0C") << true;
        QTest::newRow("1: nobody") << 1 << QByteArray() << false;
        // All three modules answer station 0 at the same moment with 7 bytes each. The replies
        // overlap on the wire, so 7 bytes arrive rather than 21.
        QTest::newRow("0: all at once, damaged") << 0 << QByteArray() << true;
    }

    void severalModulesOnOneLine()
    {
        QFETCH(int, station);
        QFETCH(QByteArray, reply);
        QFETCH(bool, answers);
        SimProcess sim;
        QVERIFY2(sim.start(SimProcess::usbAdapter(16) + QStringList{"--stations", "3,7,12"}),
                 qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        // Seven bytes is the full length of a one-register reply; the row for an absent station
        // waits only the short silence time.
        const QByteArray got = line.transact(readRequest(uint8_t(station), 0x0001, 1), 7, answers ? 2000 : kSilenceMs);
        if (!answers) {
            QCOMPARE(got, QByteArray());
        } else if (reply.isEmpty()) {
            QCOMPARE(got.size(), 7);
            // What the mixed bytes look like is not fixed, so only their number and the failing
            // CRC are checked.
            QVERIFY(!goodCrc(got));
        } else {
            QCOMPARE(got, reply);
        }
    }

    // The options of a single module on a line behind a USB adapter.
    void optionsOnARealLine_data()
    {
        QTest::addColumn<QStringList>("extraArgs");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply"); // empty: silence
        QTest::addColumn<bool>("noise");       // a reply of that length failing the CRC
        QTest::addColumn<int>("atLeastMs");
        const QStringList none;
        QTest::newRow("plain") << none << kReadStation << kStationIs1 << false << 0;
        QTest::newRow("station 9") << QStringList{"--station", "9"} << readRequest(9, 0x0001, 1)
                                   << frameOf("09 03 02 00 09") << false << 0;
        QTest::newRow("ID") << QStringList{"--id", "0x1234"} << readRequest(1, 0x0021, 1) << frameOf("01 03 02 12 34")
                            << false << 0;
        // 21.5 °C is 2150 hundredths, which is 0x0866.
        QTest::newRow("fixed temperature") << QStringList{"--fixed-temp", "21.5"} << readRequest(1, 0x003C, 1)
                                           << frameOf("01 03 02 08 66") << false << 0;
        // Register 0x0051 is the resistance of CH2, and an open sensor reads as the highest value,
        // 0xFFFF.
        QTest::newRow("open CH2") << QStringList{"--open", "CH2"} << readRequest(1, 0x0051, 1)
                                  << frameOf("01 03 02 FF FF") << false << 0;
        // With noise set, the reply column lends only its length of 7 bytes; its content is not
        // compared.
        QTest::newRow("garbage") << QStringList{"--garbage"} << kReadStation << kStationIs1 << true << 0;
        QTest::newRow("silent") << QStringList{"--silent"} << kReadStation << QByteArray() << false << 0;
        QTest::newRow("reply delay") << QStringList{"--reply-delay", "200"} << kReadStation << kStationIs1 << false
                                     << 200;
    }

    void optionsOnARealLine()
    {
        QFETCH(QStringList, extraArgs);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QFETCH(bool, noise);
        QFETCH(int, atLeastMs);
        SimProcess sim;
        QVERIFY2(sim.start(SimProcess::usbAdapter(16) + extraArgs), qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        QElapsedTimer sinceRequest;
        sinceRequest.start();
        // An empty reply still asks for one byte, because a count of 0 could be met at once and
        // would prove no silence.
        const QByteArray got = line.transact(request, qMax(reply.size(), 1), reply.isEmpty() ? kSilenceMs : 2000);
        if (noise) {
            QCOMPARE(got.size(), reply.size());
            QVERIFY(!goodCrc(got));
        } else {
            QCOMPARE(got, reply);
        }
        // Only the delay row has a limit above 0; in the others this holds trivially.
        QVERIFY(sinceRequest.elapsed() >= atLeastMs);
        QCOMPARE(line.read(1, 50), QByteArray()); // nothing after the reply
    }

    void unplugsAndLogsOnARealLine()
    {
        QTemporaryDir folder;
        const QString log = folder.filePath("frames.log");
        SimProcess sim;
        QVERIFY2(sim.start(SimProcess::usbAdapter(16) + QStringList{"--unplug-after", "1", "--log", log}),
                 qPrintable(sim.errorString()));
        TestSerialLine line;
        QVERIFY(line.open(sim.linkPath(), 9600));
        QCOMPARE(line.transact(kReadStation, kStationIs1.size()), kStationIs1);
        // One answered request is all the module may serve, so it has to end by itself, with exit
        // code 0. The log is opened only after that, when nothing writes to it any more.
        QVERIFY(sim.waitForExit(3000));
        QCOMPARE(sim.exitCode(), 0);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is compared, so the log must hold the request as spaced upper-case hex
        // and nothing else, not even the reply.
        QCOMPARE(file.readAll().trimmed(), kReadStation.toHex(' ').toUpper());
    }

    void helpNamesTheLineOptions()
    {
        QProcess process;
        process.start(SimProcess::executable(), {"--help"});
        QVERIFY(process.waitForFinished(3000));
        const QByteArray help = process.readAllStandardOutput();
        // The option is also the failure message, so a failed run names the one that is absent
        // from the help.
        for (const char* option : {"--paced", "--usb-latency MS", "--echo", "--stations LIST"})
            QVERIFY2(help.contains(option), option);
    }

    void stationAndStationsExcludeEachOther()
    {
        QProcess process;
        process.start(SimProcess::executable(), {"--station", "3", "--stations", "4,5"});
        QVERIFY(process.waitForFinished(3000));
        // The conflict has to end the process with code 2 within the 3 seconds, and the reason
        // goes to standard error, not to standard output.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("--station and --stations exclude each other"));
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include below it is required
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(SimRealLineTest)
#include "tst_simrealline.moc"
