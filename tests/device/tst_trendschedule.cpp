// The live trend's schedule on a fake clock and a played request line: reads at
// the interval, a button press between reads, missed replies as gaps, pause and
// resume, and the chart history that keeps memory level.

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
    if (!r)
        return QString();
    return r->sensorFault ? QStringLiteral("fault") : ReadingDigits(*r);
}

std::optional<Reading> ReadingOf(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (text == u"fault")
        return Reading::SensorFault();
    const qsizetype point = text.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    int divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    return Reading::Number(QString(text).remove(u'.').toInt(), divisor);
}

const QString kBoth = QStringLiteral("01 03 00 28 00 02");
const QString kBothHundredths = QStringLiteral("01 03 00 3c 00 02");
const QString kModule = QStringLiteral("01 03 00 20 00 01");
const QString kResistances = QStringLiteral("01 03 00 50 00 02");
const QDateTime kStart(QDate(2026, 12, 31), QTime(10, 0), Qt::UTC);
// CH1 25.3, CH2 24.8 in 0.1 degree.
const char* kBothReply = "01030400FD00F8";

struct ScheduleFixture
{
    ManualClock clock{1000};
    RecordingPrompt prompt;
    FakeRequestLine line{clock.NewTimer()};
    QString station = QStringLiteral("1");
    bool hundredths = false;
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
    QStringList Requests() const
    {
        QStringList r;
        for (const auto& s : line.sent)
            r << s.request;
        return r;
    }
};

} // namespace

Q_DECLARE_METATYPE(TrendSchedule::State)

class tst_trendschedule : public QObject
{
    Q_OBJECT

private slots:
    void readsAtTheIntervalWithTheButtonRequest()
    {
        ScheduleFixture f;
        f.schedule.Start();
        QCOMPARE(f.Requests(), QStringList{kBoth});
        QCOMPARE(f.line.sent.first().code, 6); // the code of Command12, so the main window decodes it too
        f.At(40);
        f.Reply(kBothReply);
        QCOMPARE(f.samples.size(), 1);
        QCOMPARE(Digits(f.samples[0].ch1), QStringLiteral("25.3"));
        QCOMPARE(Digits(f.samples[0].ch2), QStringLiteral("24.8"));
        QCOMPARE(f.samples[0].problem, TrendProblem::None);
        QCOMPARE(f.samples[0].time, kStart);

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
        QCOMPARE(f.Requests(), QStringList{kBothHundredths});
        f.Reply("01030409DD09C4"); // 2525, 2500
        QCOMPARE(Digits(f.samples[0].ch1), QStringLiteral("25.25"));
        QCOMPARE(Digits(f.samples[0].ch2), QStringLiteral("25"));
        QVERIFY(f.samples[0].hundredths);
    }

    void extrasAreReadOneAfterAnother()
    {
        ScheduleFixture f;
        f.schedule.SetExtras(true, true);
        f.schedule.Start();
        QCOMPARE(f.Requests(), QStringList{kBoth});
        f.Reply(kBothReply);
        QCOMPARE(f.Requests(), (QStringList{kBoth, kModule}));
        f.Reply("0103020136"); // 31.0
        QCOMPARE(f.Requests(), (QStringList{kBoth, kModule, kResistances}));
        QVERIFY(f.samples.isEmpty());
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
        QCOMPARE(f.line.sent.size(), 1);
        f.Reply("0103020000");
        QCOMPARE(f.line.sent.size(), 2); // the late read goes out as soon as the line is free
        f.Reply(kBothReply);
        QCOMPARE(f.samples.size(), 2);
        QCOMPARE(f.samples[1].problem, TrendProblem::None);
        QCOMPARE(f.samples[1].atMs, 1201);
        // The next read keeps the interval's beat.
        f.At(1999);
        QCOMPARE(f.line.sent.size(), 2);
        f.At(2000);
        QCOMPARE(f.line.sent.size(), 3);
    }

    void aButtonPressInsideARoundDelaysItsNextRead()
    {
        ScheduleFixture f;
        f.schedule.SetExtras(true, false);
        f.schedule.Start();
        f.line.Reply(kBothReply);
        f.line.PressButton(31, QStringLiteral("01 03 01 F4 00 01")); // before the round's next read went out
        f.clock.Advance(1);
        QCOMPARE(f.line.sent.size(), 1);
        f.Reply("0103020000");
        QCOMPARE(f.Requests(), (QStringList{kBoth, kModule}));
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
        QCOMPARE(f.samples[0].problem, TrendProblem::Interrupted);
        QVERIFY(!f.samples[0].ch1);
        // The two replies come together and fail the CRC; nothing is sent before.
        f.At(999);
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
        QVERIFY(!ReadNumber(f.samples[0].ch1));
        // The schedule goes on; a reply that comes after the limit is not taken as the next read's.
        f.clock.Advance(2000);
        f.Reply(kBothReply);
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
        QTest::newRow("port closed") << false << false << TrendProblem::PortClosed << 1 << TrendSchedule::State::Stopped;
        QTest::newRow("auto-search") << true << true << TrendProblem::SearchRunning << 4 << TrendSchedule::State::Running;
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
        QCOMPARE(f.samples.size(), 3);
        QCOMPARE(f.samples.last().problem, TrendProblem::PortClosed);
        QCOMPARE(f.schedule.CurrentState(), TrendSchedule::State::Running);
        f.line.open = true;
        f.At(3000);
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
        QTest::newRow("three reads a round at 0.5 s") << 500 << true << 450 << 3 * 451; // each reply heard 1 ms after it came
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
        QObject::connect(&f.schedule, &TrendSchedule::IntervalReached, [&](int ms) { reported << ms; });
        f.schedule.Start();
        for (int i = 0; i < 30; ++i) {
            QVERIFY(f.clock.AdvanceUntil([&] { return f.line.awaiting; }, 60000));
            f.clock.Advance(replyAfterMs);
            const QString last = f.line.sent.last().request;
            f.Reply(last == kBoth ? kBothReply : last == kModule ? "0103020136" : "01030426AC26AC");
        }
        QVERIFY(!reported.isEmpty());
        QCOMPARE(f.schedule.ReachedIntervalMs(), reachedMs);
        QCOMPARE(reported.last(), reachedMs);
    }

    void aBadStationStopsWithoutSending()
    {
        ScheduleFixture f;
        f.station = QStringLiteral("256");
        f.schedule.Start();
        QVERIFY(f.line.sent.isEmpty());
        const QList<OperatorMessage> badStation{{RefusalKind::BadField, PromptIcon::Warning, Field::Slaveaddr}};
        QCOMPARE(f.refusals, badStation);
        QCOMPARE(f.schedule.CurrentState(), TrendSchedule::State::Stopped);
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
        f.At(5000);
        QCOMPARE(f.line.sent.size(), 1);
        f.schedule.Start();
        QCOMPARE(f.line.sent.size(), 2); // resumes with a read at once
        f.Reply(kBothReply);
        QCOMPARE(f.samples[1].atMs, 5000);
        f.At(5999);
        QCOMPARE(f.line.sent.size(), 2);
        f.At(6000);
        QCOMPARE(f.line.sent.size(), 3);
    }

    void stopForgetsTheReadUnderWay()
    {
        ScheduleFixture f;
        f.schedule.Start();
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
        f.At(FakeRequestLine::kReplyWaitMs); // two ticks pass while the module keeps silent
        QCOMPARE(f.line.sent.size(), 1);
        f.At(FakeRequestLine::kReplyWaitMs + 1);
        QCOMPARE(f.samples.size(), 1);
        QCOMPARE(f.line.sent.size(), 2); // one late read, not two
        f.Reply(kBothReply);
        f.At(1799);
        QCOMPARE(f.line.sent.size(), 2);
        f.At(1800);
        QCOMPARE(f.line.sent.size(), 3);
    }

    void recordRowsSpeakLikeTheCommandLine_data()
    {
        QTest::addColumn<QString>("ch1");
        QTest::addColumn<QString>("ch2");
        QTest::addColumn<TrendProblem>("problem");
        QTest::addColumn<QString>("row");

        QTest::newRow("values") << "25.3"
                                << "24.81" << TrendProblem::None << "2026-12-31T10:00:00.000Z,25.3,24.81,\n";
        QTest::newRow("no reply") << ""
                                  << "" << TrendProblem::NoReply << "2026-12-31T10:00:00.000Z,,,no reply\n";
        QTest::newRow("damaged") << ""
                                 << "" << TrendProblem::BadReply << "2026-12-31T10:00:00.000Z,,,a damaged reply\n";
        QTest::newRow("open sensor") << "fault"
                                     << "25" << TrendProblem::None
                                     << "2026-12-31T10:00:00.000Z,error,25,CH1 sensor error\n";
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
        s.time = kStart;
        s.ch1 = ReadingOf(ch1);
        s.ch2 = ReadingOf(ch2);
        s.problem = problem;
        QCOMPARE(TemperatureRowText(TemperatureRowOf(s), {}), row);
    }

    void historyKeepsTheSpanAndItsSummary()
    {
        TrendHistory h(10000, 100);
        h.Add(0, 20.0);
        h.Add(5000, std::nullopt);
        h.Add(6000, std::nullopt);
        h.Add(7000, 24.0);
        h.Add(8000, 22.0);
        QCOMPARE(h.Points().size(), 4u); // two gaps in a row are one
        QCOMPARE(h.Runs().size(), 2);
        auto s = h.Summarise();
        QVERIFY(s);
        QCOMPARE(s->min, 20.0);
        QCOMPARE(s->max, 24.0);
        QCOMPARE(s->mean, 22.0);
        h.Add(10500, 23.0); // 0 has left the span
        s = h.Summarise();
        QCOMPARE(s->min, 22.0);
        QCOMPARE(h.Runs().first().first(), QPointF(7000, 24.0));
        h.Clear();
        QVERIFY(!h.Summarise());
    }

    void historyIsBoundedHoweverLongItRuns()
    {
        TrendHistory h(3600 * 1000, 1000);
        for (int i = 0; i < 100000; ++i)
            h.Add(i * 500, i % 7 == 0 ? std::nullopt : std::optional<double>(i % 50));
        QVERIFY(h.Points().size() <= 1000u);
        h.SetSpan(10000);
        QVERIFY(h.Points().size() <= 21u);
    }
};

QTEST_GUILESS_MAIN(tst_trendschedule)
#include "tst_trendschedule.moc"
