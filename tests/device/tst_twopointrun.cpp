// The two-point calibration run and the check after it, on a fake clock and a
// played request line: the requests in order, the refusals that write nothing,
// and the one-point stage at the second bath.

#include "FakeRequestLine.h"
#include "ManualClock.h"
#include "ModuleCheckRun.h"
#include "PlayedReplies.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "ReplyDecoder.h"
#include "TwoPointRun.h"

#include <QTest>

// These types appear as table columns, which store their values through Qt's meta-type system.
Q_DECLARE_METATYPE(TwoPointError)
Q_DECLARE_METATYPE(TwoPointRun::Failure)
Q_DECLARE_METATYPE(ChannelVerdict)

namespace {

// One calibration run with its fake surroundings. The order of the members matters: the line takes
// a timer from the clock, and the run holds pointers to the line and the prompt, so it is built
// last and destroyed first.
struct Bench
{
    ManualClock clock;
    RecordingPrompt prompt;
    FakeRequestLine line{clock.NewTimer()};
    // The run asks for this through a lambda that captures the Bench, so a test may set it after
    // construction. For the same reason a Bench must stay where it was built: a copy's run would
    // still look at the original.
    bool hundredths = false;
    TwoPointRun run{
        {&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [this] { return hundredths; }}};
};

} // namespace

class tst_twopointrun : public QObject
{
    Q_OBJECT

private slots:
    // Both rows have 15 requests with one reply for each. Either bath reads the ID and then the
    // resistance twice; the second bath goes on to read, write and read back B, then reads the old
    // offset and two temperatures, writes the offset, reads it back and takes a last temperature.
    // The offset is written in hundredths at both resolutions: FF EC is -20, or -0.20. The
    // temperature registers do differ: 02 5A is 602 tenths and 17 84 is 6020 hundredths, both
    // 60.20 degrees.
    void bothBathsThenTheOffset_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("hundredths");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("offsetAfter");
        QTest::addColumn<QString>("readingAfter");

        // ID 14975; 33621 ohm in ice, 2486 at 60 degrees (a 10 kOhm NTC with B 3950):
        // B 3950 written over 3800, then the offset: 0 + 60.00 - 60.20 = -0.20.
        // clang-format off
        QTest::newRow("CH1 in 0.1 degree") << 1 << false
            << QStringList{"01 03 00 21 00 01", "01 03 00 50 00 01", "01 03 00 50 00 01",
                           "01 03 00 21 00 01", "01 03 00 50 00 01", "01 03 00 50 00 01",
                           "01 03 02 58 00 01", "01 06 02 58 0F 6E", "01 03 02 58 00 01",
                           "01 03 01 F4 00 01", "01 03 00 28 00 01", "01 03 00 28 00 01",
                           "01 06 01 F4 FF EC", "01 03 01 F4 00 01", "01 03 00 28 00 01"}
            << QStringList{"0103023A7F", "0103028355", "0103028355",
                           "0103023A7F", "01030209B6", "01030209B6",
                           "0103020ED8", "010602580F6E", "0103020F6E",
                           "0103020000", "010302025A", "010302025A",
                           "010601F4FFEC", "010302FFEC", "0103020258"}
            << "-0.2" << "60";
        // The same on CH2 in 0.01 degree: 60.20 read as 6020 (17 84).
        QTest::newRow("CH2 in 0.01 degree") << 2 << true
            << QStringList{"01 03 00 21 00 01", "01 03 00 51 00 01", "01 03 00 51 00 01",
                           "01 03 00 21 00 01", "01 03 00 51 00 01", "01 03 00 51 00 01",
                           "01 03 02 59 00 01", "01 06 02 59 0F 6E", "01 03 02 59 00 01",
                           "01 03 01 F5 00 01", "01 03 00 3D 00 01", "01 03 00 3D 00 01",
                           "01 06 01 F5 FF EC", "01 03 01 F5 00 01", "01 03 00 3D 00 01"}
            << QStringList{"0103023A7F", "0103028355", "0103028355",
                           "0103023A7F", "01030209B6", "01030209B6",
                           "0103020ED8", "010602590F6E", "0103020F6E",
                           "0103020000", "0103021784", "0103021784",
                           "010601F5FFEC", "010302FFEC", "0103021770"}
            << "-0.2" << "60";
        // clang-format on
    }
    void bothBathsThenTheOffset()
    {
        QFETCH(int, channel);
        QFETCH(bool, hundredths);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, replies);

        // A fresh Bench for each row, so no first point or recorded request is carried over from
        // the row before.
        Bench b;
        b.hundredths = hundredths;
        QList<double> firstOhms;
        QList<int> ids, bBefore;
        QStringList done;
        // The handlers append to lists, so the comparisons at the end also show how often a signal
        // came and not just its last value.
        connect(&b.run, &TwoPointRun::FirstPointTaken, [&](double ohms) { firstOhms << ohms; });
        connect(&b.run, &TwoPointRun::IdRead, [&](int id) { ids << id; });
        connect(&b.run, &TwoPointRun::BValueRead, [&](int v) { bBefore << v; });
        connect(&b.run, &TwoPointRun::Done, [&](int bValue, const QString& offset, const Reading& after) {
            done << QString::number(bValue) << offset << ReadingDigits(after);
        });
        // The last argument is the number of readings to average, which is why two resistance
        // requests follow the ID request.
        b.run.TakeFirstPoint(channel, QStringLiteral("0"), 2);
        // Replies are played one at a time so that the request can be checked before its answer
        // exists. Playing them all at once would not show that the run waits.
        for (qsizetype i = 0; i < replies.size(); ++i) {
            // Three replies, the ID and two resistances, complete the first bath. The run must
            // then be idle and must not send a fourth request by itself.
            if (i == 3) {
                // The operator moves the sensor to the warm bath and takes the second point.
                QVERIFY(!b.run.Running());
                // The signal carries the mean of the two readings, here 33621 and 33621.
                QCOMPARE(firstOhms, QList<double>{33621.0});
                QCOMPARE(b.run.First()->channel, channel);
                // Sends its ID request at once, so the count checked just below is already 4 when
                // i is 3.
                b.run.TakeSecondPoint(QStringLiteral("60.00"), 2);
            }
            // Exactly one new request per reply: a larger count would mean a request sent early, a
            // smaller one a run that has stalled. It also keeps the index in the next line within
            // the list.
            QCOMPARE(b.line.sent.size(), i + 1);
            QCOMPARE(b.line.sent[i].request, HexBody(requests[i]));
            PlayReplies(b.line, b.clock, {replies[i]});
        }
        QFETCH(QString, offsetAfter);
        QFETCH(QString, readingAfter);
        // Three entries mean that Done came once; a second signal would have added three more.
        QCOMPARE(done, (QStringList{"3950", offsetAfter, readingAfter}));
        // The ID is read again in the second bath, because the module could have been exchanged
        // while the sensor was moved.
        QCOMPARE(ids, (QList<int>{14975, 14975}));
        QCOMPARE(bBefore, QList<int>{3800});
        // The outcome keeps the B found before the write, so the old value is still known once the
        // register has been overwritten.
        QCOMPARE(b.run.LastOutcome().bBefore, std::optional<int>(3800));
        QCOMPARE(b.run.LastOutcome().bAfter, std::optional<int>(3950));
        QVERIFY(!b.run.Running());
        QVERIFY(!b.run.First()); // used up: the next calibration starts in the first bath
    }

    // All rows take the first bath successfully and fail in the second. The last two fail after B
    // has been written, so they expect one write; the others expect none. With one reading per
    // bath, the first bath needs two replies, the ID and a resistance.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("firstBath");
        QTest::addColumn<QStringList>("firstReplies");
        QTest::addColumn<QString>("secondBath");
        QTest::addColumn<QStringList>("secondReplies");
        QTest::addColumn<TwoPointRun::Failure>("failure");
        QTest::addColumn<TwoPointError>("error");
        QTest::addColumn<int>("sentInSecond"); // requests of the second bath
        QTest::addColumn<int>("writes");

        using F = TwoPointRun::Failure;
        using E = TwoPointError;
        const QStringList ice = {"0103023A7F", "0103028355"};
        // clang-format off
        QTest::newRow("same temperature twice") << "25" << ice << "25.00" << QStringList{} << F::Calculation << E::SameTemperature << 0 << 0;
        // 4.5 K apart is refused from the temperatures alone, so the second bath sends no request.
        QTest::newRow("baths too close")        << "20" << ice << "24.5" << QStringList{} << F::Calculation << E::PointsTooClose << 0 << 0;
        // A decimal comma is not accepted. Text that is no number is a Reference failure and
        // carries no calculation error.
        QTest::newRow("not a number")           << "0" << ice << "60,0" << QStringList{} << F::Reference << E::None << 0 << 0;
        // FF FF is 65535, the top of the resistance register. Two requests are sent, the ID and
        // the resistance, and the run stops before it touches B.
        QTest::newRow("open sensor in the warm bath") << "0" << ice << "60" << QStringList{"0103023A7F", "010302FFFF"} << F::Calculation << E::SensorFault << 2 << 0;
        // 33621 ohm in both baths: the sensor probably was not moved, and B would be 0.
        QTest::newRow("resistance unchanged")   << "0" << ice << "60" << QStringList{"0103023A7F", "0103028355"} << F::Calculation << E::ResistanceUnchanged << 2 << 0;
        // 2486 ohm in ice and 33621 at 60 degrees give B near -3950. It is refused before the
        // register is even read.
        QTest::newRow("resistance rose: B negative") << "0" << QStringList{"0103023A7F", "01030209B6"} << "60" << QStringList{"0103023A7F", "0103028355"} << F::Calculation << E::OutOfRange << 2 << 0;
        // The module answers with ID 1 where the first bath saw 14975, so the run stops after this
        // one request and reads no resistance.
        QTest::newRow("another module")         << "0" << ice << "60" << QStringList{"0103020001"} << F::OtherModule << E::None << 1 << 0;
        // "silent" stands for a reply that does not come: the resistance request is counted as
        // sent, but the run ends with a Line failure.
        QTest::newRow("no reply")               << "0" << ice << "60" << QStringList{"0103023A7F", "silent"} << F::Line << E::None << 2 << 0;
        QTest::newRow("a button in between")    << "0" << ice << "60" << QStringList{"0103023A7F", "button"} << F::Line << E::None << 2 << 0;
        // 83 is function code 03 with its error bit set, which is how Modbus marks an exception.
        // It answers the third request, the read of the old B, so nothing has been written yet.
        QTest::newRow("exception to the B read") << "0" << ice << "60" << QStringList{"0103023A7F", "01030209B6", "018302"} << F::Line << E::None << 3 << 0;
        // Five requests complete the B stage; the sixth, the read of the old offset, gets no
        // answer. The failure is Offset and not Line, which tells the caller that B has already
        // been changed.
        QTest::newRow("offset stage silent: B stays written") << "0" << ice << "60" << QStringList{"0103023A7F", "01030209B6", "0103020ED8", "010602580F6E", "0103020F6E", "silent"} << F::Offset << E::None << 6 << 1;
        // The write is acknowledged, but reading back gives 0E D8, or 3800, instead of 3950. An
        // acknowledgement alone is therefore not enough, and the offset stage must not start on a
        // B that was not kept.
        QTest::newRow("module keeps another B") << "0" << ice << "60" << QStringList{"0103023A7F", "01030209B6", "0103020ED8", "010602580F6E", "0103020ED8"} << F::ReadBackMismatch << E::None << 5 << 1;
        // clang-format on
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, firstBath);
        QFETCH(QStringList, firstReplies);
        QFETCH(QString, secondBath);
        QFETCH(QStringList, secondReplies);
        QFETCH(TwoPointRun::Failure, failure);
        QFETCH(TwoPointError, error);
        QFETCH(int, sentInSecond);
        QFETCH(int, writes);

        Bench b;
        QList<TwoPointRun::Failure> failures;
        QList<TwoPointError> errors;
        // The result comes with every failure; its error stays None when the cause is not the
        // calculation.
        connect(&b.run, &TwoPointRun::Failed, [&](TwoPointRun::Failure f, const TwoPointResult& r) {
            failures << f;
            errors << r.error;
        });
        b.run.TakeFirstPoint(1, firstBath, 1);
        PlayReplies(b.line, b.clock, firstReplies);
        // Makes sure the row really fails in the second bath and not already in the first.
        QVERIFY(b.run.First());
        // The line records the requests of both baths, so those of the first are subtracted below.
        const qsizetype before = b.line.sent.size();
        b.run.TakeSecondPoint(secondBath, 1);
        PlayReplies(b.line, b.clock, secondReplies);
        // Comparing with a list of one also catches a run that reports the same failure twice.
        QCOMPARE(failures, QList<TwoPointRun::Failure>{failure});
        QCOMPARE(errors, QList<TwoPointError>{error});
        QCOMPARE(b.line.sent.size() - before, sentInSecond);
        QCOMPARE(WritesSent(b.line), writes);
        QVERIFY(!b.run.Running());
        QVERIFY(b.run.First()); // kept: the second bath can be taken again
    }

    // Refusals in the first bath must leave no first point behind, or a second bath could be
    // calculated against a bad one.
    void firstBathRefusals_data()
    {
        QTest::addColumn<QString>("bath");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<TwoPointRun::Failure>("failure");
        QTest::addColumn<TwoPointError>("error");
        QTest::addColumn<int>("sent");
        using F = TwoPointRun::Failure;
        using E = TwoPointError;
        QTest::newRow("below absolute zero")
            << "-300" << QStringList{} << F::Calculation << E::TemperatureNotPhysical << 0;
        // Empty text must not be taken as 0 degrees, which would be a valid ice bath.
        QTest::newRow("empty") << "" << QStringList{} << F::Reference << E::None << 0;
        // Three readings are asked for, but two requests go out: the ID and the first resistance.
        // A reading of 0 ohm ends the run without waiting for the other two.
        QTest::newRow("shorted sensor") << "0" << QStringList{"0103023A7F", "0103020000"} << F::Calculation
                                        << E::ResistanceNotPositive << 2;
        // "closed" is a marker of this test and not a reply; the test body turns it into a closed
        // line. Nothing counts as sent on a closed port.
        QTest::newRow("port closed") << "0" << QStringList{"closed"} << F::Line << E::None << 0;
    }
    void firstBathRefusals()
    {
        QFETCH(QString, bath);
        QFETCH(QStringList, replies);
        QFETCH(TwoPointRun::Failure, failure);
        QFETCH(TwoPointError, error);
        QFETCH(int, sent);
        Bench b;
        // Replaced before the replies are played, since PlayReplies() is meant to get "silent"
        // here and not the marker.
        if (replies == QStringList{"closed"}) {
            b.line.open = false;
            replies = {"silent"};
        }
        QList<TwoPointRun::Failure> failures;
        connect(&b.run, &TwoPointRun::Failed, [&](TwoPointRun::Failure f, const TwoPointResult& r) {
            failures << f;
            // Inside a lambda a failed QCOMPARE leaves just the lambda. The test function goes on,
            // but the row is still marked as failed.
            QCOMPARE(r.error, error);
        });
        b.run.TakeFirstPoint(1, bath, 3);
        PlayReplies(b.line, b.clock, replies);
        QCOMPARE(failures, QList<TwoPointRun::Failure>{failure});
        QCOMPARE(b.line.sent.size(), sent);
        QVERIFY(!b.run.First());
        QVERIFY(!b.run.Running());
    }

    // A first point kept from an earlier run (the command line's state file) is
    // finished on its own channel, and only on the module it was taken on.
    void aKeptFirstPointIsFinished_data()
    {
        // The first row's 12 requests are those of a complete second bath, with two writes: B and
        // the offset. In the second row the kept ID is 1 while the module answers 14975, so the ID
        // request is the only one.
        QTest::addColumn<int>("keptId");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("writes");
        // clang-format off
        QTest::newRow("same module") << 14975
            << QStringList{"0103023A7F", "01030209B6", "01030209B6", "0103020ED8", "010602590F6E", "0103020F6E",
                           "0103020000", "0103021784", "0103021784", "010601F5FFEC", "010302FFEC", "0103021770"}
            << 12 << 2;
        QTest::newRow("another module") << 1 << QStringList{"0103023A7F"} << 1 << 0;
        // clang-format on
    }
    void aKeptFirstPointIsFinished()
    {
        QFETCH(int, keptId);
        QFETCH(QStringList, replies);
        Bench b;
        // Must match the replies: 17 84 is 60.20 degrees in hundredths but would be 602.0 in
        // tenths.
        b.hundredths = true;
        QStringList done;
        QList<TwoPointRun::Failure> failures;
        connect(&b.run, &TwoPointRun::Done,
                [&](int bValue, const QString& offset, const Reading&) { done << QString::number(bValue) << offset; });
        connect(&b.run, &TwoPointRun::Failed, [&](TwoPointRun::Failure f, const TwoPointResult&) { failures << f; });
        // Stands in for TakeFirstPoint(): channel 2, the module's ID, a bath of 0.0 degrees and
        // two readings of 33621 ohm. TakeSecondPoint() takes no channel, so it has to come from
        // here.
        b.run.RestoreFirstPoint({2, keptId, 0.0, 0, {33621, 33621}});
        b.run.TakeSecondPoint(QStringLiteral("60"), 2);
        PlayReplies(b.line, b.clock, replies);
        // The cast is needed because QTEST compares values of the same type, and the column is an
        // int while size() returns qsizetype.
        QTEST(int(b.line.sent.size()), "sent");
        QTEST(WritesSent(b.line), "writes");
        QVERIFY(!b.run.Running());
        // The row with the other ID ends here; the indexes used further down would lie outside its
        // single request.
        if (keptId != 14975) {
            QCOMPARE(failures, QList<TwoPointRun::Failure>{TwoPointRun::Failure::OtherModule});
            return;
        }
        QCOMPARE(failures, QList<TwoPointRun::Failure>{});
        QCOMPARE(done, (QStringList{"3950", "-0.2"}));
        // Channel 2's requests throughout.
        QCOMPARE(b.line.sent[1].request, HexBody("01 03 00 51 00 01"));
        // Request 4 is the write of B, after the ID, two resistances and the old B. Channel 1
        // would use 02 58.
        QCOMPARE(b.line.sent[4].request, HexBody("01 06 02 59 0F 6E"));
        // Request 9 is the offset write, to 01 F5 instead of channel 1's 01 F4.
        QCOMPARE(b.line.sent[9].request, HexBody("01 06 01 F5 FF EC"));
    }

    // Without a first point there is neither a channel nor an ID to compare with, so the run must
    // fail before it sends anything.
    void secondBathNeedsTheFirst()
    {
        Bench b;
        QList<TwoPointRun::Failure> failures;
        connect(&b.run, &TwoPointRun::Failed, [&](TwoPointRun::Failure f, const TwoPointResult&) { failures << f; });
        b.run.TakeSecondPoint(QStringLiteral("60"), 1);
        QCOMPARE(failures, QList<TwoPointRun::Failure>{TwoPointRun::Failure::NoFirstPoint});
        QVERIFY(b.line.sent.isEmpty());
    }

    // Replies alternate between temperatures and resistances, two registers each, CH1 before CH2.
    // The first row reads 25.0 and 25.1 on CH1, a mean of 25.05 or 2505, which is within 0.10 of
    // the reference.
    void checkJudgesBothChannels_data()
    {
        QTest::addColumn<bool>("hundredths");
        QTest::addColumn<QStringList>("replies"); // temperatures, resistances, per reading
        QTest::addColumn<ChannelVerdict>("verdict1");
        QTest::addColumn<ChannelVerdict>("verdict2");
        QTest::addColumn<int>("mean1");
        using V = ChannelVerdict;
        // Reference 25.00, tolerance 0.10; 10000 ohm is 27 10.
        // clang-format off
        QTest::newRow("both pass, 0.1 degree") << false
            << QStringList{"01030400FA00FB", "010304271027 10", "01030400FB00FA", "01030427102710"}
            << V::Pass << V::Pass << 2505;
        // CH1 reads 2510 and 2512, a mean of 2511. That is 11 hundredths from the reference, one
        // more than allowed, while CH2 at 2500 and 2501 passes.
        QTest::newRow("CH1 outside, 0.01 degree") << true
            << QStringList{"01030409CE09C4", "01030427102710", "01030409D009C5", "01030427102710"}
            << V::OutsideTolerance << V::Pass << 2511;
        // CH2 gives F8 00 as temperature and FF FF as resistance. That must be called a sensor
        // fault and not a large deviation, and must not disturb CH1.
        QTest::newRow("CH2 failed sensor") << false
            << QStringList{"01030400FAF800", "0103042710FFFF", "01030400FAF800", "0103042710FFFF"}
            << V::Pass << V::SensorFault << 2500;
        // CH2 shows exactly 25.0 degrees but 50 ohm (00 32). The temperature alone would pass, so
        // the verdict has to look at the resistance too.
        QTest::newRow("CH2 implausible resistance") << false
            << QStringList{"01030400FA00FA", "01030427100032", "01030400FA00FA", "01030427100032"}
            << V::Pass << V::ResistanceImplausible << 2500;
        // clang-format on
    }
    void checkJudgesBothChannels()
    {
        QFETCH(bool, hundredths);
        QFETCH(QStringList, replies);
        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        // The flag is captured by value, as it does not change during the check. The clock, prompt
        // and line are declared before the check because it uses them through pointers.
        ModuleCheckRun check(
            {&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [hundredths] { return hundredths; }});
        QList<ChannelCheck> checks;
        connect(&check, &ModuleCheckRun::Done,
                [&](const ChannelCheck& c1, const ChannelCheck& c2) { checks << c1 << c2; });
        // Reference and tolerance are in hundredths of a degree at either resolution, followed by
        // the number of readings.
        check.Start(2500, 10, 2);
        PlayReplies(line, clock, replies);
        // Two entries mean one Done signal with both channels. A failed comparison returns here,
        // so the indexes below are not reached with an empty list.
        QCOMPARE(checks.size(), 2);
        QTEST(checks[0].verdict, "verdict1");
        QTEST(checks[1].verdict, "verdict2");
        QTEST(int(checks[0].meanHundredths), "mean1");
        // Two readings of two requests each: temperatures, then resistances.
        QCOMPARE(line.sent.size(), 4);
        // One request fetches both channels, as the count of 2 starting at 00 3c also covers CH2's
        // 00 3d. The resolution decides which block is read.
        QCOMPARE(line.sent[0].request, HexBody(hundredths ? "01 03 00 3c 00 02" : "01 03 00 28 00 02"));
        QCOMPARE(line.sent[1].request, HexBody("01 03 00 50 00 02"));
        // A check only judges the module; it must leave B and the offset as they are.
        QCOMPARE(WritesSent(line), 0);
        QVERIFY(!check.Running());
    }

    // The temperatures arrive but the resistances do not. Half a reading must end in one NoReply
    // problem, with the check stopped, and not in a verdict.
    void checkSaysWhenTheModuleIsSilent()
    {
        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        ModuleCheckRun check(
            {&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [] { return false; }});
        QList<ToolRequests::Problem> problems;
        connect(&check, &ModuleCheckRun::Failed, [&](ToolRequests::Problem p) { problems << p; });
        check.Start(2500, 10, 1);
        PlayReplies(line, clock, {"01030400FA00FA", "silent"});
        QCOMPARE(problems, QList<ToolRequests::Problem>{ToolRequests::Problem::NoReply});
        QVERIFY(!check.Running());
    }
};

// A console application is enough, as prompts go to the RecordingPrompt and time comes from the
// ManualClock.
QTEST_GUILESS_MAIN(tst_twopointrun)
#include "tst_twopointrun.moc"
