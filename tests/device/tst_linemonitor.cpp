// The line monitor cuts what the program wrote and read into frames, judges each
// one, times replies and counts per station; all on ticks the test gives.

#include "LineMonitor.h"
#include "Module1.h"

#include <QTest>

namespace {

// A script line: "out T HEX" (the CRC is added), "in T HEX" (as read; "~" adds the
// CRC of the bytes read since the last "~" or "out"), "idle T".
void Play(LineMonitor& m, const QStringList& script)
{
    // Collects the read bytes that the next "~" has to cover. It outlives a single script line, so
    // a reply split over two "in" lines still gets the CRC of the whole: "in 150 01 03" and "in
    // 153 02 12 34 ~" yield the CRC of 01 03 02 12 34. An "idle" leaves it untouched.
    QByteArray frame;
    for (const QString& line : script) {
        QStringList t = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString what = t.takeFirst();
        const uint32_t tick = t.takeFirst().toUInt();
        if (what == QLatin1String("idle")) {
            m.Idle(tick);
            continue;
        }
        QByteArray bytes;
        for (const QString& token : t) {
            if (token == QLatin1String("~")) {
                const QByteArray crc = WithCRC(frame).right(2);
                // The CRC goes into the bytes but not into the running frame, which starts afresh.
                // That lets one "in" line hold two complete frames, an echo and a reply, with a
                // "~" after each.
                bytes += crc;
                frame.clear();
            } else {
                const char b = static_cast<char>(token.toUInt(nullptr, 16));
                bytes += b;
                frame += b;
            }
        }
        if (what == QLatin1String("out")) {
            // The request's own bytes were gathered in the token loop above; without this the next
            // "~" would cover them as well as the reply.
            frame.clear();
            m.Sent(WithCRC(bytes), tick);
        } else {
            m.Received(bytes, tick);
        }
    }
}

// Gives each verdict the word used in the expected rows. There is no default case, so a compiler
// can warn when a new verdict has no name here.
QString VerdictName(LineVerdict v)
{
    switch (v) {
    case LineVerdict::Request: return "request";
    case LineVerdict::Ok: return "ok";
    case LineVerdict::Exception: return "exception";
    case LineVerdict::WrongStation: return "wrongstation";
    case LineVerdict::WrongFunction: return "wrongfunction";
    case LineVerdict::WrongCount: return "wrongcount";
    case LineVerdict::WrongEcho: return "wrongecho";
    case LineVerdict::BadCrc: return "badcrc";
    case LineVerdict::CutShort: return "cutshort";
    case LineVerdict::Echo: return "echo";
    case LineVerdict::EchoOrReply: return "echoorreply";
    case LineVerdict::Unasked: return "unasked";
    case LineVerdict::NoReply: return "noreply";
    }
    return "?";
}

// "in 150 ok +41 gap2:10 st1 len7"
QString Summary(const LineEntry& e)
{
    // The expected rows spell out the order and spacing of these parts, so a change here means
    // changing them too. Optional parts appear when they are set: a first reply carries its time,
    // an echo has none.
    QString s = e.direction == LineDirection::Out ? "out" : e.direction == LineDirection::In ? "in" : "none";
    s += QStringLiteral(" %1 %2").arg(e.tick).arg(VerdictName(e.verdict));
    if (e.verdict == LineVerdict::Exception)
        s += QStringLiteral(" code%1").arg(e.exceptionCode);
    if (e.replyAfterMs)
        s += QStringLiteral(" +%1").arg(*e.replyAfterMs);
    for (const LineGap& g : e.gaps)
        s += QStringLiteral(" gap%1:%2").arg(g.beforeByte).arg(g.ms);
    s += QStringLiteral(" st%1 len%2").arg(e.station).arg(e.bytes.size());
    return s;
}

// "1: 1/1/0/0/0 41/41/41": requests/replies/no reply/damaged/exceptions, reply min/mean/max.
QString StatsText(const QMap<int, StationStats>& stats)
{
    QStringList out;
    const auto opt = [](std::optional<int> v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    for (auto it = stats.begin(); it != stats.end(); ++it) {
        const StationStats& s = it.value();
        out << QStringLiteral("%1: %2/%3/%4/%5/%6 %7/%8/%9")
                   .arg(it.key())
                   .arg(s.requests)
                   .arg(s.replies)
                   .arg(s.noReply)
                   .arg(s.damaged)
                   .arg(s.exceptions)
                   .arg(opt(s.minReplyMs), opt(s.MeanReplyMs()), opt(s.maxReplyMs));
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

// The class has no fields, and each slot that needs a monitor makes its own, so a row inherits no
// learnt echo, counts or open request from an earlier one.
class TestLineMonitor : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void keepsAtMostItsBound();
    void writeCopies_data();
    void writeCopies();
    void learnsWhetherTheLineEchoes_data();
    void learnsWhetherTheLineEchoes();
    void clearForgetsEverything();
    void lineText_data();
    void lineText();
};

void TestLineMonitor::frames_data()
{
    QTest::addColumn<int>("readEveryMs");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("stats");

    // At 9600 8N1 the 8-byte request leaves the line 9 ms after it is written.
    const QString read1 = "out 100 01 03 00 21 00 01";
    // Eight characters of 10 bits at 9600 take 8.3 ms, rounded up to 9, so the request ends at 109
    // and the reply time is 150 - 109 = 41, not 50.
    QTest::newRow("reply in one piece") << 0 << 9600 << QStringList{read1, "in 150 01 03 02 12 34 ~"}
                                        << QStringList{"out 100 request st1 len8", "in 150 ok +41 st1 len7"}
                                        << "1: 1/1/0/0/0 41/41/41";
    // The gap is stored with the index of the byte it precedes: two bytes, 3 ms of silence, then
    // byte 2. The frame stays one. In the next row 2 ms are too short to be noted.
    QTest::newRow("reply with a silence inside")
        << 0 << 9600 << QStringList{read1, "in 150 01 03", "in 153 02 12 34 ~"}
        << QStringList{"out 100 request st1 len8", "in 150 ok +41 gap2:3 st1 len7"} << "1: 1/1/0/0/0 41/41/41";
    QTest::newRow("pieces close together are no silence")
        << 0 << 9600 << QStringList{read1, "in 150 01 03", "in 152 02 12 34 ~"}
        << QStringList{"out 100 request st1 len8", "in 150 ok +41 st1 len7"} << "1: 1/1/0/0/0 41/41/41";
    // Bytes from consecutive reads lie 50 ms apart simply because of the reading interval, so
    // those 50 ms say nothing about the line.
    QTest::newRow("reads every 50 ms: next read no silence")
        << 50 << 9600 << QStringList{read1, "in 150 01 03", "in 200 02 12 34 ~"}
        << QStringList{"out 100 request st1 len8", "in 150 ok +41 st1 len7"} << "1: 1/1/0/0/0 41/41/41";
    QTest::newRow("reads every 50 ms: a skipped read is a silence, held within the reply")
        << 50 << 9600 << QStringList{read1, "in 150 01 03", "in 250 02 12 34 ~"}
        << QStringList{"out 100 request st1 len8", "in 150 ok +41 gap2:100 st1 len7"} << "1: 1/1/0/0/0 41/41/41";
    // The hold is three intervals, 150 ms. At 350 the silence has lasted 200, so the first two
    // bytes are closed as cut short and the rest is judged alone. Both pieces count as damaged,
    // but the station gets one reply and one reply time.
    QTest::newRow("reads every 50 ms: a reply cut by a longer silence")
        << 50 << 9600 << QStringList{read1, "in 150 01 03", "idle 350", "in 400 02 12 34 ~", "idle 600"}
        << QStringList{"out 100 request st1 len8", "in 150 cutshort +41 st1 len2", "in 400 badcrc st1 len5"}
        << "1: 1/1/0/2/0 41/41/41";
    QTest::newRow("above 19200 the gap is fixed")
        << 0 << 115200 << QStringList{read1, "in 150 01 03", "in 151 02 12 34 ~"}
        << QStringList{"out 100 request st1 len8", "in 150 ok +49 st1 len7"} << "1: 1/1/0/0/0 49/49/49";
    // 83 is function 03 with the top bit set, followed by the exception code. A refusal is an
    // answer: it counts under replies and exceptions and not under damaged.
    QTest::newRow("exception") << 0 << 9600 << QStringList{read1, "in 140 01 83 02 ~"}
                               << QStringList{"out 100 request st1 len8", "in 140 exception code2 +31 st1 len5"}
                               << "1: 1/1/0/0/1 31/31/31";
    // A damaged answer still counts as a reply and still gives a time, so the replies and damaged
    // counts overlap.
    QTest::newRow("bad CRC") << 0 << 9600 << QStringList{read1, "in 150 01 03 02 12 34 00 00"}
                             << QStringList{"out 100 request st1 len8", "in 150 badcrc +41 st1 len7"}
                             << "1: 1/1/0/1/0 41/41/41";
    QTest::newRow("cut short, ended by silence")
        << 0 << 9600 << QStringList{read1, "in 150 01 03 02", "idle 153", "idle 160"}
        << QStringList{"out 100 request st1 len8", "in 150 cutshort +41 st1 len3"} << "1: 1/1/0/1/0 41/41/41";
    // The frame starts with 02, yet the entry and the counts go to station 1, the one that was
    // asked.
    QTest::newRow("another station answers")
        << 0 << 9600 << QStringList{read1, "in 150 02 03 02 12 34 ~"}
        << QStringList{"out 100 request st1 len8", "in 150 wrongstation +41 st1 len7"} << "1: 1/1/0/1/0 41/41/41";
    QTest::newRow("wrong count") << 0 << 9600 << QStringList{read1, "in 150 01 03 04 12 34 56 78 ~"}
                                 << QStringList{"out 100 request st1 len8", "in 150 wrongcount +41 st1 len9"}
                                 << "1: 1/1/0/1/0 41/41/41";
    // The echo has no reply time and does not use up the request, so the frame at 150 is still
    // judged as its answer.
    QTest::newRow("echo, then the reply")
        << 0 << 9600 << QStringList{read1, "in 110 01 03 00 21 00 01 ~", "in 150 01 03 02 12 34 ~"}
        << QStringList{"out 100 request st1 len8", "in 110 echo st1 len8", "in 150 ok +41 st1 len7"}
        << "1: 1/1/0/0/0 41/41/41";
    QTest::newRow("echo and reply in one read")
        << 0 << 9600 << QStringList{read1, "in 150 01 03 00 21 00 01 ~ 01 03 02 12 34 ~"}
        << QStringList{"out 100 request st1 len8", "in 150 echo st1 len8", "in 150 ok +41 st1 len7"}
        << "1: 1/1/0/0/0 41/41/41";
    // With reads at once an echo is read within 16 + 0 + 4 = 20 ms of the request's end. This copy
    // comes after 41, so it must be the reply.
    QTest::newRow("a write's reply repeats its request: not an echo")
        << 0 << 9600 << QStringList{"out 100 01 06 00 01 00 05", "in 150 01 06 00 01 00 05 ~"}
        << QStringList{"out 100 request st1 len8", "in 150 ok +41 st1 len8"} << "1: 1/1/0/0/0 41/41/41";
    // A write's reply is a copy of it. Reads every 50 ms: a copy read 20 ms after the
    // request's end may be an echo or a reply by its time alone.
    const QString write1 = "out 100 01 06 00 01 00 05";
    const QString copy = "01 06 00 01 00 05 ~";
    // The first copy arrives 1 ms after the request's end, sooner than the 3.5 characters (3.6 ms)
    // of silence a module keeps before it answers.
    QTest::newRow("a write's copy before the module could answer is its echo")
        << 0 << 9600 << QStringList{write1, "in 110 " + copy, "in 150 " + copy}
        << QStringList{"out 100 request st1 len8", "in 110 echo st1 len8", "in 150 ok +41 st1 len8"}
        << "1: 1/1/0/0/0 41/41/41";
    // At 330 the copy is 21 ms past the end at 309, inside the 70 ms in which an echo may be read.
    // The echo of the earlier read settles it, and the clean reply that followed that echo has not
    // undone the lesson. The mean is (91 + 71) / 2 = 81.
    QTest::newRow("a write on a line whose reads were echoed")
        << 50 << 9600 << QStringList{read1,
                                     "in 150 01 03 00 21 00 01 ~",
                                     "in 200 01 03 02 12 34 ~",
                                     "out 300 01 06 00 01 00 05",
                                     "in 330 " + copy,
                                     "in 380 " + copy}
        << QStringList{"out 100 request st1 len8", "in 150 echo st1 len8", "in 200 ok +91 st1 len7",
                       "out 300 request st1 len8", "in 330 echo st1 len8", "in 380 ok +71 st1 len8"}
        << "1: 2/2/0/0/0 71/81/91";
    // The limit runs 1500 ms from the request's end: 309 + 1500 = 1809. The entry has that tick
    // although the idle call comes at 2000. The echo does not count as an answer.
    QTest::newRow("a write on an echoing line that does not answer")
        << 50 << 9600 << QStringList{read1,
                                     "in 150 01 03 00 21 00 01 ~",
                                     "in 200 01 03 02 12 34 ~",
                                     "out 300 01 06 00 01 00 05",
                                     "in 330 " + copy,
                                     "idle 2000"}
        << QStringList{"out 100 request st1 len8", "in 150 echo st1 len8", "in 200 ok +91 st1 len7",
                       "out 300 request st1 len8", "in 330 echo st1 len8", "none 1809 noreply st1 len0"}
        << "1: 2/1/1/0/0 91/91/91";
    QTest::newRow("a write on a line whose reads came back without echo")
        << 50 << 9600 << QStringList{read1, "in 150 01 03 02 12 34 ~", "out 300 01 06 00 01 00 05", "in 330 " + copy}
        << QStringList{"out 100 request st1 len8", "in 150 ok +41 st1 len7", "out 300 request st1 len8",
                       "in 330 ok +21 st1 len8"}
        << "1: 2/2/0/0/0 21/31/41";
    // The first entry keeps its doubtful verdict; the second copy brings the reply and its time,
    // 180 - 109 = 71.
    QTest::newRow("a write, nothing known: said so, and a second copy shows the first was the echo")
        << 50 << 9600 << QStringList{write1, "in 130 " + copy, "in 180 " + copy}
        << QStringList{"out 100 request st1 len8", "in 130 echoorreply st1 len8", "in 180 ok +71 st1 len8"}
        << "1: 1/1/0/0/0 71/71/71";
    // The request stays out of both counts, so requests can exceed the sum of replies and no
    // reply.
    QTest::newRow("a write, nothing known, one copy: neither answered nor unanswered")
        << 50 << 9600 << QStringList{write1, "in 130 " + copy, "idle 2000"}
        << QStringList{"out 100 request st1 len8", "in 130 echoorreply st1 len8"} << "1: 1/0/0/0/0 -/-/-";
    QTest::newRow("a write's refusal is no copy: the reply")
        << 50 << 9600 << QStringList{write1, "in 130 01 86 02 ~"}
        << QStringList{"out 100 request st1 len8", "in 130 exception code2 +21 st1 len5"} << "1: 1/1/0/0/1 21/21/21";
    QTest::newRow("no reply within the limit")
        << 0 << 9600 << QStringList{read1, "idle 1000", "idle 1700"}
        << QStringList{"out 100 request st1 len8", "none 1609 noreply st1 len0"} << "1: 1/0/1/0/0 -/-/-";
    // A new request ends the wait for the old one. The missing reply is stamped 600, the tick of
    // the new request, and listed before it, under station 1.
    QTest::newRow("no reply before the next request")
        << 0 << 9600 << QStringList{read1, "out 600 03 03 00 21 00 01", "in 650 03 03 02 00 07 ~"}
        << QStringList{"out 100 request st1 len8", "none 600 noreply st1 len0", "out 600 request st3 len8",
                       "in 650 ok +41 st3 len7"}
        << "1: 1/0/1/0/0 -/-/-; 3: 1/1/0/0/0 41/41/41";
    QTest::newRow("broadcast expects no reply") << 0 << 9600 << QStringList{"out 100 00 06 00 01 00 05", "idle 3000"}
                                                << QStringList{"out 100 request st0 len8"} << "0: 1/0/0/0/0 -/-/-";
    // Without a request there is no station to charge, so the statistics stay empty even though
    // the entry shows station 1.
    QTest::newRow("bytes nobody asked for")
        << 0 << 9600 << QStringList{"in 50 01 03 02 12 34 ~"} << QStringList{"in 50 unasked st1 len7"} << "";
    // The request is already answered at 150, so the later frame adds to damaged but gives neither
    // a second reply nor a time.
    QTest::newRow("a second answer to one request")
        << 0 << 9600 << QStringList{read1, "in 150 01 03 02 12 34 ~", "in 200 01 03 02 12 35 00 00"}
        << QStringList{"out 100 request st1 len8", "in 150 ok +41 st1 len7", "in 200 badcrc st1 len7"}
        << "1: 1/1/0/1/0 41/41/41";
    QTest::newRow("reply times min mean max")
        << 0 << 9600
        << QStringList{read1,
                       "in 120 01 03 02 12 34 ~",
                       "out 300 01 03 00 21 00 01",
                       "in 360 01 03 02 12 34 ~",
                       "out 500 01 03 00 21 00 01",
                       "in 540 01 03 02 12 34 ~"}
        << QStringList{"out 100 request st1 len8", "in 120 ok +11 st1 len7",   "out 300 request st1 len8",
                       "in 360 ok +51 st1 len7",   "out 500 request st1 len8", "in 540 ok +31 st1 len7"}
        << "1: 3/3/0/0/0 11/31/51";
}

void TestLineMonitor::frames()
{
    QFETCH(int, readEveryMs);
    QFETCH(int, baud);
    QFETCH(QStringList, script);
    QFETCH(QStringList, entries);
    QFETCH(QString, stats);

    // The second argument is how long an unfinished frame is held, here three read intervals. The
    // line is set before the script is played because gaps and reply times are reckoned from the
    // baud rate.
    LineMonitor m(readEveryMs, readEveryMs == 0 ? 0 : 3 * readEveryMs);
    m.SetLine(LineShape{baud, false, LineCode::StopBits::One});
    Play(m, script);
    QStringList got;
    for (const LineEntry& e : m.Entries())
        got << Summary(e);
    QCOMPARE(got, entries);
    QCOMPARE(StatsText(m.Stats()), stats);
    QCOMPARE(m.TakeAdded(), qsizetype(entries.size()));
    // Taking the count also resets it, so a second call with nothing new in between gives 0.
    QCOMPARE(m.TakeAdded(), qsizetype(0));
}

void TestLineMonitor::writeCopies_data()
{
    QTest::addColumn<int>("afterEndMs"); // the copy's first read, after the request's reckoned end
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("readEveryMs");
    QTest::addColumn<int>("lineEchoes"); // -1 not known, 0 no, 1 yes
    QTest::addColumn<int>("copy");       // WriteCopy
    const int echo = int(WriteCopy::Echo), reply = int(WriteCopy::Reply), unknown = int(WriteCopy::Unknown);
    // 9600: 3.5 characters are 3.6 ms; an echo is read within 16 ms hand-over + the read interval + 4 ms.
    QTest::newRow("at once: echo, whatever is known") << 0 << 9600 << 50 << 0 << echo;
    QTest::newRow("within the module's silence") << 1 << 9600 << 50 << -1 << echo;
    // The change from echo to unknown is pinned between 1 and 2 ms, short of the full 3.6 ms, so a
    // copy becomes doubtful slightly before the silence is over.
    QTest::newRow("when the module may begin") << 2 << 9600 << 50 << -1 << unknown;
    QTest::newRow("in between, line echoes") << 30 << 9600 << 50 << 1 << echo;
    QTest::newRow("in between, line does not echo") << 30 << 9600 << 50 << 0 << reply;
    QTest::newRow("in between, not known") << 30 << 9600 << 50 << -1 << unknown;
    QTest::newRow("the last moment an echo is read") << 70 << 9600 << 50 << -1 << unknown;
    // The window closes at 16 + 50 + 4 = 70 ms. At 71 time outweighs knowledge: even on a line
    // known to echo, the copy is a reply.
    QTest::newRow("after any echo: reply, whatever is known") << 71 << 9600 << 50 << 1 << reply;
    QTest::newRow("reads at once: after any echo sooner") << 21 << 9600 << 0 << -1 << reply;
    // 3.5 characters at 1200 bit/s are 35 bits, or 29 ms, so 27 ms is still too early for a reply,
    // where at 9600 it would be in doubt.
    QTest::newRow("1200 bit/s: 29 ms of silence") << 27 << 1200 << 50 << -1 << echo;
}

void TestLineMonitor::writeCopies()
{
    QFETCH(int, afterEndMs);
    QFETCH(int, baud);
    QFETCH(int, readEveryMs);
    QFETCH(int, lineEchoes);
    QFETCH(int, copy);
    const LineShape line{baud, false, LineCode::StopBits::One};
    // Time and knowledge are judged in two steps: TimeOfCopy places the copy against the request's
    // end at 1000, and JudgeWriteCopy lets what is known of the line decide when the time leaves
    // it open.
    const CopyTime time = TimeOfCopy(1000 + static_cast<uint32_t>(afterEndMs), 1000, line, readEveryMs);
    const std::optional<bool> known = lineEchoes < 0 ? std::nullopt : std::optional<bool>(lineEchoes == 1);
    QCOMPARE(int(JudgeWriteCopy(time, known)), copy);
}

void TestLineMonitor::learnsWhetherTheLineEchoes_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("lineEchoes"); // -1 not known, 0 no, 1 yes
    const QString read1 = "out 100 01 03 00 21 00 01";
    QTest::newRow("nothing yet") << QStringList{read1} << -1;
    // A read's reply carries a byte count and data and so differs from this request; a copy can be
    // nothing but an echo.
    QTest::newRow("a read's echo") << QStringList{read1, "in 130 01 03 00 21 00 01 ~"} << 1;
    QTest::newRow("a read's clean reply first") << QStringList{read1, "in 150 01 03 02 12 34 ~"} << 0;
    QTest::newRow("a damaged reply tells nothing") << QStringList{read1, "in 150 01 03 02 12 34 00 00"} << -1;
    QTest::newRow("no reply tells nothing") << QStringList{read1, "idle 3000"} << -1;
    // The first request teaches an echo, the second is answered without one, and the newer finding
    // replaces the older.
    QTest::newRow("the latest request decides")
        << QStringList{read1, "in 130 01 03 00 21 00 01 ~", "in 180 01 03 02 12 34 ~", "out 300 01 03 00 21 00 01",
                       "in 350 01 03 02 12 34 ~"}
        << 0;
}

void TestLineMonitor::learnsWhetherTheLineEchoes()
{
    QFETCH(QStringList, script);
    QFETCH(int, lineEchoes);
    LineMonitor m(50, 150);
    m.SetLine(LineShape{9600, false, LineCode::StopBits::One});
    Play(m, script);
    QCOMPARE(m.LineEchoes(), lineEchoes < 0 ? std::nullopt : std::optional<bool>(lineEchoes == 1));
    m.Clear();
    QCOMPARE(m.LineEchoes(), std::nullopt);
}

void TestLineMonitor::keepsAtMostItsBound()
{
    LineMonitor m(0, 0, 3);
    Play(m, {"out 100 01 03 00 21 00 01", "in 150 01 03 02 12 34 ~", "out 200 02 03 00 21 00 01",
             "in 250 02 03 02 12 34 ~"});
    // Four entries are made, at 100, 150, 200 and 250; with a bound of 3 the oldest goes.
    QCOMPARE(m.Entries().size(), size_t(3));
    QCOMPARE(m.Entries().front().tick, 150u);
    QCOMPARE(m.Entries().back().tick, 250u);
    // The counts keep what the bounded list has let go.
    QCOMPARE(m.Stats().value(1).replies, 1);
    QCOMPARE(m.Stats().value(2).replies, 1);
}

void TestLineMonitor::clearForgetsEverything()
{
    LineMonitor m;
    Play(m, {"out 100 01 03 00 21 00 01", "in 150 01 03"});
    m.Clear();
    // The half frame and the request are gone: what follows is nobody's answer.
    Play(m, {"in 160 02 12 34 00 00", "idle 400"});
    // The idle at 400 closes the five bytes. Had the half frame survived Clear, they would have
    // completed it into a 7-byte answer.
    QCOMPARE(m.Entries().size(), size_t(1));
    QCOMPARE(m.Entries().front().verdict, LineVerdict::Unasked);
    QVERIFY(m.Stats().isEmpty());
}

void TestLineMonitor::lineText_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QByteArray>("bytes");
    // A flat list of pairs, byte index and then milliseconds, which lineText() turns into the
    // entry's gaps: {2, 12} is 12 ms of silence before byte 2.
    QTest::addColumn<QList<int>>("gapAtAndMs");
    QTest::addColumn<int>("replyAfterMs"); // -1 none
    QTest::addColumn<uint>("tick");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("text");

    // Tick 1000 is 08:00:00.000.
    QTest::newRow("request") << int(LineDirection::Out) << QByteArray::fromHex("010300210001d400") << QList<int>{} << -1
                             << 1250u << QString() << "08:00:00.250  →  01 03 00 21 00 01 D4 00";
    QTest::newRow("reply with silence") << int(LineDirection::In) << QByteArray::fromHex("0103021234b533")
                                        << QList<int>{2, 12} << 41 << 1291u << "正常"
                                        << "08:00:00.291  ←  01 03 |12 ms| 02 12 34 B5 33  +41 ms  正常";
    QTest::newRow("no reply") << int(LineDirection::None) << QByteArray() << QList<int>{} << -1 << 3000u << "无应答"
                              << "08:00:02.000  ·  无应答";
    // 16 hours and 5 ms after 08:00 is 24:00:00.005, so the printed time has to wrap to
    // 00:00:00.005.
    QTest::newRow("across midnight") << int(LineDirection::In) << QByteArray::fromHex("01") << QList<int>{} << -1
                                     << 1000u + 16 * 3600 * 1000 + 5 << "x"
                                     << "00:00:00.005  ←  01  x";
}

void TestLineMonitor::lineText()
{
    QFETCH(int, direction);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, gapAtAndMs);
    QFETCH(int, replyAfterMs);
    QFETCH(uint, tick);
    QFETCH(QString, word);
    QFETCH(QString, text);

    LineEntry e;
    e.direction = static_cast<LineDirection>(direction);
    e.bytes = bytes;
    e.tick = tick;
    for (qsizetype i = 0; i + 1 < gapAtAndMs.size(); i += 2)
        e.gaps.append({gapAtAndMs[i], gapAtAndMs[i + 1]});
    if (replyAfterMs >= 0)
        e.replyAfterMs = replyAfterMs;
    QCOMPARE(LineText(e, 1000, 8 * 3600 * 1000, word), text);
}

QTEST_GUILESS_MAIN(TestLineMonitor)
#include "tst_linemonitor.moc"
