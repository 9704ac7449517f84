// What calibrate says, and its exit code, when the core's calibration runs stop:
// the runs go over the command line's RTU master (a scripted module on a clock
// of its own) and each fault is put in at one request.

#include "CalibrationSentences.h"
#include "ExitCode.h"
#include "MasterRequestLine.h"
#include "Module1.h"
#include "RegisterMap.h"
#include "RtuFrame.h"
#include "ScriptedRtuWire.h"

#include <QMap>
#include <QTest>

namespace {

// A module answering reads of its registers and single writes, 10 ms after the
// request; at one request it does what the fault says instead.
struct FaultyModule
{
    QMap<uint16_t, uint16_t> registers;
    // Requests count from 0, so -1 matches none of them. Rows with -1 put their fault in the
    // registers instead, as "open" does.
    int faultAt = -1;
    QString fault; // silent, exception, hang, echo-other, keeps-old

    std::vector<ScriptedRtuWire::Chunk> Answer(int n, const QByteArray& request)
    {
        // Registers travel high byte first: 0E D8 gives 3800. The uint8_t casts keep a byte such
        // as D8 from being sign-extended and filling the upper bits.
        const auto word = [&](int at) { return uint16_t(uint8_t(request[at]) << 8 | uint8_t(request[at + 1])); };
        const auto station = uint8_t(request[0]);
        const auto function = uint8_t(request[1]);
        if (n == faultAt) {
            // No chunk means no reply, so the master waits out its 100 ms time-out.
            if (fault == QLatin1String("silent"))
                return {};
            if (fault == QLatin1String("hang"))
                return {{1000, {}, true}};
            if (fault == QLatin1String("exception"))
                return {{10000, ExceptionReply(station, function, 2)}};
            if (fault == QLatin1String("echo-other")) {
                // The value's lowest bit is flipped and the CRC made anew, so the reply is a valid
                // frame with another value, not a damaged one. The registers stay as they were.
                QByteArray echo = request.left(6);
                echo[5] = char(uint8_t(echo[5]) ^ 0x01);
                return {{10000, WithCRC(echo)}};
            }
        }
        if (function == ModbusFunction::WriteSingle) {
            // With keeps-old the reply below is still a perfect echo, so only the read-back can
            // show that the value was not taken.
            if (!(n == faultAt && fault == QLatin1String("keeps-old")))
                registers[word(2)] = word(4);
            return {{10000, request}};
        }
        QByteArray body;
        body.append(char(station)).append(char(function)).append(char(2 * word(4)));
        // An address missing from the map reads as 0, so a test needs to set only the registers
        // whose values matter to it.
        for (uint16_t a = word(2); a < word(2) + word(4); ++a)
            body.append(char(registers.value(a) >> 8)).append(char(registers.value(a) & 0xFF));
        return {{10000, WithCRC(body)}};
    }
};

// The master on the module's line, and the line the runs take.
struct Bench
{
    // The wire's callback reaches the module through this, so the module is declared first and
    // destroyed last, and a Bench has to stay where it was built.
    FaultyModule module;
    RtuMaster master;
    std::unique_ptr<MasterRequestLine> line;

    Bench()
    {
        auto wire = std::make_unique<ScriptedRtuWire>(
            [this](int n, const QByteArray& request) { return module.Answer(n, request); });
        RtuLine settings;
        settings.timeoutMs = 100;
        // With a retry, a silent request would go out again under the next number and be answered:
        // the fault would vanish and the later request numbers would shift.
        settings.retries = 0;
        master.Attach(std::move(wire), settings);
        line = std::make_unique<MasterRequestLine>(master);
    }
    ToolSources Sources()
    {
        // The run gets a plain pointer to the line, which the Bench keeps owning; a run must
        // therefore be destroyed before its Bench.
        return {line.get(), Seams::Real(nullptr), [] { return QStringLiteral("1"); }, [] { return false; }};
    }
    CalibrationContext Context() const
    {
        // The last reply and the hang-up state are taken at the moment of the call, so call this
        // after the run has ended.
        return {1, QStringLiteral("here"), line->LastReply(), line->DeviceGone(), {}};
    }
};

// Both data functions fill these columns by position, so each row has to give its values in this
// order.
void AddFaultColumns()
{
    QTest::addColumn<int>("faultAt"); // the request, counted from 0
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("words");
}

} // namespace

class TestCalibrateWords : public QObject
{
    Q_OBJECT

private slots:
    // ID, offset, one reading, the write, the read-back, the reading after.
    void onePoint_data()
    {
        // Request numbers here: 0 ID, 1 offset, 2 reading, 3 write, 4 read-back.
        AddFaultColumns();
        // clang-format off
        QTest::newRow("silent at the ID") << 0 << "silent" << int(kExitNoReply) << "Reading the ID at here failed: no reply";
        QTest::newRow("exception to the offset read") << 1 << "exception" << int(kExitNoReply)
            << "Reading the offset at here failed: Modbus exception 2 (illegal data address).";
        QTest::newRow("hang-up while reading") << 2 << "hang" << int(kExitNoReply) << "Reading channel 1 at here failed: the device went away";
        QTest::newRow("failed sensor") << -1 << "open" << int(kExitRefused) << "Channel 1: no offset written: the channel shows a failed sensor.";
        // 25.3 read against 25.00 gives an offset of -0.30, sent as -30 (0xFFE2). Flipping the
        // lowest bit gives 0xFFE3, which is -29 or -0.29.
        QTest::newRow("write answered with another value") << 3 << "echo-other" << int(kExitMismatch)
            << "The module at here took another value than written: offset1: wrote -0.30, module holds -0.29.";
        QTest::newRow("write unanswered") << 3 << "silent" << int(kExitNoReply)
            << "Writing offset1 at here failed: no reply. Nothing was written before it.";
        QTest::newRow("module keeps the old offset") << 3 << "keeps-old" << int(kExitMismatch)
            << "The module at here holds other values than written: offset1: wrote -0.30, module holds 0.00.";
        // The write's own reply confirmed it, so offset1 is named as written although the
        // read-back failed.
        QTest::newRow("read-back unanswered") << 4 << "silent" << int(kExitNoReply)
            << "Reading back at here failed: no reply. Written: offset1.";
        // clang-format on
    }
    void onePoint()
    {
        QFETCH(int, faultAt);
        QFETCH(QString, fault);
        Bench b;
        b.module.registers = {{Reg::HardwareId, 0x3A7F}, {Reg::Offset1, 0}, {Reg::TemperatureTenths1, 253}};
        if (fault == QLatin1String("open"))
            b.module.registers[Reg::TemperatureTenths1] = 0xF800;
        b.module.faultAt = faultAt;
        b.module.fault = fault;
        CalibrationRun run(b.Sources());
        // This makes the ID request number 0; without it the request numbers in the rows would
        // point at the wrong requests.
        run.SetReadsIdFirst(true);
        CalibrationRun::Failure failure = CalibrationRun::Failure::None;
        connect(&run, &CalibrationRun::Failed, &run,
                [&](CalibrationRun::Failure f, const CalibrationResult&) { failure = f; });
        JobLoop loop;
        // Both outcomes end the loop, connected before the start so that an early end is not
        // missed. A run that wrongly succeeds leaves failure at None and is caught below.
        loop.EndOn(&run, &CalibrationRun::Done);
        loop.EndOn(&run, &CalibrationRun::Failed);
        run.Start(1, QStringLiteral("25.00"), 1);
        loop.Run();
        QVERIFY(failure != CalibrationRun::Failure::None);

        const CalibrationEnd end = OffsetRunEnd(run, failure, b.Context());
        QTEST(end.exitCode, "exitCode");
        QFETCH(QString, words);
        // The rows give only how the sentence begins; what may follow is shown when the check
        // fails.
        QVERIFY2(end.sentence.startsWith(words), qPrintable(end.sentence));
    }

    // A first point kept at 0 degrees (33621 ohm); at 60 degrees: the ID, one
    // resistance, B read, written, read back, then the offset stage as above.
    void secondBath_data()
    {
        // Request numbers here: 0 ID, 1 resistance, 2 B read, 3 B write, 4 B read-back, 5 offset
        // read, 6 reading, 7 offset write, 8 offset read-back.
        AddFaultColumns();
        // clang-format off
        QTest::newRow("open sensor") << -1 << "open" << int(kExitRefused)
            << "Channel 1: nothing written: the sensor failed (open, or beyond 65534 ohm) at a point.";
        QTest::newRow("B read refused") << 2 << "exception" << int(kExitNoReply)
            << "Reading the B value at here failed: Modbus exception 2";
        QTest::newRow("B write unanswered") << 3 << "silent" << int(kExitNoReply)
            << "Writing b1 at here failed: no reply. Nothing was written before it.";
        // The 3950 follows from the two points: ln(33621 / 2486) / (1/273.15 - 1/333.15) is about
        // 3950.
        QTest::newRow("module keeps the old B") << 3 << "keeps-old" << int(kExitMismatch)
            << "The module at here holds other values than written: b1: wrote 3950, module holds 3800.";
        QTest::newRow("offset write after B") << 7 << "silent" << int(kExitNoReply)
            << "Writing offset1 at here failed: no reply. Written before it: b1.";
        QTest::newRow("offset read-back after B") << 8 << "hang" << int(kExitNoReply)
            << "Reading back at here failed: the device went away";
        // clang-format on
    }
    void secondBath()
    {
        QFETCH(int, faultAt);
        QFETCH(QString, fault);
        Bench b;
        // 0xFFFF stands for the failed sensor. The temperature of 60.2 stays fixed whatever B is
        // written, so the offset stage has -0.20 to write.
        b.module.registers = {{Reg::HardwareId, 0x3A7F},
                              {Reg::Resistance1, fault == QLatin1String("open") ? 0xFFFF : 2486},
                              {Reg::BValue1, 3800},
                              {Reg::Offset1, 0},
                              {Reg::TemperatureTenths1, 602}};
        b.module.faultAt = faultAt;
        b.module.fault = fault;
        TwoPointRun run(b.Sources());
        TwoPointRun::Failure failure = TwoPointRun::Failure::None;
        connect(&run, &TwoPointRun::Failed, &run, [&](TwoPointRun::Failure f, const TwoPointResult&) { failure = f; });
        JobLoop loop;
        loop.EndOn(&run, &TwoPointRun::Done);
        loop.EndOn(&run, &TwoPointRun::Failed);
        // The first bath is handed over without a request, so the second bath's ID read is request
        // 0. Its ID equals the module's.
        run.RestoreFirstPoint({1, 0x3A7F, 0.0, 0, {33621}});
        run.TakeSecondPoint(QStringLiteral("60"), 1);
        loop.Run();
        QVERIFY(failure != TwoPointRun::Failure::None);

        const CalibrationEnd end = TwoPointRunEnd(run, failure, false, b.Context());
        QTEST(end.exitCode, "exitCode");
        QFETCH(QString, words);
        QVERIFY2(end.sentence.startsWith(words), qPrintable(end.sentence));
        if (fault == QLatin1String("hang")) // both writes named, the one not confirmed too
            QVERIFY2(end.sentence.contains("Written: b1, offset1."), qPrintable(end.sentence));
    }

    // An open sensor in the first bath: nothing is kept of it.
    void firstBathWithAnOpenSensor()
    {
        Bench b;
        b.module.registers = {{Reg::HardwareId, 0x3A7F}, {Reg::Resistance1, 0xFFFF}};
        TwoPointRun run(b.Sources());
        TwoPointRun::Failure failure = TwoPointRun::Failure::None;
        connect(&run, &TwoPointRun::Failed, &run, [&](TwoPointRun::Failure f, const TwoPointResult&) { failure = f; });
        JobLoop loop;
        // A first bath that succeeds ends with FirstPointTaken, so the loop waits for that here
        // and not for Done.
        loop.EndOn(&run, &TwoPointRun::FirstPointTaken);
        loop.EndOn(&run, &TwoPointRun::Failed);
        run.TakeFirstPoint(1, QStringLiteral("0"), 3);
        loop.Run();
        // The true marks a run that ended in its first bath; secondBath passes false.
        const CalibrationEnd end = TwoPointRunEnd(run, failure, true, b.Context());
        QCOMPARE(end.exitCode, int(kExitRefused));
        QCOMPARE(end.sentence, QStringLiteral("Channel 1, first bath: the sensor failed (open, or beyond 65534 ohm) at "
                                              "a point; nothing stored."));
        // With no first point held, a second bath cannot build on the failed sensor.
        QVERIFY(!run.First());
    }
};

QTEST_GUILESS_MAIN(TestCalibrateWords)
#include "tst_calibrate_words.moc"
