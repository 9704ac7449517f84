// The live trend's schedule on a fake clock and a played request line: reads at
// the interval, a button press between reads, missed replies as gaps, pause and
// resume, and the chart history that keeps memory level.

#include "FakeLineModules.h"
#include "FakeRequestLine.h"
#include "ManualClock.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "ReplyDecoder.h"
#include "TrendHistory.h"
#include "TrendSchedule.h"

#include <QTest>

namespace {

// A value read as a table states it: "25.3", "fault" for a failed sensor, "" for none.
QString Digits(const std::optional<Reading>& r)
{
    // No reading gives an empty text, which the tests can tell from "fault", a reading that came
    // but reports a failed sensor.
    if (!r)
        return QString();
    return r->sensorFault ? QStringLiteral("fault") : ReadingDigits(*r);
}

// The way back from Digits, for tables that state a reading as text. The decimals written decide
// the scale: "24.81" becomes 2481 with divisor 100, and "25" becomes 25 with divisor 1.
std::optional<Reading> ReadingOf(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (text == u"fault")
        return Reading::SensorFault();
    const qsizetype point = text.indexOf(u'.');
    // Counts the digits after the point: "24.81" has its point at index 2 of 5 characters, so 5 -
    // 2 - 1 = 2 decimals.
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    int divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    return Reading::Number(QString(text).remove(u'.').toInt(), divisor);
}

// The requests for station 1, without a CRC: station, function 03 (read holding registers), first
// register, number of registers. This one reads two registers from 0x28, so both channels come in
// one reply.
const QByteArray kBoth = HexBody("01 03 00 28 00 02");
const QByteArray kBothHundredths = HexBody("01 03 00 3c 00 02");
const QByteArray kModule = HexBody("01 03 00 20 00 01");
const QByteArray kResistances = HexBody("01 03 00 50 00 02");
// In UTC, so the expected texts do not depend on the time zone of the machine that runs the tests.
const QDateTime kStart(QDate(2026, 12, 31), QTime(10, 0), Qt::UTC);
// CH1 25.3, CH2 24.8 in 0.1 degree.
const char* kBothReply = "01030400FD00F8";

// A schedule wired to a fake clock, a recording prompt and a played line, with its signals
// gathered in lists. The order of the members matters: the line takes its timer from the clock,
// and the schedule takes pointers and seams from the members before it, so these must be built
// first.
struct ScheduleFixture
{
    // Starts at 1000 and not at 0, so the wall clock below and At() take 1000 off: a Now() of 1041
    // means 41 ms after the start, or kStart plus 41 ms.
    ManualClock clock{1000};
    RecordingPrompt prompt;
    // The line's timer runs on the same clock, so the limit for a reply passes in fake time
    // together with the interval.
    FakeRequestLine line{clock.NewTimer()};
    QString station = QStringLiteral("1");
    bool hundredths = false;
    // Station, mode and wall clock are handed over as functions that read the fixture's fields
    // when called, so a test can set station or hundredths after the fixture is made.
    TrendSchedule schedule{{.line = &line,
                            .seams = clock.MakeSeams(&prompt),
                            .stationText = [this] { return station; },
                            .hundredths = [this] { return hundredths; },
                            .wallClock = [this] { return kStart.addMSecs(clock.Now() - 1000); }}};
    QList<TrendSample> samples;
    QList<OperatorMessage> refusals;

    ScheduleFixture()
    {
        QObject::connect(&schedule, &TrendSchedule::SampleTaken, [this](const TrendSample& s) { samples << s; });
        QObject::connect(&schedule, &TrendSchedule::Refused, [this](const OperatorMessage& m) { refusals << m; });
    }
    // The line's events, then the millisecond in which the schedule hears of them.
    void Reply(const char* hexBody)
    {
        line.Reply(hexBody);
        clock.Advance(1);
    }
    void Drop()
    {
        line.Drop();
        clock.Advance(1);
    }
    void Press(int32_t code, const QString& request)
    {
        line.PressButton(code, request);
        clock.Advance(1);
    }
    // Moves the clock to ms after the fixture was made.
    void At(int ms) { clock.Advance(ms - static_cast<int>(clock.Now() - 1000)); }
    // The bytes of the requests without their codes. It lists what the schedule sent; a button
    // press does not show up in line.sent, as the tests with Press rely on.
    QList<QByteArray> Requests() const
    {
        QList<QByteArray> r;
        for (const auto& s : line.sent)
            r << s.request;
        return r;
    }
};

// Requests as the tests write them, as bytes.
QList<QByteArray> Bodies(const QStringList& texts)
{
    QList<QByteArray> bodies;
    for (const QString& text : texts)
        bodies << HexBody(text);
    return bodies;
}

// The stations of the samples taken, in order ("7!" for a sample with a problem).
QStringList StationsOf(const QList<TrendSample>& samples)
{
    // A sample without a station, as the address box gives, is listed as 地址, so a round read from
    // a list can be told from one read at the box.
    QStringList out;
    for (const TrendSample& s : samples)
        out << (s.station ? QString::number(*s.station) : QStringLiteral("地址")) +
                   (s.problem == TrendProblem::None ? QString() : QStringLiteral("!"));
    return out;
}

} // namespace

// Makes the state known to Qt's meta-type system, so it can be a column of a test table. The macro
// has to stand outside the namespaces and before the table that uses it.
Q_DECLARE_METATYPE(TrendSchedule::State)

class tst_trendschedule : public QObject
{
    Q_OBJECT

private slots:
    void readsAtTheIntervalWithTheButtonRequest()
    {
        ScheduleFixture f;
        // The first read goes out at once, without waiting for an interval to pass.
        f.schedule.Start();
        QCOMPARE(f.Requests(), QList<QByteArray>{kBoth});
        QCOMPARE(f.line.sent.first().code, 6); // the code of Command12, so the main window decodes it too
        f.At(40);
        f.Reply(kBothReply);
        QCOMPARE(f.samples.size(), 1);
        QCOMPARE(Digits(f.samples[0].ch1), QStringLiteral("25.3"));
        QCOMPARE(Digits(f.samples[0].ch2), QStringLiteral("24.8"));
        QCOMPARE(f.samples[0].problem, TrendProblem::None);
        // The sample carries the moment its read went out, 0 ms, not the 41 ms at which the reply
        // was heard.
        QCOMPARE(f.samples[0].time, kStart);

        // The interval counts from the start and not from the reply: the second read is due at
        // 1000, although the first reply was heard at 41.
        f.At(999);
        QCOMPARE(f.line.sent.size(), 1);
        f.At(1000);
        QCOMPARE(f.line.sent.size(), 2);
        f.Reply(kBothReply);
        QCOMPARE(f.samples[1].atMs, 1000);
        QCOMPARE(f.samples[1].time, f.samples[0].time.addMSecs(1000));
    }

    void intervalIsClampedAndTakesEffect_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("used");
        QTest::newRow("half a second") << 500 << 500;
        // 100 lies under the lower bound of 500 and 600000 over the upper bound of 60000. Both are
        // moved to the bound and not refused.
        QTest::newRow("below") << 100 << 500;
        QTest::newRow("a minute") << 60000 << 60000;
        QTest::newRow("above") << 600000 << 60000;
    }
    void intervalIsClampedAndTakesEffect()
    {
        QFETCH(int, asked);
        QFETCH(int, used);
        ScheduleFixture f;
        f.schedule.SetInterval(asked);
        QCOMPARE(f.schedule.Interval(), used);
        f.schedule.Start();
        f.Reply(kBothReply);
        // One millisecond short of the interval nothing more has gone out; the next step of the
        // clock brings the read. Checking both sides pins the moment exactly.
        f.At(used - 1);
        QCOMPARE(f.line.sent.size(), 1);
        f.At(used);
        QCOMPARE(f.line.sent.size(), 2);
    }

    void hundredthsModeUsesItsRegistersAndScale()
    {
        ScheduleFixture f;
        f.hundredths = true;
        f.schedule.Start();
        QCOMPARE(f.Requests(), QList<QByteArray>{kBothHundredths});
        // 0x09DD is 2525 and 0x09C4 is 2500. With divisor 100 they read 25.25 and 25, since
        // trailing zeros are dropped.
        f.Reply("01030409DD09C4"); // 2525, 2500
        QCOMPARE(Digits(f.samples[0].ch1), QStringLiteral("25.25"));
        QCOMPARE(Digits(f.samples[0].ch2), QStringLiteral("25"));
        // The sample keeps the mode it was read in.
        QVERIFY(f.samples[0].hundredths);
    }

    void extrasAreReadOneAfterAnother()
    {
        ScheduleFixture f;
        f.schedule.SetExtras(true, true);
        f.schedule.Start();
        QCOMPARE(f.Requests(), QList<QByteArray>{kBoth});
        // Each further request waits for the reply before it, so there is one request on the line
        // at a time.
        f.Reply(kBothReply);
        QCOMPARE(f.Requests(), (QList<QByteArray>{kBoth, kModule}));
        f.Reply("0103020136"); // 31.0
        QCOMPARE(f.Requests(), (QList<QByteArray>{kBoth, kModule, kResistances}));
        // The round is one sample: it is handed out after its last reply, not piece by piece.
        QVERIFY(f.samples.isEmpty());
        // 0x2710 is 10000 and 0x26AC is 9900; resistances are taken as whole numbers, without a
        // scale.
        f.Reply("010304271026AC"); // 10000, 9900
        QCOMPARE(f.samples.size(), 1);
        QCOMPARE(Digits(f.samples[0].moduleTemperature), QStringLiteral("31"));
        QCOMPARE(Digits(f.samples[0].res0), QStringLiteral("10000"));
        QCOMPARE(Digits(f.samples[0].res1), QStringLiteral("9900"));
    }

    void aButtonPressBetweenReadsKeepsItsReply()
    {
        ScheduleFixture f;
        f.schedule.Start();
        f.Reply(kBothReply);
        f.At(800);
        // The operator reads the offsets; its reply is still awaited when the next read falls due.
        f.Press(31, QStringLiteral("01 03 01 F4 00 01"));
        f.At(1200);
        // The read due at 1000 is held back while the button's reply is awaited. Sent now, it
        // would mix with that reply.
        QCOMPARE(f.line.sent.size(), 1);
        f.Reply("0103020000");
        QCOMPARE(f.line.sent.size(), 2); // the late read goes out as soon as the line is free
        f.Reply(kBothReply);
        // The reply to the button makes no sample: there is one from the first read and one from
        // the late read.
        QCOMPARE(f.samples.size(), 2);
        QCOMPARE(f.samples[1].problem, TrendProblem::None);
        // The late read went out when the reply was heard, 1 ms after 1200, and is stamped with
        // that moment and not with the 1000 at which it was due.
        QCOMPARE(f.samples[1].atMs, 1201);
        // The next read keeps the interval's beat.
        f.At(1999);
        QCOMPARE(f.line.sent.size(), 2);
        // The beat is not moved by the late read: the next one is due at 2000, not at 2201.
        f.At(2000);
        QCOMPARE(f.line.sent.size(), 3);
    }

    void aButtonPressInsideARoundDelaysItsNextRead()
    {
        ScheduleFixture f;
        f.schedule.SetExtras(true, false);
        f.schedule.Start();
        // Works on the line directly and not through the fixture's Reply, which would step the
        // clock and let the schedule send its next read before the button is pressed.
        f.line.Reply(kBothReply);
        f.line.PressButton(31, QStringLiteral("01 03 01 F4 00 01")); // before the round's next read went out
        f.clock.Advance(1);
        // Still the first read: the schedule finds the line taken by the button and keeps its
        // second read back.
        QCOMPARE(f.line.sent.size(), 1);
        f.Reply("0103020000");
        // The round goes on where it stood. The temperatures it already has are kept, and only the
        // module's own temperature is asked for.
        QCOMPARE(f.Requests(), (QList<QByteArray>{kBoth, kModule}));
        f.Reply("0103020136");
        QCOMPARE(f.samples.size(), 1);
        QCOMPARE(f.samples[0].problem, TrendProblem::None);
        QCOMPARE(Digits(f.samples[0].moduleTemperature), QStringLiteral("31"));
    }

    void aButtonPressWhileOurReplyIsAwaitedMakesAGap()
    {
        ScheduleFixture f;
        f.schedule.Start();
        f.Press(2, QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(f.samples.size(), 1);
        // The gap is recorded as soon as the button is pressed, not when a reply fails: with two
        // requests out, a reply can no longer be matched to the read.
        QCOMPARE(f.samples[0].problem, TrendProblem::Interrupted);
        QVERIFY(!f.samples[0].ch1);
        // The two replies come together and fail the CRC; nothing is sent before.
        f.At(999);
        // Drop moves the clock from 999 to 1000, so the line falls free in the very millisecond
        // the next read is due, and one read goes out.
        f.Drop();
        QCOMPARE(f.line.sent.size(), 2);
    }

    void missedRepliesAreGaps_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<TrendProblem>("problem");
        QTest::newRow("silent module") << "silent" << TrendProblem::NoReply;
        QTest::newRow("bad CRC") << "drop" << TrendProblem::BadReply;
        QTest::newRow("exception reply") << "exception" << TrendProblem::BadReply;
        // An open sensor is not a problem of the line: the module answered, so the sample has no
        // problem and the fault shows in the reading.
        QTest::newRow("sensor open") << "open" << TrendProblem::None;
    }
    void missedRepliesAreGaps()
    {
        QFETCH(QString, how);
        QFETCH(TrendProblem, problem);
        ScheduleFixture f;
        f.schedule.Start();
        if (how == u"silent")
            f.At(FakeRequestLine::kReplyWaitMs + 1);
        else if (how == u"drop")
            f.Drop();
        else if (how == u"exception")
            f.Reply("018302");
        else
            f.Reply("010304F80000FD"); // CH1 -2048: the failed-sensor value
        QCOMPARE(f.samples.size(), 1);
        QCOMPARE(f.samples[0].problem, problem);
        if (how == u"open")
            QCOMPARE(Digits(f.samples[0].ch1), QStringLiteral("fault"));
        // Whatever went wrong, there must be no number to draw, also for the failed sensor, whose
        // sample has a reading but no value.
        QVERIFY(!ReadNumber(f.samples[0].ch1));
        // The schedule goes on; a reply that comes after the limit is not taken as the next read's.
        f.clock.Advance(2000);
        f.Reply(kBothReply);
        // Looks at the last sample, since the number of samples before it differs from case to
        // case.
        QCOMPARE(f.samples.last().problem, TrendProblem::None);
    }

    void closedPortAndSearchSendNothing_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<TrendProblem>("problem");
        QTest::addColumn<int>("samples");
        QTest::addColumn<TrendSchedule::State>("state");
        // With the port closed at the start nothing can be read: it says so once and stops.
        QTest::newRow("port closed") << false << false << TrendProblem::PortClosed << 1
                                     << TrendSchedule::State::Stopped;
        // A search is expected to end, so the schedule keeps running and records a gap at each
        // tick: 0, 1000, 2000 and 3000 ms make four samples by 3001.
        QTest::newRow("auto-search") << true << true << TrendProblem::SearchRunning << 4
                                     << TrendSchedule::State::Running;
    }
    void closedPortAndSearchSendNothing()
    {
        QFETCH(bool, open);
        QFETCH(bool, searching);
        QFETCH(TrendProblem, problem);
        QFETCH(int, samples);
        QFETCH(TrendSchedule::State, state);
        ScheduleFixture f;
        f.line.open = open;
        f.line.searching = searching;
        f.schedule.Start();
        f.At(3001);
        QVERIFY(f.line.sent.isEmpty());
        QCOMPARE(f.samples.size(), samples);
        QCOMPARE(f.samples.last().problem, problem);
        QCOMPARE(f.schedule.CurrentState(), state);
        QVERIFY(f.prompt.messages.isEmpty()); // no message box every interval
    }

    void aPortClosedWhileRunningLeavesGapsAndGoesOn()
    {
        ScheduleFixture f;
        f.schedule.Start();
        f.Reply(kBothReply);
        f.line.open = false; // the device went away
        f.At(2001);
        // One good sample from the start and a gap at 1000 and at 2000. A port that is closed at
        // the start stops the schedule, but one that closes later does not.
        QCOMPARE(f.samples.size(), 3);
        QCOMPARE(f.samples.last().problem, TrendProblem::PortClosed);
        QCOMPARE(f.schedule.CurrentState(), TrendSchedule::State::Running);
        f.line.open = true;
        f.At(3000);
        // The read at 3000 went out by itself once the port was open again; nobody had to start
        // the schedule anew.
        f.Reply(kBothReply);
        QCOMPARE(f.samples.last().problem, TrendProblem::None);
    }

    void theIntervalReachedIsReported_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<bool>("extras");
        QTest::addColumn<int>("replyAfterMs");
        QTest::addColumn<int>("reachedMs");
        // Each read is answered replyAfterMs after it went out; a round of three reads takes three times that.
        QTest::newRow("one read a round keeps 0.5 s") << 500 << false << 450 << 500;
        // A round of three reads takes 3 * 451 = 1353 ms, longer than the 500 ms asked for, so
        // 1353 is what is reached. At 2000 ms the same round fits and the interval holds.
        QTest::newRow("three reads a round at 0.5 s")
            << 500 << true << 450 << 3 * 451; // each reply heard 1 ms after it came
        QTest::newRow("three reads a round keep 2 s") << 2000 << true << 450 << 2000;
    }
    void theIntervalReachedIsReported()
    {
        QFETCH(int, intervalMs);
        QFETCH(bool, extras);
        QFETCH(int, replyAfterMs);
        QFETCH(int, reachedMs);
        ScheduleFixture f;
        f.schedule.SetInterval(intervalMs);
        f.schedule.SetExtras(extras, extras);
        QList<int> reported;
        // The signal may come with other values before the rounds settle, so the test keeps what
        // is reported and compares the last value.
        QObject::connect(&f.schedule, &TrendSchedule::IntervalReached, [&](int ms) { reported << ms; });
        f.schedule.Start();
        for (int i = 0; i < 30; ++i) {
            // Waits until a request is out before the delay starts to count. The limit of 60000 ms
            // makes a schedule that has stopped sending fail the test instead of hanging it.
            QVERIFY(f.clock.AdvanceUntil([&] { return f.line.awaiting; }, 60000));
            f.clock.Advance(replyAfterMs);
            // The reply is chosen by the request it answers, as a round with extras has three
            // kinds. Thirty replies make thirty rounds of one read or ten rounds of three.
            const QByteArray last = f.line.sent.last().request;
            f.Reply(last == kBoth ? kBothReply : last == kModule ? "0103020136" : "01030426AC26AC");
        }
        QVERIFY(!reported.isEmpty());
        QCOMPARE(f.schedule.ReachedIntervalMs(), reachedMs);
        QCOMPARE(reported.last(), reachedMs);
    }

    void aBadStationStopsWithoutSending()
    {
        ScheduleFixture f;
        // 256 does not fit the one byte a request has for the station.
        f.station = QStringLiteral("256");
        f.schedule.Start();
        QVERIFY(f.line.sent.isEmpty());
        const QList<OperatorMessage> badStation{{RefusalKind::BadField, PromptIcon::Warning, Field::Slaveaddr}};
        // Exactly one refusal, which names the field at fault. It comes as a signal, so whoever
        // shows the trend can decide how to tell the operator.
        QCOMPARE(f.refusals, badStation);
        QCOMPARE(f.schedule.CurrentState(), TrendSchedule::State::Stopped);
        // Five intervals later there is still no request, so no timer was left running.
        f.clock.Advance(5000);
        QVERIFY(f.line.sent.isEmpty());
    }

    void pauseAndResume()
    {
        ScheduleFixture f;
        f.schedule.Start();
        f.schedule.Pause();
        f.Reply(kBothReply); // the read under way still counts
        QCOMPARE(f.samples.size(), 1);
        // Paused, the ticks send nothing, and none are saved up for later.
        f.At(5000);
        QCOMPARE(f.line.sent.size(), 1);
        f.schedule.Start();
        QCOMPARE(f.line.sent.size(), 2); // resumes with a read at once
        f.Reply(kBothReply);
        // The time axis runs on through the pause: the sample stands at 5000, so the chart shows
        // the pause at its real length.
        QCOMPARE(f.samples[1].atMs, 5000);
        f.At(5999);
        QCOMPARE(f.line.sent.size(), 2);
        // After the resumed read at 5000 the next one follows a full interval later.
        f.At(6000);
        QCOMPARE(f.line.sent.size(), 3);
    }

    void stopForgetsTheReadUnderWay()
    {
        ScheduleFixture f;
        f.schedule.Start();
        // Unlike Pause, Stop gives up the read under way: its reply still comes in but makes no
        // sample.
        f.schedule.Stop();
        f.Reply(kBothReply);
        f.clock.Advance(5000);
        QVERIFY(f.samples.isEmpty());
        QCOMPARE(f.line.sent.size(), 1);
    }

    void aRestartWaitsForTheReplyOfTheStoppedRead()
    {
        ScheduleFixture f;
        f.schedule.Start();
        f.schedule.Stop();
        f.schedule.Start(); // the first read's reply is still on its way
        // Start does not send at once here. A second request now would meet the first one's reply,
        // which has the same form and could not be told apart.
        QCOMPARE(f.line.sent.size(), 1);
        f.Reply(kBothReply);
        QCOMPARE(f.line.sent.size(), 2);
        QVERIFY(f.samples.isEmpty()); // the stopped read's reply is not taken as the new one's
        f.Reply(kBothReply);
        QCOMPARE(f.samples.size(), 1);
    }

    void slowRoundsFoldTicksInsteadOfQueueing()
    {
        ScheduleFixture f;
        f.schedule.SetInterval(600);
        f.schedule.Start();
        // Ticks fall due at 600 and at 1200 while the first read still waits for its reply.
        f.At(FakeRequestLine::kReplyWaitMs); // two ticks pass while the module keeps silent
        QCOMPARE(f.line.sent.size(), 1);
        f.At(FakeRequestLine::kReplyWaitMs + 1);
        QCOMPARE(f.samples.size(), 1);
        QCOMPARE(f.line.sent.size(), 2); // one late read, not two
        f.Reply(kBothReply);
        f.At(1799);
        QCOMPARE(f.line.sent.size(), 2);
        // The late read does not move the beat: 1800 is the third multiple of 600, counted from
        // the start.
        f.At(1800);
        QCOMPARE(f.line.sent.size(), 3);
    }

    void recordRowsSpeakLikeTheCommandLine_data()
    {
        QTest::addColumn<QString>("ch1");
        QTest::addColumn<QString>("ch2");
        QTest::addColumn<TrendProblem>("problem");
        QTest::addColumn<QString>("row");

        // The two readings of a row may differ in scale: 25.3 is in tenths and 24.81 in
        // hundredths, and each keeps its own digits.
        QTest::newRow("values") << "25.3"
                                << "24.81" << TrendProblem::None << "2026-12-31T10:00:00.000Z,25.3,24.81,\n";
        QTest::newRow("no reply") << ""
                                  << "" << TrendProblem::NoReply << "2026-12-31T10:00:00.000Z,,,no reply\n";
        QTest::newRow("damaged") << ""
                                 << "" << TrendProblem::BadReply << "2026-12-31T10:00:00.000Z,,,a damaged reply\n";
        // A failed sensor writes "error" in its own column and is named in the error column; the
        // other channel keeps its value.
        QTest::newRow("open sensor") << "fault"
                                     << "25" << TrendProblem::None
                                     << "2026-12-31T10:00:00.000Z,error,25,CH1 sensor error\n";
        // Two faults share the one error column, joined by a semicolon, which needs no quotes in a
        // comma-separated row.
        QTest::newRow("both open") << "fault"
                                   << "fault" << TrendProblem::None
                                   << "2026-12-31T10:00:00.000Z,error,error,CH1 sensor error; CH2 sensor error\n";
    }
    void recordRowsSpeakLikeTheCommandLine()
    {
        QFETCH(QString, ch1);
        QFETCH(QString, ch2);
        QFETCH(TrendProblem, problem);
        QFETCH(QString, row);
        TrendSample s;
        // Only the fields a row needs are set. The row takes its time from the wall clock moment
        // and not from atMs.
        s.time = kStart;
        s.ch1 = ReadingOf(ch1);
        s.ch2 = ReadingOf(ch2);
        s.problem = problem;
        QCOMPARE(TemperatureRowText(TemperatureRowOf(s), {}), row);
    }

    void followsSeveralModulesOneAfterAnother()
    {
        ScheduleFixture f;
        // Answers the requests by itself in fake time, except for station 7, which is listed here
        // as silent.
        FakeLineModules bus(f.clock, f.line, {7});
        QVERIFY(f.schedule.SetStations({3, 7, 12}));
        f.schedule.Start();
        // Six samples are two rounds of three modules, so the test also sees the list begin again
        // at its head.
        QVERIFY(f.clock.AdvanceUntil([&] { return f.samples.size() == 6; }, 10000));
        QCOMPARE(StationsOf(f.samples), (QStringList{"3", "7!", "12", "3", "7!", "12"}));
        // The first byte is the station in hex, so 0C is module 12. The rest is the same read for
        // each module.
        QCOMPARE(f.Requests().mid(0, 6), Bodies({"03 03 00 28 00 02", "07 03 00 28 00 02", "0C 03 00 28 00 02",
                                                 "03 03 00 28 00 02", "07 03 00 28 00 02", "0C 03 00 28 00 02"}));
        QCOMPARE(bus.overlaps, 0);
        // Each module its own values; the silent one a gap of its own, not a stop.
        QCOMPARE(Digits(f.samples[0].ch1), QStringLiteral("25.3"));
        // The modules answer with different values, so a reply credited to the wrong station would
        // show here.
        QCOMPARE(Digits(f.samples[2].ch2), QStringLiteral("25.2"));
        QCOMPARE(f.samples[1].problem, TrendProblem::NoReply);
        QVERIFY(!f.samples[1].ch1);
        QCOMPARE(f.schedule.CurrentState(), TrendSchedule::State::Running);
        // The list's code stays out of the main window's fields.
        for (const auto& sent : f.line.sent)
            QCOMPARE(sent.code, TrendSchedule::kListCode);
        // Each sample at its own moment: the second module after the first one's reply.
        QCOMPARE(f.samples[0].atMs, 0);
        // The first reply was heard at 41, and the second module's read went out in that same
        // millisecond. A round has no common time stamp.
        QCOMPARE(f.samples[1].atMs, 41);
        QCOMPARE(f.samples[1].time, kStart.addMSecs(41));
    }

    void aListReadsTheExtrasAndTheModeOfEachModule()
    {
        ScheduleFixture f;
        FakeLineModules bus(f.clock, f.line);
        f.hundredths = true;
        f.schedule.SetExtras(true, false);
        // The list is read in the order given, 5 before 2; it is not sorted.
        QVERIFY(f.schedule.SetStations({5, 2}));
        f.schedule.Start();
        QVERIFY(f.clock.AdvanceUntil([&] { return f.samples.size() == 2; }, 10000));
        // A module's extras are read before the next module's turn, so each sample is complete
        // before the station changes.
        QCOMPARE(f.Requests(),
                 Bodies({"05 03 00 3c 00 02", "05 03 00 20 00 01", "02 03 00 3c 00 02", "02 03 00 20 00 01"}));
        QCOMPARE(StationsOf(f.samples), (QStringList{"5", "2"}));
        QCOMPARE(Digits(f.samples[0].ch1), QStringLiteral("25.05"));
        QCOMPARE(Digits(f.samples[1].ch2), QStringLiteral("24.02"));
        QVERIFY(f.samples[1].moduleTemperature);
        QCOMPARE(bus.overlaps, 0);
    }

    void aLineWideProblemIsAGapOfEveryModuleLeft_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<TrendProblem>("problem");
        QTest::newRow("port closed") << "closed" << TrendProblem::PortClosed;
        QTest::newRow("auto-search") << "search" << TrendProblem::SearchRunning;
    }
    void aLineWideProblemIsAGapOfEveryModuleLeft()
    {
        QFETCH(QString, what);
        QFETCH(TrendProblem, problem);
        ScheduleFixture f;
        FakeLineModules bus(f.clock, f.line);
        QVERIFY(f.schedule.SetStations({3, 7, 12}));
        f.schedule.Start();
        // After the first module of the second round, the line is lost.
        QObject::connect(&f.schedule, &TrendSchedule::SampleTaken, [&] {
            // The fixture connected its slot first, so this sample is already counted here. The
            // line is lost inside the signal, before the schedule turns to module 7. The
            // assignment closes the port in one case (open = false) and starts a search in the
            // other (searching = true).
            if (f.samples.size() == 4)
                (what == u"closed" ? f.line.open : f.line.searching) = what != u"closed";
        });
        QVERIFY(f.clock.AdvanceUntil([&] { return f.samples.size() == 6; }, 10000));
        // Modules 7 and 12 each get their own gap in the same round, so no curve is drawn on
        // across the time the line was gone.
        QCOMPARE(StationsOf(f.samples), (QStringList{"3", "7", "12", "3", "7!", "12!"}));
        QCOMPARE(f.samples[4].problem, problem);
        QCOMPARE(f.samples[5].problem, problem);
        QCOMPARE(f.line.sent.size(), 4); // nothing went out for 7 and 12
        QCOMPARE(f.schedule.CurrentState(), TrendSchedule::State::Running);
        // The line back: the next round reads all three again.
        (what == u"closed" ? f.line.open : f.line.searching) = what == u"closed";
        QVERIFY(f.clock.AdvanceUntil([&] { return f.samples.size() == 9; }, 10000));
        QCOMPARE(StationsOf(f.samples.mid(6)), (QStringList{"3", "7", "12"}));
        QCOMPARE(bus.overlaps, 0);
    }

    void aListStartedOnAClosedPortStops()
    {
        ScheduleFixture f;
        f.line.open = false;
        QVERIFY(f.schedule.SetStations({3, 7}));
        f.schedule.Start();
        f.At(3000);
        // Just one gap, for the first module: the schedule stops there instead of going through
        // the rest of the list.
        QCOMPARE(StationsOf(f.samples), QStringList{"3!"});
        QCOMPARE(f.schedule.CurrentState(), TrendSchedule::State::Stopped);
        QVERIFY(f.line.sent.isEmpty());
    }

    void aListIsCheckedBeforeItIsTaken_data()
    {
        QTest::addColumn<QList<int>>("stations");
        QTest::addColumn<bool>("taken");
        // An empty list is valid and means the station of the address box, as without a list.
        QTest::newRow("none: the address box") << QList<int>{} << true;
        QTest::newRow("one") << QList<int>{247} << true;
        QTest::newRow("eight") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << true;
        // A list holds at most eight stations.
        QTest::newRow("nine") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << false;
        // Stations run from 1 to 247. One bad entry refuses the whole list, even behind a good
        // one.
        QTest::newRow("broadcast") << QList<int>{3, 0} << false;
        QTest::newRow("reserved") << QList<int>{248} << false;
        QTest::newRow("twice") << QList<int>{3, 7, 3} << false;
    }
    void aListIsCheckedBeforeItIsTaken()
    {
        QFETCH(QList<int>, stations);
        QFETCH(bool, taken);
        ScheduleFixture f;
        // A list that is known to be good goes in first, so a refusal can be seen to leave it
        // untouched.
        QVERIFY(f.schedule.SetStations({9}));
        QCOMPARE(f.schedule.SetStations(stations), taken);
        QCOMPARE(f.schedule.Stations(), taken ? stations : QList<int>{9});
    }

    void aNewListTakesEffectAtTheNextRound()
    {
        ScheduleFixture f;
        FakeLineModules bus(f.clock, f.line);
        f.station = QStringLiteral("4");
        QVERIFY(f.schedule.SetStations({3, 7}));
        f.schedule.Start();
        QVERIFY(f.clock.AdvanceUntil([&] { return f.samples.size() == 1; }, 10000));
        // Module 3 has been read and 7 is still to come. The round under way keeps the old list,
        // so 7 is read before the address box takes over.
        QVERIFY(f.schedule.SetStations({})); // back to the address box, in the middle of a round
        QVERIFY(f.clock.AdvanceUntil([&] { return f.samples.size() == 3; }, 10000));
        QCOMPARE(StationsOf(f.samples), (QStringList{"3", "7", "地址"}));
        // The box says 4, and that station is read now. The sample itself carries no station,
        // which is why it was listed as 地址 above.
        QCOMPARE(f.line.sent.last().request, HexBody("04 03 00 28 00 02"));
        QCOMPARE(f.line.sent.last().code, 6); // the code of Command12 again
        QCOMPARE(Digits(f.samples[2].ch1), QStringLiteral("25.4"));
    }

    void stopInsideAListRoundEndsIt()
    {
        ScheduleFixture f;
        FakeLineModules bus(f.clock, f.line);
        QVERIFY(f.schedule.SetStations({3, 7, 12}));
        f.schedule.Start();
        QVERIFY(f.clock.AdvanceUntil([&] { return f.samples.size() == 1; }, 10000));
        f.schedule.Stop();
        f.clock.Advance(5000);
        QCOMPARE(f.samples.size(), 1);
        QCOMPARE(f.line.sent.size(), 2); // 7's request was out; its reply is not taken
        f.schedule.Start();
        QVERIFY(f.clock.AdvanceUntil([&] { return f.samples.size() == 4; }, 10000));
        // The new start begins at the head of the list with 3, not at 7 where the round was
        // stopped.
        QCOMPARE(StationsOf(f.samples.mid(1)), (QStringList{"3", "7", "12"}));
    }

    void recordRowsOfAListSayTheStation()
    {
        TrendSample s;
        s.time = kStart;
        s.station = 12;
        // A gap still names its module: the station column is filled while both temperatures stay
        // empty.
        s.problem = TrendProblem::NoReply;
        const TemperatureColumns list{false, false, true};
        QCOMPARE(TemperatureRowText(TemperatureRowOf(s), list),
                 QStringLiteral("2026-12-31T10:00:00.000Z,12,,,no reply\n"));
        s.problem = TrendProblem::None;
        s.ch1 = ReadingOf(QStringLiteral("25.3"));
        s.ch2 = ReadingOf(QStringLiteral("24.8"));
        QCOMPARE(TemperatureRowText(TemperatureRowOf(s), list),
                 QStringLiteral("2026-12-31T10:00:00.000Z,12,25.3,24.8,\n"));
    }

    void historyKeepsTheSpanAndItsSummary()
    {
        // Keeps 10000 ms of history and at most 100 points.
        TrendHistory h(10000, 100);
        h.Add(0, 20.0);
        h.Add(5000, std::nullopt);
        h.Add(6000, std::nullopt);
        h.Add(7000, 24.0);
        h.Add(8000, 22.0);
        // The points are 20, one gap, 24 and 22. The second gap in a row would add nothing to the
        // chart, so it takes no memory.
        QCOMPARE(h.Points().size(), 4u); // two gaps in a row are one
        // The gap splits the curve into one run with the point at 0 and one with 7000 and 8000.
        QCOMPARE(h.Runs().size(), 2);
        auto s = h.Summarise();
        QVERIFY(s);
        QCOMPARE(s->min, 20.0);
        QCOMPARE(s->max, 24.0);
        // Gaps do not count towards the mean: (20 + 24 + 22) / 3 = 22.
        QCOMPARE(s->mean, 22.0);
        // With the newest point at 10500 the span reaches back to 500, so the point at 0 and its
        // value of 20 drop out and the minimum rises to 22.
        h.Add(10500, 23.0); // 0 has left the span
        s = h.Summarise();
        QCOMPARE(s->min, 22.0);
        // The gap that now stands before the first value leaves no empty run.
        QCOMPARE(h.Runs().first().first(), QPointF(7000, 24.0));
        h.Clear();
        // Without values there is no summary, rather than one of zeros.
        QVERIFY(!h.Summarise());
    }

    void historyPiecesFromAMomentCutAtSteps_data()
    {
        QTest::addColumn<QString>("points"); // "atMs:value" or "atMs:-" for a gap
        QTest::addColumn<qint64>("fromMs");
        QTest::addColumn<QString>("pieces"); // the pieces' times, "|" between pieces
        // Steps of 1000 ms from 0.
        QTest::newRow("one step") << "100:1 400:2 900:3" << qint64(0) << "100 400 900";
        // The step ends at 1000. The last point before it, 900, also opens the next piece, so the
        // pieces drawn one by one still make an unbroken line.
        QTest::newRow("cut at a step, joined") << "100:1 900:2 1100:3 1500:4" << qint64(0) << "100 900|900 1100 1500";
        QTest::newRow("several steps") << "500:1 1500:2 2500:3" << qint64(0) << "500|500 1500|1500 2500";
        // Behind a gap the point is not repeated, as that would draw a line across the gap.
        QTest::newRow("a gap is no joint") << "500:1 900:- 1500:2 1700:3" << qint64(0) << "500|1500 1700";
        QTest::newRow("from the last point before")
            << "100:1 600:2 1100:3 1600:4" << qint64(1000) << "600|600 1100 1600";
        // Even when every point lies before the moment asked for, the last one is given, as a
        // start for the line to come.
        QTest::newRow("all before: the last one") << "100:1 600:2" << qint64(5000) << "600";
        // Steps before the origin are rounded down and not towards zero: -200 lies in the step
        // from -1000 to 0. Rounded towards zero it would share a step with 300 and the cut between
        // them would be lost.
        QTest::newRow("before the origin") << "-1500:1 -200:2 300:3" << qint64(-5000) << "-1500|-1500 -200|-200 300";
    }
    void historyPiecesFromAMomentCutAtSteps()
    {
        QFETCH(QString, points);
        QFETCH(qint64, fromMs);
        QFETCH(QString, pieces);
        TrendHistory h(100000);
        for (const QString& p : points.split(u' ')) {
            const QStringList parts = p.split(u':');
            // A dash stands for a gap, which is added as a moment without a value.
            h.Add(parts[0].toLongLong(), parts[1] == u"-" ? std::nullopt : std::optional<double>(parts[1].toDouble()));
        }
        QStringList shown;
        for (const QList<QPointF>& piece : h.Runs(fromMs, 0, 1000)) {
            QStringList times;
            // A point's x is a double; turned into a whole number it prints as plain milliseconds
            // and not in a rounded or exponent form.
            for (const QPointF& p : piece)
                times << QString::number(static_cast<qint64>(p.x()));
            shown << times.join(u' ');
        }
        QCOMPARE(shown.join(u'|'), pieces);
        // From before every point and in one step they are the runs of old.
        QCOMPARE(h.Runs(-10'000'000, -10'000'000, 100'000'000), h.Runs());
    }

    void historyIsBoundedHoweverLongItRuns()
    {
        TrendHistory h(3600 * 1000, 1000);
        // A point every 500 ms for nearly 14 hours. The span of one hour alone would hold 7200 of
        // them, so it is the limit of 1000 that has to take effect.
        for (int i = 0; i < 100000; ++i)
            h.Add(i * 500, i % 7 == 0 ? std::nullopt : std::optional<double>(i % 50));
        QVERIFY(h.Points().size() <= 1000u);
        // A shorter span trims at once, without waiting for the next point: 10000 ms at 500 ms
        // apart is 20 steps, so at most 21 points.
        h.SetSpan(10000);
        QVERIFY(h.Points().size() <= 21u);
    }
};

// Runs with a plain core application: the schedule and the history are tested without a window.
QTEST_GUILESS_MAIN(tst_trendschedule)
#include "tst_trendschedule.moc"
