// One-point calibration: the arithmetic by a table, and the run of requests on
// a fake clock and a played request line.

#include "CalibrationRun.h"
#include "FakeRequestLine.h"
#include "FieldEncoding.h"
#include "ManualClock.h"
#include "PlayedReplies.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "ReplyDecoder.h"

#include <QTest>

// Lets the enum be stored in a QVariant, which addColumn and QFETCH need for a table column.
Q_DECLARE_METATYPE(CalibrationError)
Q_DECLARE_METATYPE(CalibrationRun::Step)

class tst_calibration : public QObject
{
    Q_OBJECT

private slots:
    // Offset, mean, spread and new offset are in 0.01 degree; readings are in 0.1 degree unless
    // hundredths is set. The rule behind the rows is new offset = old offset + reference - mean.
    void arithmetic_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<bool>("hundredths");
        QTest::addColumn<CalibrationError>("error");
        QTest::addColumn<int>("mean");
        QTest::addColumn<int>("spread");
        QTest::addColumn<int>("newOffset");

        using E = CalibrationError;
        // Readings of 25.3, 25.2 and 25.4 have the mean 2530 and the spread 254 - 252 = 2 tenths,
        // so 20. The new offset is 0 + 2500 - 2530 = -30.
        QTest::newRow("tenths, reads high")
            << 0 << "25.00" << QList<int>{253, 252, 254} << false << E::None << 2530 << 20 << -30;
        // The module's readings already contain the old offset, so the correction is added to it:
        // 150 + 2500 - 2510 = 140.
        QTest::newRow("tenths, adds to the old offset")
            << 150 << "25" << QList<int>{251, 251} << false << E::None << 2510 << 0 << 140;
        QTest::newRow("hundredths") << 0 << "25.00" << QList<int>{2512, 2514, 2513} << true << E::None << 2513 << 2
                                    << -13;
        // The mean of 2512.5 becomes 2513, so the offset is 2500 - 2513 = -13.
        QTest::newRow("hundredths, mean rounds half up")
            << 0 << "25" << QList<int>{2512, 2513} << true << E::None << 2513 << 1 << -13;
        // The signs must hold all the way: -100 + (-2050) - (-1985) = -165.
        QTest::newRow("negative temperatures")
            << -100 << "-20.5" << QList<int>{-198, -199} << false << E::None << -1985 << 10 << -165;
        // -1.5 becomes -2, not -1, so the offset is 0 - (-2) = 2.
        QTest::newRow("negative mean rounds half away from zero")
            << 0 << "0" << QList<int>{-1, -2} << true << E::None << -2 << 1 << 2;
        // The reference is 2512.5 in hundredths, and the row expects 12, not 13: this tie goes
        // down, unlike that of the mean above.
        QTest::newRow("reference rounds to 0.01")
            << 0 << "25.125" << QList<int>{2500} << true << E::None << 2500 << 0 << 12;
        // 32667 + 2600 - 2500 = 32767, the largest value a signed 16-bit register holds. The next
        // row is 0.01 degree higher and must be refused.
        QTest::newRow("upper limit") << 32667 << "26" << QList<int>{250} << false << E::None << 2500 << 0 << 32767;
        QTest::newRow("above the upper limit")
            << 32667 << "26.01" << QList<int>{250} << false << E::OutOfRange << 2500 << 0 << 32768;
        // The same at the lower end: -32668 + 2400 - 2500 = -32768 still fits, and a reference
        // 0.01 lower gives -32769, which does not.
        QTest::newRow("lower limit") << -32668 << "24" << QList<int>{250} << false << E::None << 2500 << 0 << -32768;
        QTest::newRow("below the lower limit")
            << -32668 << "23.99" << QList<int>{250} << false << E::OutOfRange << 2500 << 0 << -32769;
        QTest::newRow("far reference") << 0 << "400" << QList<int>{250} << false << E::OutOfRange << 2500 << 0 << 37500;
        QTest::newRow("reference not a number")
            << 0 << "25,0" << QList<int>{250} << false << E::ReferenceNotNumber << 0 << 0 << 0;
        QTest::newRow("reference with a space")
            << 0 << " 25" << QList<int>{250} << false << E::ReferenceNotNumber << 0 << 0 << 0;
        QTest::newRow("empty reference") << 0 << "" << QList<int>{250} << false << E::ReferenceNotNumber << 0 << 0 << 0;
        QTest::newRow("no readings") << 0 << "25" << QList<int>{} << false << E::NoReadings << 0 << 0 << 0;
        // A single failed reading spoils the whole calculation; it is not left out of the mean.
        QTest::newRow("failed sensor") << 0 << "25" << QList<int>{250, -2048} << false << E::SensorError << 0 << 0 << 0;
    }
    void arithmetic()
    {
        QFETCH(int, offset);
        QFETCH(QString, reference);
        QFETCH(QList<int>, readings);
        QFETCH(bool, hundredths);
        QFETCH(CalibrationError, error);
        QFETCH(int, mean);
        QFETCH(int, spread);
        QFETCH(int, newOffset);

        const CalibrationResult r = ComputeCalibration({offset, reference, readings, hundredths});
        QCOMPARE(r.error, error);
        // For these errors there is nothing to compare, and the zeros in their rows are only
        // fillers. OutOfRange is not among them: its mean, spread and refused offset are still
        // checked.
        if (error == CalibrationError::ReferenceNotNumber || error == CalibrationError::NoReadings ||
            error == CalibrationError::SensorError)
            return;
        QCOMPARE(r.mean, mean);
        QCOMPARE(r.spread, spread);
        QCOMPARE(r.newOffset, newOffset);
        if (error == CalibrationError::None) // the offset box and its 设置 button take the text back
            QCOMPARE(OffsetRegister(OffsetText(r.newOffset)), std::optional<int>(newOffset));
    }

    // A run with three readings makes seven requests in a fixed order: read the offset, read the
    // channel three times, write the new offset, read it back, read the channel once more. Channel
    // and resolution choose the registers: offset at 01F4 or 01F5, temperature at 0028 for CH1 in
    // tenths and 003D for CH2 in hundredths.
    void runReadsWritesAndConfirms_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("hundredths");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("offsetAfter");
        QTest::addColumn<QString>("readingAfter");

        // Offset 0.50; readings 25.3, 25.4, 25.2 (mean 25.30); reference 25.0 -> 0.20 (register 20 = 00 14).
        QTest::newRow("CH1 in 0.1 degree")
            << 1 << false
            << QStringList{"01 03 01 F4 00 01", "01 03 00 28 00 01", "01 03 00 28 00 01", "01 03 00 28 00 01",
                           "01 06 01 F4 00 14", "01 03 01 F4 00 01", "01 03 00 28 00 01"}
            << QStringList{"0103020032",   "01030200FD", "01030200FE", "01030200FC",
                           "010601F40014", "0103020014", "01030200FA"}
            << "0.2"
            << "25";
        // Offset -1.00; readings 24.88, 24.90, 24.92 (mean 24.90); reference 25.01 -> -0.89 (register -89 = FF A7).
        QTest::newRow("CH2 in 0.01 degree")
            << 2 << true
            << QStringList{"01 03 01 F5 00 01", "01 03 00 3D 00 01", "01 03 00 3D 00 01", "01 03 00 3D 00 01",
                           "01 06 01 F5 FF A7", "01 03 01 F5 00 01", "01 03 00 3D 00 01"}
            << QStringList{"010302FF9C",   "01030209B8", "01030209BA", "01030209BC",
                           "010601F5FFA7", "010302FFA7", "01030209C5"}
            << "-0.89"
            << "25.01";
    }
    void runReadsWritesAndConfirms()
    {
        QFETCH(int, channel);
        QFETCH(bool, hundredths);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, replies);
        QFETCH(QString, offsetAfter);
        QFETCH(QString, readingAfter);

        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        CalibrationRun run({.line = &line,
                            .seams = clock.MakeSeams(&prompt),
                            .stationText = [] { return QStringLiteral("1"); },
                            .hundredths = [hundredths] { return hundredths; }});
        QStringList done;
        // Each Done adds two entries, so the comparison at the end also fails if it is emitted
        // twice or not at all.
        connect(&run, &CalibrationRun::Done,
                [&](const QString& o, const Reading& r) { done << o << ReadingDigits(r); });
        run.Start(channel, channel == 1 ? QStringLiteral("25.0") : QStringLiteral("25.01"), 3);
        for (qsizetype i = 0; i < replies.size(); ++i) {
            // Before reply i exactly i + 1 requests are out: the run never sends ahead of a reply.
            // It also guards the index on the next line, since a failed QCOMPARE returns.
            QCOMPARE(line.sent.size(), i + 1);
            QCOMPARE(line.sent[i].request, HexBody(requests[i]));
            line.Reply(replies[i].toLatin1().constData());
            // The next request goes out by the clock after the reply, so without this step the
            // count at the top of the loop would be one short.
            clock.Advance(1);
        }
        QCOMPARE(done, (QStringList{offsetAfter, readingAfter}));
        QVERIFY(!run.Running());
    }

    // The runs take one reading. Replies of 0032 and 00FD mean an offset of 50 and 25.3 degrees,
    // so a reference of 25 leads to 50 + 2500 - 2530 = 20, written as 0014. The column sent shows
    // how far each run came: a write is the third request.
    void runStopsBeforeWritingOnFaults_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("replies"); // "silent" lets the reply limit pass
        QTest::addColumn<int>("sent");
        QTest::addColumn<CalibrationRun::Failure>("failure");
        // Where it stopped, and the offset as read before and back (-1: not read).
        QTest::addColumn<CalibrationRun::Step>("step");
        QTest::addColumn<int>("offsetBefore");
        QTest::addColumn<int>("offsetAfter");

        using F = CalibrationRun::Failure;
        using S = CalibrationRun::Step;
        // The reference is checked before the first request, so the step is still Idle and no
        // offset is known.
        QTest::newRow("bad reference: nothing sent")
            << "abc" << QStringList{} << 0 << F::Calculation << S::Idle << -1 << -1;
        // 50 + 40000 - 2530 = 37520 does not fit the register, so the run ends after the reading
        // and the module keeps its offset.
        QTest::newRow("offset out of range: not written")
            << "400" << QStringList{"0103020032", "01030200FD"} << 2 << F::Calculation << S::ReadChannel << 50 << -1;
        // F800 is -2048 as a signed value, the failed reading also used in the arithmetic table.
        QTest::newRow("open sensor: not written")
            << "25" << QStringList{"0103020032", "010302F800"} << 2 << F::Calculation << S::ReadChannel << 50 << -1;
        QTest::newRow("silent module") << "25" << QStringList{"silent"} << 1 << F::NoReply << S::ReadOffset << -1 << -1;
        QTest::newRow("exception reply to the read")
            << "25" << QStringList{"0183 02"} << 1 << F::BadReply << S::ReadOffset << -1 << -1;
        // 86 is function 6 with its high bit set. The write was sent, so three requests are out,
        // and the old offset of 50 stays on record.
        QTest::newRow("exception reply to the write") << "25" << QStringList{"0103020032", "01030200FD", "018602"} << 3
                                                      << F::BadReply << S::WriteOffset << 50 << -1;
        // The write is echoed correctly, yet reading back gives 0032, still 50: the echo alone is
        // not taken as proof. The closing temperature read is not made.
        QTest::newRow("module keeps another offset")
            << "25" << QStringList{"0103020032", "01030200FD", "010601F40014", "0103020032"} << 4 << F::ReadBackMismatch
            << S::ReadBack << 50 << 50;
        // The echo must repeat the value written: FFE2 is -30, not the 0014 that was sent.
        QTest::newRow("write echo names another value")
            << "25" << QStringList{"0103020032", "01030200FD", "010601F4FFE2"} << 3 << F::BadReply << S::WriteOffset
            << 50 << -1;
        QTest::newRow("read reply of another station")
            << "25" << QStringList{"0203020032"} << 1 << F::BadReply << S::ReadOffset << -1 << -1;
        // One register was asked for, which makes two data bytes; this reply announces four.
        QTest::newRow("read reply with another count")
            << "25" << QStringList{"01030400320000"} << 1 << F::BadReply << S::ReadOffset << -1 << -1;
    }
    void runStopsBeforeWritingOnFaults()
    {
        QFETCH(QString, reference);
        QFETCH(QStringList, replies);
        QFETCH(int, sent);
        QFETCH(CalibrationRun::Failure, failure);
        using F = CalibrationRun::Failure;

        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        CalibrationRun run({&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [] { return false; }});
        QList<CalibrationRun::Failure> failures;
        connect(&run, &CalibrationRun::Failed,
                [&](CalibrationRun::Failure f, const CalibrationResult&) { failures << f; });
        run.Start(1, reference, 1);
        PlayReplies(line, clock, replies);
        // Comparing the whole list also shows that the failure is reported just once.
        QCOMPARE(failures, QList<CalibrationRun::Failure>{failure});
        QCOMPARE(line.sent.size(), sent);
        QVERIFY(!run.Running());
        QTEST(run.FailedStep(), "step");
        // An offset not read becomes -1, as in the table, so no row here can use -1 as a real
        // offset.
        QTEST(run.LastOutcome().offsetBefore.value_or(-1), "offsetBefore");
        QTEST(run.LastOutcome().offsetAfter.value_or(-1), "offsetAfter");
        // A refusal says why, a failed sensor before any calculation too.
        QCOMPARE(run.LastOutcome().result.error != CalibrationError::None, failure == F::Calculation);
    }

    // Asked to, the run reads the module's ID first (for the record), then goes on as ever.
    void readsTheIdFirstWhenAsked()
    {
        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        CalibrationRun run({&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [] { return false; }});
        run.SetReadsIdFirst(true);
        QList<int> ids;
        QStringList done;
        connect(&run, &CalibrationRun::IdRead, [&](int id) { ids << id; });
        connect(&run, &CalibrationRun::Done, [&](const QString& o, const Reading&) { done << o; });
        run.Start(1, QStringLiteral("25.0"), 1);
        // The ID request comes before the six of a normal run with one reading, less the repeated
        // readings. The offset follows from 0 + 2500 - 2530 = -30, which is FF E2.
        const QStringList requests = {"01 03 00 21 00 01", "01 03 01 F4 00 01", "01 03 00 28 00 01",
                                      "01 06 01 F4 FF E2", "01 03 01 F4 00 01", "01 03 00 28 00 01"};
        const QStringList replies = {"0103023A7F",   "0103020000", "01030200FD",
                                     "010601F4FFE2", "010302FFE2", "01030200FA"};
        for (qsizetype i = 0; i < replies.size(); ++i) {
            QCOMPARE(line.sent.size(), i + 1);
            QCOMPARE(line.sent[i].request, HexBody(requests[i]));
            line.Reply(replies[i].toLatin1().constData());
            clock.Advance(1);
        }
        // 3A7F is 14975, handed on as a plain unscaled number.
        QCOMPARE(ids, QList<int>{14975});
        QCOMPARE(done, QStringList{"-0.3"});

        // A reply that is not an ID ends the run before anything is written.
        QList<CalibrationRun::Failure> failures;
        connect(&run, &CalibrationRun::Failed,
                [&](CalibrationRun::Failure f, const CalibrationResult&) { failures << f; });
        // The same object runs again and still reads the ID first, so the exception reply below
        // answers the ID request.
        run.Start(1, QStringLiteral("25.0"), 1);
        line.Reply("018302");
        clock.Advance(1);
        QCOMPARE(failures, QList<CalibrationRun::Failure>{CalibrationRun::Failure::BadReply});
        // Six requests from the first run and the ID request of the second; no offset was read or
        // written after the refusal.
        QCOMPARE(line.sent.size(), 7);
    }

    void aButtonRequestUnderWayIsWaitedFor()
    {
        ManualClock clock;
        RecordingPrompt prompt;
        FakeRequestLine line{clock.NewTimer()};
        CalibrationRun run({&line, clock.MakeSeams(&prompt), [] { return QStringLiteral("1"); }, [] { return false; }});
        // The button has the line when the run starts. Start must neither fail nor send, but wait
        // until that reply is in.
        line.PressButton(2, QStringLiteral("01 03 00 28 00 01"));
        run.Start(1, QStringLiteral("25"), 1);
        QVERIFY(line.sent.isEmpty());
        line.Reply("01030200FA");
        clock.Advance(1);
        // One millisecond after the button's reply the run sends its own first request, the offset
        // read, so the 00FA just received was not taken as the offset.
        QCOMPARE(line.sent.size(), 1);
        QCOMPARE(line.sent[0].request, HexBody("01 03 01 F4 00 01"));
    }
};

// Supplies a main with a QCoreApplication and no GUI; the moc file included after it is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_calibration)
#include "tst_calibration.moc"
