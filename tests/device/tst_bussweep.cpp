// The sweep of a line's stations and the refresh of the modules found, over a
// request line the test plays as a bus of scripted modules, on a fake clock.

#include "BusSweep.h"
#include "FakeRequestLine.h"
#include "ManualClock.h"
#include "Module1.h"
#include "RegisterMap.h"

#include <QMap>
#include <QTest>

namespace {

// What a module at one station does with each request.
enum class Acts { Answers, Damaged, Refuses, OtherStation, DamagedOnce };

// The script for one station. The values are raw register contents and go out unscaled, so a ch1
// of 253 is sent as 253.
struct Scripted
{
    Acts acts = Acts::Answers;
    uint16_t id = 0;
    int16_t ch1 = 0, ch2 = 0;
    // Counted up before the reply is chosen, so DamagedOnce sees 1 at the first request and
    // damages only that one.
    int requests = 0;
};

// Answers each request 50 ms after it went out, as the modules on the line would.
struct Bus
{
    ManualClock& clock;
    FakeRequestLine& line;
    BusSweep& sweep;
    QMap<int, Scripted> modules;
    std::optional<std::pair<uint32_t, QByteArray>> due; // when, and the request frame
    int maxAwaiting = 0;

    // The slot captures this, so a Bus must stay where it was built: after a copy or move the
    // connection would still point at the old object.
    Bus(ManualClock& c, FakeRequestLine& l, BusSweep& s) : clock(c), line(l), sweep(s)
    {
        QObject::connect(&line, &RequestLine::FrameSent, &line, [this](const QByteArray& frame) {
            // A frame sent while the last one is still pending gives 2, and the maximum keeps it.
            // The tests expect 1: one request on the line at a time.
            maxAwaiting = std::max(maxAwaiting, due ? 2 : 1);
            due = std::make_pair(clock.Now() + 50, frame);
        });
    }

    // Moves the clock on by one millisecond and answers the pending frame once its time has come:
    // sent at 200, it is answered in the step that brings the clock to 250. A test that advances
    // the clock directly gets no replies from the modules.
    void Step()
    {
        clock.Advance(1);
        if (!due || clock.Now() < due->first)
            return;
        const QByteArray frame = due->second;
        // Emptied before the reply goes in: if the sweep sends its next frame from within Reply or
        // Drop, that frame fills due again, and a later reset would lose it.
        due.reset();
        const int station = static_cast<uint8_t>(frame[0]);
        // A station without a module uses up the frame in silence, so the sweep has to give it up
        // by waiting.
        if (!modules.contains(station))
            return;
        Scripted& m = modules[station];
        ++m.requests;
        // The address is in bytes 2 and 3, high byte first: 03 03 00 28 00 02 gives first 0x28 and
        // count 2. For the count the low byte is enough here.
        const uint16_t first =
            static_cast<uint16_t>((static_cast<uint8_t>(frame[2]) << 8) | static_cast<uint8_t>(frame[3]));
        const int count = static_cast<uint8_t>(frame[5]);
        // Told before the reply or the drop, so the sweep already has the arrival time when it
        // handles either.
        sweep.NoteBytes(clock.Now());
        switch (m.acts) {
        case Acts::Damaged: line.Drop(); return;
        case Acts::DamagedOnce:
            if (m.requests == 1) {
                line.Drop();
                return;
            }
            break;
        case Acts::Refuses:
            // fromHex skips the space, then the first byte is replaced by the station: station 4
            // sends 048302, function 3 with its high bit set and exception code 2.
            line.Reply(QByteArray::fromHex("0083 02").replace(0, 1, QByteArray(1, char(station))).toHex());
            return;
        default: break;
        }
        QByteArray body;
        body += static_cast<char>(m.acts == Acts::OtherStation ? station + 1 : station);
        body += '\x03';
        body += static_cast<char>(2 * count);
        for (int i = 0; i < count; ++i) {
            // A register not listed below reads as 0. Each value goes out high byte first: id 1003
            // as 03 EB, and a ch2 of -3 as FF FD through the unsigned cast.
            uint16_t v = 0;
            switch (first + i) {
            case Reg::HardwareId: v = m.id; break;
            case Reg::TemperatureTenths1: v = static_cast<uint16_t>(m.ch1); break;
            case Reg::TemperatureTenths2: v = static_cast<uint16_t>(m.ch2); break;
            case Reg::BaudCode: v = 5; break;
            case Reg::StopCode: v = 0; break;
            case Reg::ParityCode: v = 2; break;
            default: break;
            }
            body += static_cast<char>(v >> 8);
            body += static_cast<char>(v & 0xFF);
        }
        line.Reply(body.toHex());
    }

    // Steps until the sweep is idle and no frame is pending, or gives false after limitMs fake
    // milliseconds, so a sweep that never ends fails the test instead of hanging it.
    bool RunUntilIdle(int limitMs = 2'000'000)
    {
        for (int t = 0; t < limitMs; ++t) {
            Step();
            if (sweep.CurrentState() == BusSweep::State::Idle && !due)
                return true;
        }
        return false;
    }
};

// Reads items such as "3 2:damaged", a station with an optional kind. The values follow from the
// station, so a mix-up shows: station 3 gets id 1003, ch1 253 and ch2 -3. An empty text gives an
// empty bus.
QMap<int, Scripted> ParseBus(const QString& text)
{
    QMap<int, Scripted> bus;
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        Scripted m;
        // value(1) gives an empty string when there is no colon, and any kind not matched below, a
        // misspelt one too, means Answers.
        const QString kind = parts.value(1);
        m.acts = kind == "damaged"   ? Acts::Damaged
                 : kind == "refuses" ? Acts::Refuses
                 : kind == "other"   ? Acts::OtherStation
                 : kind == "flaky"   ? Acts::DamagedOnce
                                     : Acts::Answers;
        m.id = static_cast<uint16_t>(1000 + parts[0].toInt());
        m.ch1 = static_cast<int16_t>(250 + parts[0].toInt());
        m.ch2 = -static_cast<int16_t>(parts[0].toInt());
        bus.insert(parts[0].toInt(), m);
    }
    return bus;
}

// "3 id1003 251/-3 b5 s0 p2 41ms c5 d0 r0"
QString Summary(const BusModule& m)
{
    // An empty optional becomes "-", which keeps a value never read apart from one read as 0, such
    // as s0.
    const auto o = [](auto v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    // Each arg call fills the lowest-numbered marks left, so the arguments must stay in the order
    // of the marks.
    return QStringLiteral("%1 id%2 %3/%4 b%5 s%6 p%7 %8ms c%9 d%10 r%11")
        .arg(m.station)
        .arg(o(m.id), o(m.ch1), o(m.ch2), o(m.baudCode), o(m.stopCode), o(m.parityCode), o(m.replyMs))
        .arg(m.cleanReplies)
        .arg(m.damagedReplies)
        .arg(m.refusals);
}

// The order of the members matters: each is built from those above it, and bus, which refers to
// clock, line and sweep, is destroyed before them.
struct Fixture
{
    ManualClock clock;
    FakeRequestLine line{clock.NewTimer()};
    BusModules modules;
    BusSweep sweep{line, clock.MakeSeams(nullptr), modules};
    Bus bus{clock, line, sweep};
    QList<BusSweep::End> ends;
    QList<std::pair<int, int>> progress;

    Fixture()
    {
        sweep.SetLineShape([] { return LineShape{9600, false, LineCode::StopBits::One}; });
        QObject::connect(&sweep, &BusSweep::Ended, &line, [this](BusSweep::End e) { ends.append(e); });
        QObject::connect(&sweep, &BusSweep::Progress, &line, [this](int d, int t) { progress.append({d, t}); });
    }
};

} // namespace

// Qt Test runs each test slot once per row of the slot with the same name and _data, or once if
// there is none. Tests that need a bus build their own Fixture, so no state passes from one to the
// next.
class TestBusSweep : public QObject
{
    Q_OBJECT
private slots:
    void steps_data();
    void steps();
    void sweep_data();
    void sweep();
    void rangeChecks_data();
    void rangeChecks();
    void waitsForAButtonsReply();
    void aButtonOverOursAsksAgain();
    void cancelStopsSending();
    void closedPortEndsTheSweep();
    void refreshReadsOneModuleAfterAnother();
};

// The expected requests are written without a CRC. The first byte is the station in hex, so 247 is
// F7 and 12 is 0C.
void TestBusSweep::steps_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("request");
    QTest::newRow("id") << 3 << int(BusItem::Id) << "03 03 00 21 00 01";
    QTest::newRow("temperatures") << 247 << int(BusItem::Temperatures) << "F7 03 00 28 00 02";
    QTest::newRow("baud") << 12 << int(BusItem::Baud) << "0C 03 00 03 00 01";
    QTest::newRow("stop") << 12 << int(BusItem::Stop) << "0C 03 00 08 00 01";
    QTest::newRow("parity") << 1 << int(BusItem::Parity) << "01 03 00 09 00 01";
    QTest::newRow("fine temperatures") << 7 << int(BusItem::FineTemperatures) << "07 03 00 3C 00 02";
}

void TestBusSweep::steps()
{
    QFETCH(int, station);
    QFETCH(int, item);
    QFETCH(QString, request);
    QCOMPARE(StepFor(station, static_cast<BusItem>(item)).request, HexBody(request));
}

// The last column counts requests: one ID request per station in the range, four more
// (temperatures, baud, stop, parity) for a module that replies to it, and one more for a damaged
// reply. Three modules in 1 to 15 make 15 + 3 * 4 = 27.
void TestBusSweep::sweep_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("bus");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QList<int>>("shared");
    QTest::addColumn<int>("requests");

    // 41ms fits a reply 50 ms after sending: the request's 8 characters of 10 bits take about 8.3
    // ms at 9600 baud.
    QTest::newRow("three modules") << 1 << 15 << "3 7 12"
                                   << QStringList{"3 id1003 253/-3 b5 s0 p2 41ms c5 d0 r0",
                                                  "7 id1007 257/-7 b5 s0 p2 41ms c5 d0 r0",
                                                  "12 id1012 262/-12 b5 s0 p2 41ms c5 d0 r0"}
                                   << QList<int>{} << 15 + 3 * 4;
    QTest::newRow("only the range given")
        << 5 << 8 << "3 7 12" << QStringList{"7 id1007 257/-7 b5 s0 p2 41ms c5 d0 r0"} << QList<int>{} << 4 + 4;
    QTest::newRow("an empty line") << 1 << 4 << "" << QStringList{} << QList<int>{} << 4;
    // Two damaged replies in a row end the questions to station 2. It is still listed, without
    // values, and suspected of being shared.
    QTest::newRow("damaged twice: two modules on one address?")
        << 1 << 3 << "2:damaged" << QStringList{"2 id- -/- b- s- p- -ms c0 d2 r0"} << QList<int>{2} << 3 + 1;
    // The second ID request gets a clean reply, so d1 stays on record but the station is not
    // suspected.
    QTest::newRow("damaged once, then clean")
        << 1 << 2 << "2:flaky" << QStringList{"2 id1002 252/-2 b5 s0 p2 41ms c5 d1 r0"} << QList<int>{} << 2 + 1 + 4;
    QTest::newRow("another station's reply is damage")
        << 1 << 1 << "1:other" << QStringList{"1 id- -/- b- s- p- -ms c0 d2 r0"} << QList<int>{1} << 2;
    // A refusal proves that a module is there, so all five requests are made and refused. None
    // counts as damage, and no value is known.
    QTest::newRow("a refusing module is there")
        << 4 << 4 << "4:refuses" << QStringList{"4 id- -/- b- s- p- -ms c0 d0 r5"} << QList<int>{} << 5;
    QTest::newRow("the last station") << 247 << 247 << "247"
                                      << QStringList{"247 id1247 497/-247 b5 s0 p2 41ms c5 d0 r0"} << QList<int>{} << 5;
}

void TestBusSweep::sweep()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, bus);
    QFETCH(QStringList, found);
    QFETCH(QList<int>, shared);
    QFETCH(int, requests);

    Fixture f;
    f.bus.modules = ParseBus(bus);
    QVERIFY(f.sweep.Start(first, last));
    QVERIFY(f.bus.RunUntilIdle());
    QStringList got;
    QList<int> suspects;
    for (const BusModule& m : f.modules.Modules()) {
        got << Summary(m);
        if (f.modules.SuspectShared(m.station))
            suspects << m.station;
    }
    QCOMPARE(got, found);
    QCOMPARE(suspects, shared);
    QCOMPARE(f.line.sent.size(), requests);
    // Exactly 1 also shows that the bus saw a request at all, since the maximum starts at 0.
    QCOMPARE(f.bus.maxAwaiting, 1);
    for (const FakeRequestLine::Sent& s : f.line.sent)
        QCOMPARE(s.code, BusSweep::kCode);
    QCOMPARE(f.ends, QList<BusSweep::End>{BusSweep::End::Done});
    // Progress ends with done equal to the total, counted in stations of the range: 5 to 8 ends at
    // 4 of 4.
    QCOMPARE(f.progress.last(), std::make_pair(last - first + 1, last - first + 1));
    QCOMPARE(f.modules.SeveralModules(), found.size() > 1);
}

void TestBusSweep::rangeChecks_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("valid");
    QTest::newRow("whole") << 1 << 247 << true;
    QTest::newRow("one") << 9 << 9 << true;
    QTest::newRow("broadcast") << 0 << 5 << false;
    QTest::newRow("reserved") << 1 << 248 << false;
    QTest::newRow("backward") << 9 << 3 << false;
}

void TestBusSweep::rangeChecks()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, valid);
    Fixture f;
    QCOMPARE(BusSweep::ValidRange(first, last), valid);
    QCOMPARE(f.sweep.Start(first, last), valid);
    if (!valid)
        QVERIFY(f.line.sent.isEmpty());
}

void TestBusSweep::waitsForAButtonsReply()
{
    Fixture f;
    // The button's request has the same bytes as the sweep's first one, yet the sweep must still
    // send its own after the reply and not take this one for it.
    f.line.PressButton(7, QStringLiteral("01 03 00 21 00 01"));
    QVERIFY(f.sweep.Start(1, 2));
    f.clock.Advance(10);
    QVERIFY(f.line.sent.isEmpty());
    f.line.Reply("01030203E9");
    f.clock.Advance(1);
    QCOMPARE(f.line.sent.size(), 1);
    QCOMPARE(f.line.sent[0].request, HexBody("01 03 00 21 00 01"));
}

void TestBusSweep::aButtonOverOursAsksAgain()
{
    Fixture f;
    f.bus.modules = ParseBus("1");
    QVERIFY(f.sweep.Start(1, 1));
    QCOMPARE(f.line.sent.size(), 1);
    f.bus.due.reset(); // the module's reply is lost in the button's
    f.line.PressButton(9, QStringLiteral("01 03 00 01 00 01"));
    f.line.Reply("0103020001");
    QVERIFY(f.bus.RunUntilIdle());
    // The request whose reply was lost, the same request again, and the four further reads; the
    // button's request is not in sent.
    QCOMPARE(f.line.sent.size(), 1 + 1 + 4);
    QCOMPARE(f.line.sent[1].request, HexBody("01 03 00 21 00 01"));
    QCOMPARE(f.modules.Modules().size(), 1);
}

// The clock is advanced without Bus::Step, so no module answers and each request runs out its
// wait. After the cancel, 10 fake seconds must bring no fourth request.
void TestBusSweep::cancelStopsSending()
{
    Fixture f;
    QVERIFY(f.sweep.Start(1, 247));
    f.clock.AdvanceUntil([&] { return f.line.sent.size() == 3; }, 10'000);
    f.sweep.Cancel();
    f.clock.Advance(10'000);
    QCOMPARE(f.line.sent.size(), 3);
    QCOMPARE(f.sweep.CurrentState(), BusSweep::State::Idle);
    QCOMPARE(f.ends, QList<BusSweep::End>{BusSweep::End::Cancelled});
}

void TestBusSweep::closedPortEndsTheSweep()
{
    Fixture f;
    f.line.open = false;
    // Start checks the range, not the port: it still gives true here, and the closed port is
    // reported through Ended.
    QVERIFY(f.sweep.Start(1, 247));
    f.clock.Advance(10);
    QVERIFY(f.line.sent.isEmpty());
    QCOMPARE(f.ends, QList<BusSweep::End>{BusSweep::End::PortClosed});
}

void TestBusSweep::refreshReadsOneModuleAfterAnother()
{
    Fixture f;
    f.bus.modules = ParseBus("3 7");
    QVERIFY(f.sweep.Start(1, 8));
    QVERIFY(f.bus.RunUntilIdle());
    const qsizetype afterSweep = f.line.sent.size();
    // Changed after the sweep, so the new values can only come from a refresh.
    f.bus.modules[3].ch1 = 300;
    f.bus.modules[7].ch2 = -50;
    f.sweep.SetRefreshInterval(1000);
    // Long enough for one round, 1000 ms and two replies of 50 ms each, but too short for a second
    // round.
    for (int t = 0; t < 1200; ++t)
        f.bus.Step();
    // value() gives an empty entry when a request is missing, so the comparison below fails
    // instead of reading past the end.
    const QList<QByteArray> reads{f.line.sent.value(afterSweep).request, f.line.sent.value(afterSweep + 1).request};
    QCOMPARE(reads, (QList<QByteArray>{HexBody("03 03 00 28 00 02"), HexBody("07 03 00 28 00 02")}));
    QCOMPARE(f.line.sent.size(), afterSweep + 2);
    QCOMPARE(f.modules.At(3)->ch1, std::optional<int16_t>(300));
    QCOMPARE(f.modules.At(7)->ch2, std::optional<int16_t>(-50));
    QCOMPARE(f.bus.maxAwaiting, 1);
    // A refresh round that ends as planned is no news.
    QCOMPARE(f.ends.size(), 1);
    // An interval of 0 turns the refresh off: 3000 ms would otherwise hold further rounds.
    f.sweep.SetRefreshInterval(0);
    for (int t = 0; t < 3000; ++t)
        f.bus.Step();
    QCOMPARE(f.line.sent.size(), afterSweep + 2);
}

QTEST_GUILESS_MAIN(TestBusSweep)
#include "tst_bussweep.moc"
