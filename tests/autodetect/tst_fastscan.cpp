// The fast scan on the fake clock: what it tries in which order, what it reports,
// and how it ends; the plan and the reply search as tables.
#include "FastScan.h"
#include "ReadReply.h"
#include "ScriptedScanLine.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The data tables carry these types in QVariant, and the BytesHeard spy reads a LineSetting back
// with value<LineSetting>(); both need them known to the meta-type system.
Q_DECLARE_METATYPE(LineSetting)
Q_DECLARE_METATYPE(std::optional<LineSetting>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(QList<ScriptedModule>)

namespace {

// One stop bit unless a third argument says otherwise, so S(9600, O) and S(9600, O, 2) are two
// different settings in the expectations below.
constexpr LineSetting S(int rate, ScanParity p, int stop = 1) { return LineSetting{rate, p, stop}; }
constexpr auto N = ScanParity::None;
constexpr auto O = ScanParity::Odd;
constexpr auto E = ScanParity::Even;

// Plans are compared as text, so a failed comparison shows a setting such as "9600 even" and not a
// struct.
QStringList Texts(const QList<LineSetting>& settings)
{
    QStringList t;
    for (const LineSetting& s : settings)
        t.append(ScanPlan::SettingText(s));
    return t;
}

// A scan over scripted lines on a fake clock, with a memory in a private file.
struct Rig
{
    // The settings file lies in dir, so dir must be constructed before memory; the order of the
    // members below takes care of that.
    Rig() : memory(std::make_unique<QSettings>(dir.filePath(QStringLiteral("scan.ini")), QSettings::IniFormat))
    {
        // Scripted lines, timers and Now() all run on this one clock, so a written byte's time and
        // a deadline can be compared to the millisecond.
        lines.clock = &clock;
        ScanEnvironment env;
        // These lambdas and the connections below keep this Rig's address, so a Rig must stay
        // where it was built. A helper that hands one on has to return it by pointer.
        env.NewLine = [this] { return std::make_unique<ScriptedScanLine>(lines); };
        env.NewTimer = [this] { return clock.NewTimer(); };
        env.memory = &memory;
        env.Now = [this] { return clock.Now(); };
        scan = std::make_unique<FastScan>(env);
        QObject::connect(scan.get(), &FastScan::ModuleFound, [this](const FoundModule& m) { found.append(m); });
        QObject::connect(scan.get(), &FastScan::PortFailed, [this](const ScanTarget& t, const SerialError& e) {
            failed.append({t, e});
        });
        QObject::connect(scan.get(), &FastScan::Finished, [this] { ++finished; });
        QObject::connect(scan.get(), &FastScan::Cancelled, [this] { ++cancelled; });
        QObject::connect(scan.get(), &FastScan::Progress,
                         [this](int done, int total, const ScanTarget&, const LineSetting&, int) {
                             // Only the two counts are kept; the tests look at the last pair,
                             // which must be equal once a scan has finished.
                             progress.append({done, total});
                         });
    }
    // The limit is in milliseconds of the fake clock, not of real time. Nothing recorded is
    // cleared here: found, progress and the line's writes add up over several runs of one Rig, and
    // a test that wants only the second run's writes clears them itself.
    bool Run(const ScanOptions& options, int limitMs = 60000)
    {
        scan->Start(options);
        return clock.AdvanceUntil([this] { return !scan->Running(); }, limitMs);
    }
    // The settings written to one device, in order, each once.
    QStringList TriedOn(const QString& device) const
    {
        QStringList tried;
        for (const QString& w : lines.writes) {
            const QStringList parts = w.split(QLatin1Char('|'));
            // An entry begins with the device and the setting, split by '|'. Only neighbouring
            // repeats are merged, so a probe and the confirming reads after it at the same setting
            // count once, while a setting returned to later is listed again: "115200 none",
            // "115200 odd", "115200 none" stays three entries. Writes to other devices in between
            // split nothing, because the comparison is with this device's own last entry.
            if (parts[0] == device && (tried.isEmpty() || tried.last() != parts[1]))
                tried.append(parts[1]);
        }
        return tried;
    }

    // The order matters: members are destroyed from the last to the first, so the scan goes before
    // the memory, the lines and the clock it holds pointers to, and the settings file is let go
    // before its directory is removed.
    QTemporaryDir dir;
    ManualClock clock;
    ScriptedLines lines;
    ScanMemory memory;
    std::unique_ptr<FastScan> scan;
    QList<FoundModule> found;
    QList<QPair<ScanTarget, SerialError>> failed;
    QList<QPair<int, int>> progress;
    int finished = 0, cancelled = 0;
};

const QString kA = QStringLiteral("/dev/ttyA");
const QString kB = QStringLiteral("/dev/ttyB");
const QString kC = QStringLiteral("/dev/ttyC");

} // namespace

// Checks the plan, the deadlines, the setting texts and the reply search as plain tables first,
// then whole scans. Each scan test builds its own Rig, so the clock, the scripted devices and the
// remembered settings of one test never reach another. A scan test scripts its devices, fills the
// ScanOptions, lets the fake clock run until the scan stops, and then judges it by the signals
// received, the settings written and the times of the writes. Expected numbers of tries follow
// from the plan's order, so a change to that order or to the default rates and stop bits shifts
// many of them at once.
class tst_fastscan : public QObject
{
    Q_OBJECT
private slots:
    void ratesAreTheListedOnesWithALineCode()
    {
        // 56000 is not in the list, which is why "56000 none" is refused as a setting text further
        // down.
        QCOMPARE(ScanPlan::ScanRates(), (QList<int>{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}));
    }

    void planOrder_data()
    {
        QTest::addColumn<QList<int>>("rates");
        QTest::addColumn<std::optional<LineSetting>>("last");
        QTest::addColumn<QStringList>("expected");
        // Given in rising order on purpose of the expectations: the plan itself has to run from
        // the fastest rate down.
        const QList<int> few{1200, 9600, 115200};
        QTest::newRow("factory first, then fastest down")
            << few << std::optional<LineSetting>{}
            << QStringList{"9600 none", "115200 none", "115200 odd", "115200 even", "9600 odd",
                           "9600 even", "1200 none",   "1200 odd",   "1200 even"};
        // 1200 even is moved up, not added: it is gone from its place between 1200 none and 1200
        // odd's end of the list, and the plan still has 3 × 3 = 9 settings.
        QTest::newRow("last known second")
            << few << std::optional<LineSetting>{S(1200, E)}
            << QStringList{"9600 none", "1200 even", "115200 none", "115200 odd", "115200 even",
                           "9600 odd",  "9600 even", "1200 none",   "1200 odd"};
        // The factory setting and the last known one are the same here and must appear once, so
        // the order equals that of the first row.
        QTest::newRow("last known is the factory setting")
            << few << std::optional<LineSetting>{S(9600, N)}
            << QStringList{"9600 none", "115200 none", "115200 odd", "115200 even", "9600 odd",
                           "9600 even", "1200 none",   "1200 odd",   "1200 even"};
        // Neither the remembered 1200 odd nor the factory 9600 none is put in front when its rate
        // was not asked for; only the three parities at 115200 remain.
        QTest::newRow("last known outside the rates asked for")
            << QList<int>{115200} << std::optional<LineSetting>{S(1200, O)}
            << QStringList{"115200 none", "115200 odd", "115200 even"};
    }
    void planOrder()
    {
        QFETCH(QList<int>, rates);
        QFETCH(std::optional<LineSetting>, last);
        QFETCH(QStringList, expected);
        QCOMPARE(Texts(ScanPlan::PlanAttempts(rates, ScanPlan::AllParities(), last)), expected);
    }

    void planOrderWithStopBits_data()
    {
        QTest::addColumn<QList<int>>("stopBits");
        QTest::addColumn<std::optional<LineSetting>>("last");
        QTest::addColumn<QStringList>("expected");
        const QString two = QStringLiteral(", 2 stop bits");
        // The whole plan at one stop bit comes before the first setting at two. The factory
        // setting means one stop bit, so "9600 none" with two stays in its ordinary place near the
        // end.
        QTest::newRow("one stop bit, then two")
            << QList<int>{1, 2} << std::optional<LineSetting>{}
            << QStringList{"9600 none",         "115200 none",      "115200 odd",      "9600 odd",
                           "115200 none" + two, "115200 odd" + two, "9600 none" + two, "9600 odd" + two};
        // Stop bits are part of a setting's identity: 9600 odd with two stop bits moves to second
        // place, while 9600 odd with one keeps its own try in fifth.
        QTest::newRow("last known at two stop bits comes second")
            << QList<int>{1, 2} << std::optional<LineSetting>{S(9600, O, 2)}
            << QStringList{"9600 none", "9600 odd" + two,    "115200 none",      "115200 odd",
                           "9600 odd",  "115200 none" + two, "115200 odd" + two, "9600 none" + two};
        // The remembered 9600 none has one stop bit, which is not among those asked for, so it is
        // dropped like the factory setting and the order is simply fastest down.
        QTest::newRow("two stop bits only: no factory setting")
            << QList<int>{2} << std::optional<LineSetting>{S(9600, N)}
            << QStringList{"115200 none" + two, "115200 odd" + two, "9600 none" + two, "9600 odd" + two};
    }
    void planOrderWithStopBits()
    {
        QFETCH(QList<int>, stopBits);
        QFETCH(std::optional<LineSetting>, last);
        QFETCH(QStringList, expected);
        QCOMPARE(Texts(ScanPlan::PlanAttempts({9600, 115200}, {N, O}, last, stopBits)), expected);
    }

    void moduleRatesLeaveOutWhatNoModuleRuns()
    {
        // These are the ScanRates without 300. As the defaults of ScanOptions, together with both
        // stop bits, they set the totals of the scans below: 54 tries for one port, 108 for two,
        // 162 for three.
        QCOMPARE(ScanPlan::ModuleRates(), (QList<int>{600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}));
        QCOMPARE(ScanOptions().rates, ScanPlan::ModuleRates());
        QCOMPARE(ScanOptions().stopBits, (QList<int>{1, 2}));
    }
    void theFullPlanHasThirtySettingsEachOnce()
    {
        // 10 rates × 3 parities. The last known setting lies inside the plan, so adding it without
        // removing it from its old place would give 31.
        const auto plan = ScanPlan::PlanAttempts(ScanPlan::ScanRates(), ScanPlan::AllParities(), S(57600, O));
        QCOMPARE(plan.size(), 30);
        const QStringList texts = Texts(plan);
        // The size alone would not notice one setting doubled and another lost; the set does.
        QCOMPARE(QSet<QString>(texts.begin(), texts.end()).size(), 30);
    }

    void hintPromotesTheRateThenItsNeighbours_data()
    {
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("hintedRate");
        // From the pending list in the test: both 4800 settings come first, then those of the
        // neighbouring rates 9600 and 2400, and 115200 none and 300 none follow in the order they
        // had.
        QTest::newRow("middle rate") << QStringList{"4800 odd",  "4800 even",   "9600 odd",
                                                    "2400 none", "115200 none", "300 none"}
                                     << 4800;
        QTest::newRow("lowest rate") << QStringList{"300 none",  "115200 none", "4800 odd",
                                                    "4800 even", "9600 odd",    "2400 none"}
                                     << 300;
    }
    void hintPromotesTheRateThenItsNeighbours()
    {
        QFETCH(QStringList, expected);
        QFETCH(int, hintedRate);
        const QList<int> rates{300, 2400, 4800, 9600, 115200};
        QList<LineSetting> pending{S(115200, N), S(9600, O), S(4800, O), S(4800, E), S(2400, N), S(300, N)};
        // Reorders the list in place. Neighbours are the entries next to the hinted rate in rates,
        // not rates within some distance: for 4800 they are 2400 and 9600.
        ScanPlan::PromoteNeighbours(pending, S(hintedRate, N), rates);
        if (hintedRate == 300) // 300's only neighbour is 2400
            expected = QStringList{"300 none", "2400 none", "115200 none", "9600 odd", "4800 odd", "4800 even"};
        QCOMPARE(Texts(pending), expected);
    }

    void deadlines_data()
    {
        QTest::addColumn<LineSetting>("setting");
        QTest::addColumn<int>("firstByteMs");
        QTest::addColumn<int>("restOf15Ms");
        // 8 request characters + 3.5 characters (1.75 ms above 19200), rounded up, + 10 ms.
        QTest::newRow("9600 none") << S(9600, N) << 12 + 10 << 20 + 10;
        // A parity bit makes 11 bits a character: 8 × 11 / 115.2 + 1.75 = 2.51, so 3 ms; 15 × 11 /
        // 115.2 + 1.75 = 3.18, so 4 ms.
        QTest::newRow("115200 odd") << S(115200, O) << 3 + 10 << 4 + 10;
        // At a slow rate the characters are nearly the whole deadline: 11.5 × 11 / 0.3 = 421.7 ms
        // for the request and the silence after it, against a margin of 10 ms.
        QTest::newRow("300 even") << S(300, E) << 422 + 10 << 679 + 10;
        // 12 bits a character: 8 × 12 / 38.4 + 1.75 = 4.25; 15 × 12 / 38.4 + 1.75 = 6.44.
        QTest::newRow("38400 odd, 2 stop bits") << S(38400, O, 2) << 5 + 10 << 7 + 10;
        // The second stop bit makes 11 bits without parity: 11.5 × 11 / 9.6 = 13.2, rounded up to
        // 14, where one stop bit gives 12.
        QTest::newRow("9600 none, 2 stop bits") << S(9600, N, 2) << 14 + 10 << 22 + 10;
        QTest::newRow("19200 none: 3.5 characters still") << S(19200, N) << 6 + 10 << 10 + 10;
    }
    void deadlines()
    {
        QFETCH(LineSetting, setting);
        QFETCH(int, firstByteMs);
        QFETCH(int, restOf15Ms);
        QCOMPARE(ScanPlan::FirstByteDeadlineMs(8, setting, 10), firstByteMs);
        // 15 is the length of a reply with five registers: station, function, byte count, 10 data
        // bytes and 2 of CRC.
        QCOMPARE(ScanPlan::RestDeadlineMs(15, setting, 10), restOf15Ms);
    }

    void settingText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ok") << "115200 odd" << true;
        // Parity is read in either case but written back in lower case, hence the toLower() in the
        // comparison.
        QTest::newRow("upper case parity") << "9600 EVEN" << true;
        QTest::newRow("rate without a line code") << "56000 none" << false;
        QTest::newRow("unknown parity") << "9600 mark" << false;
        // Two stop bits are understood only as the phrase ", 2 stop bits"; a bare number after the
        // parity makes the text invalid.
        QTest::newRow("extra word") << "9600 none 2" << false;
        QTest::newRow("two stop bits") << "38400 odd, 2 stop bits" << true;
        QTest::newRow("two stop bits named twice") << "38400 odd, 2 stop bits, 2 stop bits" << false;
        QTest::newRow("empty") << "" << false;
    }
    void settingText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // Text that cannot be read gives an empty optional, not a default setting. Valid text must
        // also survive the way back through SettingText.
        const auto parsed = ScanPlan::ParseSettingText(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(ScanPlan::SettingText(*parsed), text.toLower());
    }

    void replySearch_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("station");
        QTest::addColumn<bool>("found");
        // Station 00, function 03, byte count 0a, then the registers 7, 1, 0, 5, 0 with the high
        // byte first; WithCRC adds the last two of the 15 bytes.
        const QByteArray reply = WithCRC(QByteArray::fromHex("00030a00070001000000050000"));
        QTest::newRow("the reply") << reply << 0 << true;
        // The reply need not begin at the first byte: leftovers in front of it are skipped, and
        // noise after it does no harm.
        QTest::newRow("after stale bytes") << QByteArray::fromHex("ff00") + reply << 0 << true;
        QTest::newRow("followed by noise") << reply + QByteArray::fromHex("55") << 0 << true;
        QTest::newRow("one byte short") << reply.chopped(1) << 0 << false;
        // One flipped bit in the last CRC byte, with everything else right, is enough to refuse
        // the frame.
        QTest::newRow("bad CRC") << reply.chopped(1) + QByteArray(1, reply.back() ^ 1) << 0 << false;
        QTest::newRow("another station") << reply << 1 << false;
        // An exception answers with the function's top bit set, 83 for 03. Its CRC is right, so it
        // is turned down for what it says and not as damage.
        QTest::newRow("exception") << WithCRC(QByteArray::fromHex("008302")) << 0 << false;
        // A sound frame with a correct CRC, but with 8 data bytes: four registers where five were
        // asked for.
        QTest::newRow("wrong byte count") << WithCRC(QByteArray::fromHex("0003080007000100000005")) << 0 << false;
        QTest::newRow("empty") << QByteArray() << 0 << false;
    }
    void replySearch()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, station);
        QFETCH(bool, found);
        const auto registers = ReadReply::Find(bytes, static_cast<uint8_t>(station), 5);
        QCOMPARE(registers.has_value(), found);
        if (found)
            QCOMPARE(*registers, (QList<uint16_t>{7, 1, 0, 5, 0}));
    }
    void requestIsTheProbeFrame()
    {
        // Five registers from address 0 of station 0. With its CRC the frame has 8 bytes, the
        // request length that the deadline table reckons with.
        QCOMPARE(GetHEXString(ReadReply::Request(0, 0, 5)), GetHEXString(WithCRC(QByteArray::fromHex("000300000005"))));
    }

    // A line whose settings are its server's answers at whatever is tried: only
    // the stations are tried, at the first setting, and the scan says so.
    void aLineWhoseServerKeepsTheSettingsIsTriedByStationOnly()
    {
        Rig rig;
        ScriptedDevice& device = rig.lines.devices[kA];
        // From here on the line does not take the settings written to it, so a second rate or
        // parity would only repeat the first try.
        device.setsLine = false;
        device.modules = {ScriptedModule{S(9600, N), 4, 0x3A7F, 0}};
        QSignalSpy fixed(rig.scan.get(), &FastScan::LineSettingsFixed);
        ScanOptions options;
        options.targets = {{1, kA}};
        QVERIFY(rig.Run(options));
        // Said once for the port, not again with each station or write.
        QCOMPARE(fixed.size(), 1);
        QCOMPARE(rig.found.size(), 1);
        QCOMPARE(rig.TriedOn(kA), QStringList{ScanPlan::SettingText(S(9600, N))});
        // The settings passed over must not leave the progress short of its end.
        QCOMPARE(rig.scan->Done(), rig.scan->Total());
    }

    // The adapter holds each reply back before handing it over: the try waits for it,
    // and no reply is taken for noise at the next try.
    void aReplyHeldByTheAdapterIsThatTrysReply_data()
    {
        QTest::addColumn<LineSetting>("module");
        QTest::addColumn<int>("handOverMs");
        QTest::addColumn<bool>("lineTells");
        QTest::addColumn<int>("tries");
        QTest::newRow("factory setting, 16 ms told") << S(9600, N) << 16 << true << 1;
        // A line that tells nothing about its hand-over is still given enough time for 16 ms on
        // the very first try, before anything could be measured.
        QTest::newRow("factory setting, 16 ms not told") << S(9600, N) << 16 << false << 1;
        // Factory setting, then three parities each at 115200, 57600 and 38400, then 19200 none
        // and 19200 odd: 1 + 9 + 2.
        QTest::newRow("19200 odd, 16 ms told") << S(19200, O) << 16 << true << 12;
        QTest::newRow("115200 none, 16 ms not told") << S(115200, N) << 16 << false << 2;
        // All 27 settings at one stop bit come first; at two stop bits follow three at 115200,
        // three at 57600, and 38400 none and odd.
        QTest::newRow("38400 odd, 2 stop bits, 16 ms") << S(38400, O, 2) << 16 << true << 9 * 3 + 3 + 5;
        // 1 factory setting, 12 at the four rates above 9600, the 2 parities left at 9600, 3 each
        // at 4800 and 2400, and 3 at 1200 with even as the last.
        QTest::newRow("low latency: 1 ms told") << S(1200, E) << 1 << true << 24;
    }
    void aReplyHeldByTheAdapterIsThatTrysReply()
    {
        QFETCH(LineSetting, module);
        QFETCH(int, handOverMs);
        QFETCH(bool, lineTells);
        QFETCH(int, tries);
        Rig rig;
        ScriptedDevice& device = rig.lines.devices[kA];
        // The module's own stop code has to agree with the line setting it answers at, or
        // RegistersDiffer below would be true.
        device.modules = {ScriptedModule{module, 4, 0x3A7F, module.stopBits == 2 ? 2 : 0}};
        device.handOverMs = handOverMs;
        device.tellsHandOver = lineTells;
        QSignalSpy heard(rig.scan.get(), &FastScan::BytesHeard);
        ScanOptions options;
        options.targets = {{1, kA}};
        QVERIFY(rig.Run(options));
        QCOMPARE(rig.found.size(), 1);
        QCOMPARE(rig.found[0].setting, module);
        QCOMPARE(rig.found[0].replyMs, 5 + handOverMs); // the scripted module's delay and the hand-over
        QVERIFY(!RegistersDiffer(rig.found[0]));
        QCOMPARE(rig.TriedOn(kA).size(), tries);
        QCOMPARE(rig.TriedOn(kA).last(), ScanPlan::SettingText(module));
        // A reply that missed its try would arrive during the next one and be reported as bytes
        // heard, so an empty spy shows that each try waited long enough.
        QCOMPARE(heard.size(), 0);
        QCOMPARE(rig.memory.Last(kA), std::optional<LineSetting>(module));
    }

    // A reply later than its try allowed is heard at the next try, and is no reply
    // there: the setting before is tried once more, with more time, and found.
    void aReplyLaterThanItsTryIsFoundOnASecondTry_data()
    {
        QTest::addColumn<LineSetting>("module");
        QTest::addColumn<QStringList>("lastTries");
        const QString two = QStringLiteral(", 2 stop bits");
        // The middle entry is the try during which the late reply arrives; the scan then goes back
        // one setting instead of going on.
        QTest::newRow("38400 odd, 2 stop bits")
            << S(38400, O, 2) << QStringList{"38400 odd" + two, "38400 even" + two, "38400 odd" + two};
        QTest::newRow("115200 none") << S(115200, N) << QStringList{"115200 none", "115200 odd", "115200 none"};
    }
    void aReplyLaterThanItsTryIsFoundOnASecondTry()
    {
        QFETCH(LineSetting, module);
        QFETCH(QStringList, lastTries);
        Rig rig;
        ScriptedDevice& device = rig.lines.devices[kA];
        device.modules = {ScriptedModule{module, 4, 0x3A7F, module.stopBits == 2 ? 2 : 0}};
        device.handOverMs = 16;
        // Comes on top of the 16 ms of hand-over, which puts the reply beyond what a first try
        // waits for.
        device.lateMs = 15;
        ScanOptions options;
        options.targets = {{1, kA}};
        QVERIFY(rig.Run(options));
        QCOMPARE(rig.found.size(), 1);
        QCOMPARE(rig.found[0].setting, module);
        // Only the end of the list is compared. The repeated setting shows up twice because
        // another one was tried in between.
        QCOMPARE(rig.TriedOn(kA).mid(rig.TriedOn(kA).size() - lastTries.size()), lastTries);
        // The try added to the plan is counted in its total.
        QCOMPARE(rig.scan->Done(), rig.scan->Total());
        QCOMPARE(rig.scan->Total(), 54 + 1);
    }

    // A module found at two stop bits is tried right after the factory setting next time.
    void twoStopBitsAreRememberedWithTheRest()
    {
        Rig rig;
        rig.lines.devices[kA].modules = {ScriptedModule{S(38400, O, 2), 1, 7, 2}};
        ScanOptions options;
        options.targets = {{1, kA}};
        QVERIFY(rig.Run(options));
        // Leaves only the second run's writes to look at. The finds are not cleared, so there are
        // two of them at the end.
        rig.lines.writes.clear();
        QVERIFY(rig.Run(options));
        // The memory belongs to the Rig and outlasts a run. Without it, 38400 odd with two stop
        // bits would come only after all 27 settings at one stop bit.
        QCOMPARE(rig.TriedOn(kA), (QStringList{"9600 none", "38400 odd, 2 stop bits"}));
        QCOMPARE(rig.found.size(), 2);
    }

    // A two-wire adapter gives back the request: that alone is no noise, and a reply after it counts.
    void theRequestsEchoIsNeitherNoiseNorAReply()
    {
        Rig rig;
        rig.lines.devices[kA].echo = true;
        rig.lines.devices[kB].echo = true;
        rig.lines.devices[kB].modules = {ScriptedModule{S(19200, E)}};
        QSignalSpy heard(rig.scan.get(), &FastScan::BytesHeard);
        ScanOptions options;
        options.targets = {{1, kA}, {2, kB}};
        // With one stop bit only, the port without a module gets 9 × 3 = 27 tries, checked below:
        // its echoes neither cut the plan short nor add a try.
        options.stopBits = {1};
        QVERIFY(rig.Run(options));
        QCOMPARE(heard.size(), 0);
        QCOMPARE(rig.TriedOn(kA).size(), 27);
        QCOMPARE(rig.found.size(), 1);
        QCOMPARE(rig.found[0].setting, S(19200, E));
    }

    // A two-wire adapter behind a USB latency timer hands the echo back a byte at a
    // time at a slow rate: its first bytes may be the reply's start (a reply to
    // station 0 begins 00 03 as well), but once they are plainly the echo a try
    // ends when its reply would have begun, as on a line without echo, and a
    // module behind it is found at its own try. An echo later than the hand-over
    // told gives the reply as much more.
    void anEchoHandedBackByteByByteCostsNoTime_data()
    {
        QTest::addColumn<QList<ScriptedModule>>("modules");
        QTest::addColumn<int>("lateMs");
        QTest::newRow("silent") << QList<ScriptedModule>{} << 0;
        QTest::newRow("a module at 1200 even") << QList<ScriptedModule>{ScriptedModule{S(1200, E)}} << 0;
        QTest::newRow("a module at 600 odd, 2 stop bits")
            << QList<ScriptedModule>{ScriptedModule{S(600, O, 2), 1, 0x3A7F, 2}} << 0;
        QTest::newRow("a module at 2400 none, every byte 15 ms late")
            << QList<ScriptedModule>{ScriptedModule{S(2400, N)}} << 15;
    }
    void anEchoHandedBackByteByByteCostsNoTime()
    {
        QFETCH(QList<ScriptedModule>, modules);
        QFETCH(int, lateMs);
        // Builds and runs one scan; called a second time with echo off, it gives the times to
        // compare with.
        const auto run = [&](bool echo, int late) {
            auto rig = std::make_unique<Rig>();
            ScriptedDevice& device = rig->lines.devices[kA];
            device.modules = modules;
            // At 600 bit/s a character takes at least 16.7 ms, longer than this hand-over, so the
            // echo comes in pieces and a try sees it grow.
            device.handOverMs = 16;
            device.lateMs = late;
            device.echo = echo;
            device.echoByteByByte = echo;
            ScanOptions options;
            options.targets = {{1, kA}};
            // 9600 is not asked for, so no factory setting comes first and the plan starts at 2400
            // none.
            options.rates = {600, 1200, 2400};
            options.parities = {N, O, E};
            rig->Run(options);
            return rig;
        };
        const auto echoing = run(true, lateMs);
        QSignalSpy heard(echoing->scan.get(), &FastScan::BytesHeard);
        // The outcome of Run is checked here because the QTest macros leave with a bare return,
        // which a lambda that returns a value cannot contain.
        QCOMPARE(echoing->scan->Running(), false);
        QCOMPARE(echoing->found.size(), modules.size());
        if (!modules.isEmpty()) {
            QCOMPARE(echoing->found[0].setting, modules[0].setting);
            // Exactly once: the module answered at its own try and needed no second one.
            QCOMPARE(echoing->TriedOn(kA).count(ScanPlan::SettingText(modules[0].setting)), 1);
        }
        QCOMPARE(heard.size(), 0);
        // With a late echo the tries rightly last longer than on the plain line, so times are
        // compared only when nothing is late.
        if (lateMs == 0) {
            // Every probe up to the module's goes out when it would on the same line
            // without echo (whose scripted replies take no time on the wire).
            const auto plain = run(false, 0);
            QCOMPARE(echoing->TriedOn(kA), plain->TriedOn(kA));
            // TriedOn merges the confirming reads into the module's setting, so its size is the
            // number of probes. The writes after those belong to the find, where the echo does
            // take time on the wire, so their times are left out; with no module, every write is
            // compared.
            const qsizetype probes = echoing->TriedOn(kA).size();
            QCOMPARE(echoing->lines.writeTimes.mid(0, probes), plain->lines.writeTimes.mid(0, probes));
            if (modules.isEmpty())
                QCOMPARE(echoing->lines.writeTimes, plain->lines.writeTimes);
        }
    }

    // Three lines: one busy, one silent, one with a module at 115200 odd.
    void scanFindsTheModuleAndReportsTheBusyPort()
    {
        Rig rig;
        rig.lines.devices[kA].openError = SerialError::Busy(kA, QStringLiteral("busy"));
        rig.lines.devices[kB] = {};
        // The module answers at one stop bit while its own stop code stands for two. The find must
        // carry both: the setting that worked on the line, and the code the module gave.
        rig.lines.devices[kC].modules = {ScriptedModule{S(115200, O), 7, 0x1234, 2, true}};
        ScanOptions options;
        options.targets = {{1, kA}, {2, kB}, {16, kC}};
        QVERIFY(rig.Run(options));

        QCOMPARE(rig.finished, 1);
        QCOMPARE(rig.found.size(), 1);
        const FoundModule& m = rig.found[0];
        QCOMPARE(m.target, (ScanTarget{16, kC}));
        QCOMPARE(m.setting, S(115200, O));
        QCOMPARE(m.station, 7);
        QCOMPARE(m.id, 0x1234);
        QCOMPARE(StopBitsText(m.stopCode), QStringLiteral("2"));
        QCOMPARE(ModuleParity(m), O);
        QCOMPARE(rig.failed.size(), 1);
        // A failure names the target as it was asked for, with its COM number, so a caller can
        // tell which port was busy.
        QCOMPARE(rig.failed[0].first.comPort, 1);
        QCOMPARE(rig.failed[0].second.kind, SerialErrorKind::Busy);
        QCOMPARE(rig.TriedOn(kC), (QStringList{"9600 none", "115200 none", "115200 odd"}));
        // 9 rates a module can be set to × 3 parities × 1 and 2 stop bits.
        QCOMPARE(rig.TriedOn(kB).size(), 54);
        // 3 × 54. The busy port's whole plan and the settings left over after the find on the
        // third port count as done, or the progress would stop short.
        QCOMPARE(rig.progress.last(), qMakePair(162, 162));
        // Lines are closed after a find and after a silent plan alike.
        QCOMPARE(rig.lines.openLines, 0);
        QCOMPARE(rig.memory.Last(kC), std::optional<LineSetting>(S(115200, O)));
    }

    void theLastFoundSettingComesRightAfterTheFactorySetting()
    {
        Rig rig;
        // Stands in for an earlier find on this port. From an empty memory, 1200 even would be the
        // 24th try.
        rig.memory.Remember(kA, S(1200, E));
        rig.lines.devices[kA].modules = {ScriptedModule{S(1200, E)}};
        ScanOptions options;
        options.targets = {{3, kA}};
        QVERIFY(rig.Run(options));
        QCOMPARE(rig.TriedOn(kA), (QStringList{"9600 none", "1200 even"}));
        QCOMPARE(rig.found.size(), 1);
    }

    void bytesAtARateTryItsOtherParitiesNext()
    {
        Rig rig;
        // The noise is heard at the right rate with the wrong parity and holds no valid reply; the
        // module itself answers two tries later.
        rig.lines.devices[kA].noisyAt = {S(38400, N)};
        rig.lines.devices[kA].modules = {ScriptedModule{S(38400, E)}};
        ScanOptions options;
        options.targets = {{1, kA}};
        QSignalSpy heard(rig.scan.get(), &FastScan::BytesHeard);
        QVERIFY(rig.Run(options));
        QCOMPARE(heard.size(), 1);
        // The signal's second argument is the setting in force when the bytes arrived, not the one
        // tried next.
        QCOMPARE(heard[0][1].value<LineSetting>(), S(38400, N));
        QCOMPARE(rig.TriedOn(kA), (QStringList{"9600 none", "115200 none", "115200 odd", "115200 even", "57600 none",
                                               "57600 odd", "57600 even", "38400 none", "38400 odd", "38400 even"}));
        QCOMPARE(rig.found.size(), 1);
        QCOMPARE(rig.found[0].setting, S(38400, E));
    }

    void aProbeReplyTheModuleDoesNotConfirmIsOnlyAHint()
    {
        Rig rig;
        // The last field makes the module answer the probe but not the reads that should confirm
        // it.
        rig.lines.devices[kA].modules = {ScriptedModule{S(9600, N), 1, 1, 0, false}};
        ScanOptions options;
        options.targets = {{1, kA}};
        options.rates = {9600, 19200};
        QVERIFY(rig.Run(options));
        QVERIFY(rig.found.isEmpty());
        // 2 rates × 3 parities × 2 stop bits: an unconfirmed answer at the very first try does not
        // end the port's plan.
        QCOMPARE(rig.TriedOn(kA).size(), 12);
        QCOMPARE(rig.finished, 1);
    }

    void stationSweepFindsEveryModuleAtTheLineSetting()
    {
        Rig rig;
        rig.lines.devices[kA].modules = {ScriptedModule{S(19200, N), 2, 0x22}, ScriptedModule{S(19200, N), 5, 0x55}};
        ScanOptions options;
        options.targets = {{1, kA}};
        // Each setting is now tried with six stations, so the total is 54 × 6 = 324 and the scan
        // gets a longer limit.
        options.stations = {1, 2, 3, 4, 5, 6};
        QVERIFY(rig.Run(options, 600000));
        QCOMPARE(rig.found.size(), 2);
        // Finds come in the order the stations were asked, and station 2 answering does not end
        // the sweep before station 5 has had its turn.
        QCOMPARE(rig.found[0].station, 2);
        QCOMPARE(rig.found[0].probedStation, 2);
        QCOMPARE(rig.found[0].id, 0x22);
        QCOMPARE(rig.found[1].station, 5);
        // Once the line answered at 19200 none, no other setting is tried.
        QCOMPARE(rig.TriedOn(kA),
                 (QStringList{"9600 none", "115200 none", "115200 odd", "115200 even", "57600 none", "57600 odd",
                              "57600 even", "38400 none", "38400 odd", "38400 even", "19200 none"}));
        QCOMPARE(rig.progress.last(), qMakePair(324, 324));
    }

    // Until a module answered, a silent station costs the request, the module's
    // frame end and first character, the first-guess delay and the worst hand-over
    // (9600 8N1: 14 + 10 + 20 ms). After its replies, the hand-over they measured
    // (here none beyond the wire) and the scheduling margin, never less than what
    // the adapter told; a delay given comes on top.
    void aSweepGivesUpSilentStationsAtTheMeasuredHandOver_data()
    {
        QTest::addColumn<bool>("tells");
        QTest::addColumn<int>("handOverMs");
        QTest::addColumn<std::optional<int>>("delayMs");
        QTest::addColumn<int>("beforeMs");
        QTest::addColumn<int>("afterMs");
        // 14 ms is 12.5 characters of 10 bits at 9600: 8 for the request, 3.5 of silence and the
        // first of the reply, 13.02 ms rounded up. 20 is the worst hand-over assumed while the
        // line tells nothing, and 4 the margin left once it has been measured.
        QTest::newRow("untold, measured") << false << 1 << std::optional<int>() << 14 + 10 + 20 << 14 + 4;
        // The told 16 ms takes the place of the assumed 20 from the start, and remains the least
        // afterwards although the margin alone would be 4.
        QTest::newRow("told 16 ms") << true << 16 << std::optional<int>() << 14 + 10 + 16 << 14 + 16;
        // The delay given replaces the first guess of 10 ms and, unlike that guess, is still added
        // after the measurement.
        QTest::newRow("delay given") << false << 1 << std::optional<int>(3) << 14 + 3 + 20 << 14 + 3 + 4;
    }
    void aSweepGivesUpSilentStationsAtTheMeasuredHandOver()
    {
        QFETCH(bool, tells);
        QFETCH(int, handOverMs);
        QFETCH(std::optional<int>, delayMs);
        QFETCH(int, beforeMs);
        QFETCH(int, afterMs);
        Rig rig;
        ScriptedDevice& device = rig.lines.devices[kA];
        device.modules = {ScriptedModule{S(9600, N), 2, 0x22}};
        device.tellsHandOver = tells;
        device.handOverMs = handOverMs;
        ScanOptions options;
        options.targets = {{1, kA}};
        options.stations = {1, 2, 3, 4};
        options.allowanceMs = delayMs;
        QVERIFY(rig.Run(options));
        QCOMPARE(rig.found.size(), 1);
        const QList<uint32_t>& at = rig.lines.writeTimes;
        QCOMPARE(at.size(), 1 + 3 + 1 + 1); // station 1, the find at 2, stations 3 and 4
        // The time between two writes is how long the silent station before the second was waited
        // for: here station 1, before any reply.
        QCOMPARE(int(at[1] - at[0]), beforeMs);
        // Station 3, asked after the find. Station 4 is needed only as the write that ends this
        // wait, as no write follows its own.
        QCOMPARE(int(at[5] - at[4]), afterMs);
        const HandOverEstimate* measured = rig.scan->HandOvers().Find(kA);
        // The pointer is tested first, as a device without an estimate has none to ask.
        QVERIFY(measured && measured->Measured());
    }

    void aLineThatGoesAwayIsReportedAndTheOthersGoOn()
    {
        Rig rig;
        rig.lines.devices[kA].vanishAtWrite = 4;
        rig.lines.devices[kB].modules = {ScriptedModule{S(1200, O)}};
        ScanOptions options;
        options.targets = {{1, kA}, {2, kB}};
        QVERIFY(rig.Run(options));
        QCOMPARE(rig.failed.size(), 1);
        QCOMPARE(rig.failed[0].first.device, kA);
        QCOMPARE(rig.failed[0].second.kind, SerialErrorKind::LineVanished);
        // The write that fails is recorded as well, so the fourth setting is in the list and a
        // fifth never follows.
        QCOMPARE(rig.TriedOn(kA).size(), 4);
        QCOMPARE(rig.found.size(), 1);
        QCOMPARE(rig.finished, 1);
        // 2 × 54: what the vanished line left untried is counted as done.
        QCOMPARE(rig.progress.last(), qMakePair(108, 108));
    }

    void aLineThatNeverStopsTalkingDoesNotHoldTheScan()
    {
        Rig rig;
        rig.lines.devices[kA].talksForever = true;
        ScanOptions options;
        options.targets = {{1, kA}};
        options.rates = {9600, 115200};
        // A tight limit on purpose of this case: 12 tries in 5000 ms leave about 416 ms each, so a
        // try that waited for the line to fall silent would fail here.
        QVERIFY(rig.Run(options, 5000));
        QCOMPARE(rig.TriedOn(kA).size(), 12);
        QCOMPARE(rig.finished, 1);
    }

    void cancelStopsEveryLineAtOnce()
    {
        Rig rig;
        // An empty entry is a line that opens and stays silent, which keeps both ports busy when
        // the cancel comes.
        rig.lines.devices[kA] = {};
        rig.lines.devices[kB] = {};
        ScanOptions options;
        options.targets = {{1, kA}, {2, kB}};
        rig.scan->Start(options);
        // Long enough for several writes and far too short for two full plans, so the cancel falls
        // in the middle of the scan.
        rig.clock.Advance(200);
        QVERIFY(rig.scan->Running());
        const int writes = static_cast<int>(rig.lines.writes.size());
        QVERIFY(writes > 2);
        rig.scan->cancel();
        // Counted without moving the clock: cancel() reports before it returns.
        QCOMPARE(rig.cancelled, 1);
        QVERIFY(!rig.scan->Running());
        rig.clock.Advance(10000);
        // Ten more seconds bring no further write, so no timer left from a try goes on with the
        // plan.
        QCOMPARE(rig.lines.writes.size(), writes);
        // A scan ends with either Cancelled or Finished, not with both.
        QCOMPARE(rig.finished, 0);
        QCOMPARE(rig.lines.openLines, 0);
    }

    void cancelFromInsideAFindIsSafe()
    {
        Rig rig;
        rig.lines.devices[kA].modules = {ScriptedModule{S(9600, N)}};
        rig.lines.devices[kB] = {};
        // Scan and receiver are in the same thread, so cancel() runs inside the emit, while the
        // code that reported the find is still on the stack and the other line is in the middle of
        // a try.
        QObject::connect(rig.scan.get(), &FastScan::ModuleFound, rig.scan.get(), [&] { rig.scan->cancel(); });
        ScanOptions options;
        options.targets = {{1, kA}, {2, kB}};
        QVERIFY(rig.Run(options));
        QCOMPARE(rig.cancelled, 1);
        QCOMPARE(rig.finished, 0);
        // Carries out pending deleteLater() calls now, while the Rig and what it lent to the scan
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Without targets the scan takes the port map (here the scripted lines know none of its devices).
    void withoutTargetsEveryMappedPortIsScanned()
    {
        Rig rig;
        ScanOptions options;
        options.targets = {};
        // The variable stays set for the rest of the process. This is the last test to run; one
        // added after it would see the same port map.
        qputenv("ZRV7716_PORTS", "COM9=/nonexistent/zrv-scan-test");
        QVERIFY(rig.Run(options));
        // The map may hold other ports too, so the test looks for its own among the failures and
        // then checks that the number of failures equals the number of mapped targets.
        QVERIFY(std::any_of(rig.failed.begin(), rig.failed.end(), [](const auto& f) {
            return f.first == ScanTarget{9, QStringLiteral("/nonexistent/zrv-scan-test")};
        }));
        QCOMPARE(rig.failed.size(), FastScan::MappedTargets().size());
        // A scan in which no port could be opened still finishes in the ordinary way.
        QCOMPARE(rig.finished, 1);
    }
};

// A core application is enough, since the scan runs without any window and the test needs no
// display.
QTEST_GUILESS_MAIN(tst_fastscan)
#include "tst_fastscan.moc"
