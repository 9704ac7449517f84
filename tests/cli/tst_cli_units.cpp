// The command line's plain functions: the option parser's table of good and bad
// arguments, the write words and their ranges and order, the read plan's
// blocks, the output forms, the open-failure sentences and the shown values.
#include "ApplyWrites.h"
#include "ChannelMeasure.h"
#include "CommandTable.h"
#include "DeviceLock.h"
#include "FirstPointFile.h"
#include "JobRecords.h"
#include "LineScanner.h"
#include "ModuleSession.h"
#include "ModuleSetupIo.h"
#include "ModuleValues.h"
#include "Output.h"
#include "PortMap.h"
#include "RecordQueue.h"
#include "RegisterWords.h"
#include "ScanCommand.h"
#include "ScanPlan.h"
#include "SettingsStore.h"
#include "SetupValueChanges.h"
#include "WatchGrid.h"
#include "WriteValues.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The data table of failuresByTheirNames carries this type through Qt's meta-type system, in
// addColumn and QFETCH. The macro specialises a Qt template, so it must stand at global scope,
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(RequestOutcome)

namespace {

// A database that is down, and that looks into the queue file each time it is tried.
class PeekingStore final : public RecordStore
{
public:
    // The initialiser moves the parameter into the member of the same name. The list is bound by
    // reference, not copied, because the store is built inside a factory and the test has no other
    // way to get at what it saw.
    PeekingStore(QString queuePath, QStringList& queuedWhenTried)
        : queuePath(std::move(queuePath)), seen(queuedWhenTried)
    {}
    // Opens its own RecordQueue on the path, so it sees what has reached the file and not what the
    // keeper holds in memory. Returning false with an error is what makes the keeper leave the
    // record in the queue.
    bool Append(const ProductionRecord&, QString& error) override
    {
        // Uuids are added up over the attempts: a second try of one record would list its uuid
        // twice, and the test's comparison with a one-element list would fail.
        for (const ProductionRecord& r : RecordQueue(queuePath).Waiting())
            seen << r.uuid;
        error = QStringLiteral("the database is down");
        return false;
    }
    // No value means the listing failed, which is a different answer from an empty list of
    // records.
    std::optional<QList<ProductionRecord>> List(const RecordFilter&, QString& error) override
    {
        error = QStringLiteral("the database is down");
        return std::nullopt;
    }

private:
    QString queuePath;
    // The caller's list, which must outlive this store.
    QStringList& seen;
};

} // namespace

// Qt Test calls the private slots by itself. A slot with a _data twin runs once per row of that
// table, and QFETCH finds a column by its name and type, so a renamed or retyped column must
// change in both. The class has no members and no init slot: what a test needs it builds itself.
// The settings files that comNumbersFollowTheWindowsSettings writes stay on disk after it.
class TestCliUnits : public QObject
{
    Q_OBJECT
private slots:
    // The records spell each set-up value as the command line shows it, whichever front kept them.
    void recordsSpellValuesAsTheCommandLine_data()
    {
        // The table crosses 8 set-up registers with 11 bit patterns, 88 rows in all. The patterns
        // take in known codes, codes beyond the known ones (11 is 115200 baud, 12 is past it), and
        // 0x8000 and 0xFFFF, where a signed and an unsigned reading differ.
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("bits");
        // clang-format off
        for (const uint16_t address : {Reg::Station, Reg::BaudCode, Reg::StopCode, Reg::ParityCode, Reg::Offset1,
                                       Reg::Offset2, Reg::BValue1, Reg::BValue2})
            for (const int bits : {0, 1, 2, 3, 5, 11, 12, 150, 3950, 0x8000, 0xFFFF})
                QTest::addRow("%d=%d", int(address), bits) << int(address) << bits;
        // clang-format on
    }
    void recordsSpellValuesAsTheCommandLine()
    {
        QFETCH(int, address);
        QFETCH(int, bits);
        // The two functions are held against each other and not against fixed text. A spelling
        // changed in one of them fails here; the same change made in both passes.
        QCOMPARE(RecordValueText(uint16_t(address), uint16_t(bits)), UserValueText(uint16_t(address), uint16_t(bits)));
    }

    // A command's record is in the queue file before the database is tried, so a
    // command killed while the database is slow loses nothing; a database that
    // is down leaves it there, with why.
    void aRecordIsQueuedBeforeTheDatabaseIsTried()
    {
        QTemporaryDir dir;
        const QString queuePath = dir.filePath(QStringLiteral("queue.jsonl"));
        // Declared before records, since locals are destroyed in reverse order: the store and the
        // factory lambda refer to this list, so it has to live longer than the keeper.
        QStringList queuedWhenTried;
        QString error;
        // The URL serves to get a valid RecordsTarget. The factory below ignores its target, so
        // the test store stands in for this database.
        const std::optional<RecordsTarget> target = ParseRecordsUrl(QStringLiteral("sqlite:///nowhere.sqlite"), error);
        QVERIFY(target);
        JobRecords records;
        // The factory is how the test gets its own store under the keeper: whatever target the
        // keeper asks for, it receives a PeekingStore on the same queue file the keeper uses.
        records.keeper = OpenKeeper(*target, queuePath, [&](const RecordsTarget&, QString&) {
            return std::make_unique<PeekingStore>(queuePath, queuedWhenTried);
        });
        const ProductionRecord record = NewRecord(QStringLiteral("check"), ToolName());
        KeepRecord(records, record);
        // One comparison proves two things: the database was tried exactly once, and the record
        // was already in the file at that moment. Queueing after the attempt, or not trying at
        // all, would leave this list empty.
        QCOMPARE(queuedWhenTried, QStringList{record.uuid});
        const QList<ProductionRecord> waiting = RecordQueue(queuePath).Waiting();
        // The failed attempt has neither removed the record nor queued it a second time.
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.front().uuid, record.uuid);
    }

    void parsesGoodLines()
    {
        // One line mixes the accepted spellings: a value as the next word (-t 50), a value after
        // an equals sign (--retries=3), and shared options after the command (--json). The --csv
        // after watch takes log.csv as its value, because watch has an option of that name.
        const ParseOutcome p =
            ParseCommandLine({"-p",           "COM3",  "-b",    "115200",  "-P",          "odd",    "-s",           "2",
                              "-a",           "0",     "-t",    "50",      "--retries=3", "--echo", "--turnaround", "5",
                              "--hundredths", "watch", "--csv", "log.csv", "--count=3",   "--json", "--resistance"},
                             CommandOptionsOf);
        // A failed check returns from the test, so it must come before p.line is dereferenced. The
        // parser's error is printed as the reason.
        QVERIFY2(p.line, qPrintable(p.error));
        const CommandLine& c = *p.line;
        QCOMPARE(c.command, QStringLiteral("watch"));
        QCOMPARE(c.line.port, QStringLiteral("COM3"));
        QCOMPARE(c.line.baud, 115200);
        QCOMPARE(c.line.parity, QSerialPort::OddParity);
        QCOMPARE(c.line.stopBits, QSerialPort::TwoStop);
        // Station 0 is a valid address for the parser, even with a command that reads.
        QCOMPARE(c.line.station, 0);
        QCOMPARE(c.line.timeoutMs, 50);
        QCOMPARE(c.line.retries, 3);
        QVERIFY(c.line.echo && c.line.hundredths);
        QCOMPARE(c.line.turnaroundMs, 5);
        // --json and watch's own --csv do not collide: the first picks the output form, the second
        // names a file. With read, which has no --csv of its own, the pair is refused (see
        // refusesBadLines).
        QCOMPARE(c.line.format, OutputFormat::Json);
        // A command's own values stay text under their full option name, so --count is "3" here
        // and becomes a number later, in the command's own code.
        QCOMPARE(c.values.value("--csv"), QStringLiteral("log.csv"));
        QCOMPARE(c.values.value("--count"), QStringLiteral("3"));
        QVERIFY(c.flags.contains("--resistance"));

        // Before the command, --csv is the output form; read has no --csv of its own.
        const ParseOutcome r = ParseCommandLine({"--csv", "-p", "/dev/x", "read", "temps", "id"}, CommandOptionsOf);
        QVERIFY(r.line);
        QCOMPARE(r.line->line.format, OutputFormat::Csv);
        // The words are passed on as typed. "temps" stands for two registers, but RegistersOfWords
        // does that expansion, not the parser.
        QCOMPARE(r.line->words, (QStringList{"temps", "id"}));
        // Several ports are for scan; any other command talks to one (refusesBadLines).
        const ParseOutcome two = ParseCommandLine({"-p", "COM1", "-p", "/dev/ttyUSB0", "scan"}, CommandOptionsOf);
        // ports keeps the names in the order given, while the single line.port ends up with the
        // last of them.
        QCOMPARE(two.line->ports, (QStringList{"COM1", "/dev/ttyUSB0"}));
        QCOMPARE(two.line->line.port, QStringLiteral("/dev/ttyUSB0"));
        const ParseOutcome w = ParseCommandLine({"-p", "x", "write", "offset1=-1.5", "b1=-3"}, CommandOptionsOf);
        QVERIFY(w.line);
        // A minus sign inside a word does not make it an option. The parser does not judge the
        // values either; ParseWriteWords does that.
        QCOMPARE(w.line->words, (QStringList{"offset1=-1.5", "b1=-3"}));
    }

    // A command's own options stand before its name as well as after it, every one of them.
    void commandOptionsOnEitherSide_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("command");
        // The test sorts the flags it gets but not these, so a row with several flags must list
        // them in sorted order.
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QStringList>("values"); // name=value
        QTest::addColumn<QStringList>("words");
        // "B-1" is taken as the value of --batch, so the search for the command goes on and finds
        // "check". The options before the name are then filed like those after it.
        QTest::newRow("records before check")
            << QStringList{"--no-records", "--batch", "B-1", "-p", "x", "check", "--tolerance", "0.5"} << "check"
            << QStringList{"--no-records"} << QStringList{"--batch=B-1", "--tolerance=0.5"} << QStringList{};
        QTest::newRow("records URL before provision")
            << QStringList{"--records", "sqlite:///r.sqlite", "provision", "--from-station", "3"} << "provision"
            << QStringList{} << QStringList{"--records=sqlite:///r.sqlite", "--from-station=3"} << QStringList{};
        // "read" follows an option that needs a value, so it is that value, although it is also
        // the name of a command. The command is the next free word, "write".
        QTest::newRow("a value like a command") << QStringList{"--batch", "read", "write", "b1=1"} << "write"
                                                << QStringList{} << QStringList{"--batch=read"} << QStringList{"b1=1"};
        // What follows --csv decides its meaning. Here a file name comes between it and watch, so
        // it is watch's log file; in "--csv watch", checked at the end of the test, it is the
        // output form.
        QTest::newRow("watch's file before it") << QStringList{"--csv", "log.csv", "watch"} << "watch" << QStringList{}
                                                << QStringList{"--csv=log.csv"} << QStringList{};
        QTest::newRow("dry run before restore") << QStringList{"--dry-run", "restore", "f.json"} << "restore"
                                                << QStringList{"--dry-run"} << QStringList{} << QStringList{"f.json"};
        // Options are still recognised after the command's words, and the words before them are
        // kept.
        QTest::newRow("after the words") << QStringList{"write", "b1=1", "--no-records"} << "write"
                                         << QStringList{"--no-records"} << QStringList{} << QStringList{"b1=1"};
    }
    void commandOptionsOnEitherSide()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, command);
        QFETCH(QStringList, flags);
        QFETCH(QStringList, values);
        QFETCH(QStringList, words);
        const ParseOutcome p = ParseCommandLine(args, CommandOptionsOf);
        QVERIFY2(p.line, qPrintable(p.error));
        QCOMPARE(p.line->command, command);
        // The flags are sorted after copying, so the comparison does not depend on the order in
        // which the parser's container gives them out.
        QStringList gotFlags(p.line->flags.begin(), p.line->flags.end());
        gotFlags.sort();
        QCOMPARE(gotFlags, flags);
        QStringList gotValues;
        // Name and value are joined into one string, so that a right value under a wrong name
        // fails too.
        for (auto it = p.line->values.begin(); it != p.line->values.end(); ++it)
            gotValues << it.key() + u'=' + it.value();
        gotValues.sort();
        values.sort();
        QCOMPARE(gotValues, values);
        QCOMPARE(p.line->words, words);
        // --csv before watch with nothing after it is the output form, as for any command.
        const ParseOutcome form = ParseCommandLine({"--csv", "watch"}, CommandOptionsOf);
        QVERIFY(form.line);
        QCOMPARE(form.line->line.format, OutputFormat::Csv);
        // With --csv taken as the output form, no value may be left under that name, or watch
        // would have a log file as well.
        QVERIFY(form.line->values.isEmpty());
    }

    void refusesBadLines_data()
    {
        QTest::addColumn<QStringList>("args");
        // Text the error must contain: the offending option as typed, or the rule it breaks.
        QTest::addColumn<QString>("names");
        QTest::newRow("rate") << QStringList{"-b", "12345", "read"} << "-b 12345";
        QTest::newRow("rate text") << QStringList{"-b", "fast", "read"} << "-b fast";
        QTest::newRow("parity") << QStringList{"-P", "mark", "read"} << "-P mark";
        QTest::newRow("stop") << QStringList{"-s", "1.5", "read"} << "-s 1.5";
        // 256 lies outside the byte range of an address and gets the plain range. 248 to 255 fit
        // in a byte but are reserved, and the next two rows expect them to be refused with that
        // reason.
        QTest::newRow("station 256") << QStringList{"-a", "256", "read"} << "0 to 247";
        QTest::newRow("station 248, reserved") << QStringList{"-a", "248", "read"} << "248 to 255 are reserved";
        QTest::newRow("station 255, reserved") << QStringList{"-a", "255", "write", "b1=1"} << "-a 255";
        // read has no --csv of its own, so both options set the output form although they stand on
        // different sides of the command.
        QTest::newRow("JSON and CSV") << QStringList{"--json", "read", "--csv"} << "give one of them";
        // Repeating an option is refused when the values differ. The same value given twice is
        // accepted, as sharedFlagsAndSpellings checks.
        QTest::newRow("option twice, other values")
            << QStringList{"-t", "50", "read", "-t", "60"} << "-t is given twice, as 50 and as 60";
        // The two spellings, with a space and with an equals sign, count as the same option.
        QTest::newRow("command option twice") << QStringList{"watch", "--count", "5", "--count=6"} << "--count";
        // The same two -p options are accepted for scan in parsesGoodLines. Whether several ports
        // are allowed depends on the command, so it can be judged once the command is known.
        QTest::newRow("two ports for one module")
            << QStringList{"-p", "/dev/a", "-p", "/dev/b", "read"} << "-p is given twice";
        // The word after -a is its value even when it starts with a minus sign, so the complaint
        // is about the number and not about an unknown option "-1".
        QTest::newRow("station -1") << QStringList{"-a", "-1", "read"} << "-a -1";
        // Hexadecimal is for the register words of read-reg and write-reg; a station is given in
        // decimal.
        QTest::newRow("station hex") << QStringList{"-a", "0x10", "read"} << "-a 0x10";
        QTest::newRow("time-out 0") << QStringList{"-t", "0", "read"} << "-t 0";
        QTest::newRow("retries") << QStringList{"--retries", "11", "read"} << "--retries 11";
        QTest::newRow("turnaround") << QStringList{"--turnaround", "-5", "read"} << "--turnaround -5";
        QTest::newRow("unknown option") << QStringList{"--bogus", "read"} << "--bogus";
        // A flag takes no value, so an equals sign after it is refused and not quietly dropped.
        QTest::newRow("flag with value") << QStringList{"--json=1", "read"} << "--json";
        // The option is the last word, so there is nothing left to be its value.
        QTest::newRow("missing value") << QStringList{"read", "-p"} << "-p";
        QTest::newRow("other command's option") << QStringList{"read", "--dry-run"} << "--dry-run";
        QTest::newRow("empty port") << QStringList{"-p", "", "read"} << "-p";
        // An option in front of the command can be judged only when the command is known. It must
        // then be refused just as it is after the name, and not be ignored.
        QTest::newRow("other command's option before it") << QStringList{"--dry-run", "read"} << "--dry-run";
        // The parser has to know that --interval takes a value to skip "1s" here; otherwise "1s"
        // would be taken for the command.
        QTest::newRow("other command's value before it") << QStringList{"--interval", "1s", "read"} << "--interval";
    }
    void refusesBadLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, names);
        const ParseOutcome p = ParseCommandLine(args, CommandOptionsOf);
        // A refusal gives no command line at all, so a caller cannot go on with one that is half
        // read.
        QVERIFY(!p.line);
        QVERIFY2(p.error.contains(names), qPrintable(p.error));
        // The message is shown as it is, so it must be a whole sentence.
        QVERIFY(p.error.endsWith(u'.'));
    }

    // -a as a list or a range: the stations in the order given, or the rule a bad one breaks.
    void stationLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("stations"); // empty: refused
        QTest::addColumn<QString>("problem");
        using L = QList<int>;
        // clang-format off
        QTest::newRow("list")                << "3,7,12"   << L{3, 7, 12}           << QString();
        // The list is not sorted: 12 comes first because it was typed first, and the parser then
        // makes it the first station.
        QTest::newRow("order kept")          << "12,3,7"   << L{12, 3, 7}           << QString();
        QTest::newRow("range")               << "1-4"      << L{1, 2, 3, 4}         << QString();
        // A range may begin and end at the same station; it gives that station once.
        QTest::newRow("range of one")        << "5-5"      << L{5}                  << QString();
        QTest::newRow("mixed")               << "1-3,9"    << L{1, 2, 3, 9}         << QString();
        QTest::newRow("range after number")  << "9,1-2"    << L{9, 1, 2}            << QString();
        QTest::newRow("up to 247")           << "245-247"  << L{245, 246, 247}      << QString();
        // Leading zeros are allowed in a station number, unlike in a COM name ("COM07") or a rate
        // ("baud=09600").
        QTest::newRow("leading zero")        << "03,7"     << L{3, 7}               << QString();
        // Alone, station 0 is accepted (see oneStationIsNoList). In a list it is refused, because
        // the broadcast address names no single module.
        QTest::newRow("station 0")           << "0,3"      << L{}  << "station 0 reaches every module";
        QTest::newRow("range from 0")        << "0-3"      << L{}  << "station 0 reaches every module";
        QTest::newRow("reserved")            << "3,248"    << L{}  << "248 to 255 are reserved";
        // The start, 240, is fine, but the range would run through 248 to 250, so it is refused as
        // a whole and not cut at 247.
        QTest::newRow("range into reserved") << "240-250"  << L{}  << "248 to 255 are reserved";
        // 300 does not fit in an address byte, so it gets a different reason from the reserved 248
        // to 255.
        QTest::newRow("not an address")      << "3,300"    << L{}  << "station 300 is not an address";
        // A range running downwards is not turned round silently; the message gives the form that
        // would be accepted.
        QTest::newRow("downwards")           << "10-1"     << L{}  << "write it as 1-10";
        QTest::newRow("twice")               << "3,7,3"    << L{}  << "station 3 is named twice";
        // Duplicates are looked for after the ranges are expanded: 1-5 gives 1 to 5, then 4-6
        // starts with 4, the first station already there.
        QTest::newRow("overlapping ranges")  << "1-5,4-6"  << L{}  << "station 4 is named twice";
        // An empty item between commas is an error and is not skipped. The message quotes it, as
        // the only way to show an empty text.
        QTest::newRow("empty item")          << "3,,7"     << L{}  << "\"\" is not a station";
        QTest::newRow("trailing comma")      << "3,"       << L{}  << "\"\" is not a station";
        QTest::newRow("open range")          << "3-"       << L{}  << "\"3-\" is not a station";
        QTest::newRow("two dashes")          << "1-2-3"    << L{}  << "\"1-2-3\" is not a station";
        // Spaces are not trimmed, and the quotes in the message make the space visible.
        QTest::newRow("space")               << "3, 7"     << L{}  << "\" 7\" is not a station";
        QTest::newRow("letters")             << "3,x"      << L{}  << "\"x\" is not a station";
        // A plus sign is refused here, though OptionInteger takes "+42".
        QTest::newRow("signed")              << "+3,7"     << L{}  << "\"+3\" is not a station";
        // clang-format on
    }
    void stationLists()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, stations);
        QFETCH(QString, problem);
        // Refused texts count as lists too: the comma or the dash is what matters. Otherwise "3,x"
        // would be treated as a single bad number and would not get the message for its item.
        QVERIFY(IsStationList(text));
        QString said;
        const std::optional<QList<int>> got = StationListOf(text, said);
        // An empty list stands for a refusal on both sides, so the row needs no separate column
        // for it.
        QCOMPARE(got.value_or(QList<int>{}), stations);
        // Each text contains the empty string, so a contains() check alone would let a message
        // through on an accepted row. Those rows ask for an empty message instead.
        QVERIFY2(problem.isEmpty() ? said.isEmpty() : said.contains(problem), qPrintable(said));

        // Through the option parser: the list and its first station, or the refusal naming -a.
        const ParseOutcome p = ParseCommandLine({"-a", text, "read"}, CommandOptionsOf);
        if (stations.isEmpty()) {
            QVERIFY(!p.line);
            // The parser puts the option and the typed text in front of the list's own message, as
            // in "-a 3,x: ...".
            QVERIFY2(p.error.startsWith(QStringLiteral("-a %1: ").arg(text)) && p.error.contains(problem),
                     qPrintable(p.error));
        } else {
            QVERIFY2(p.line, qPrintable(p.error));
            QCOMPARE(p.line->line.stations, stations);
            // The single station field is filled as well, with the first of the list: for "9,1-2"
            // it is 9.
            QCOMPARE(p.line->line.station, stations.front());
        }
    }

    void oneStationIsNoList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("station");
        QTest::newRow("one") << "7" << 7;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("247") << "247" << 247;
    }
    void oneStationIsNoList()
    {
        QFETCH(QString, text);
        QFETCH(int, station);
        // The other half of the rule in stationLists: a number without comma or dash goes the
        // one-module way and leaves the list empty.
        QVERIFY(!IsStationList(text));
        const ParseOutcome p = ParseCommandLine({"-a", text, "read"}, CommandOptionsOf);
        QVERIFY2(p.line, qPrintable(p.error));
        QCOMPARE(p.line->line.station, station);
        QVERIFY(p.line->line.stations.isEmpty()); // one module: the records keep their one-module form
        // Only read and watch take a list; every command that writes refuses it before sending.
        for (const CommandEntry& c : Commands())
            QCOMPARE(c.takesStationList, c.name == QLatin1String("read") || c.name == QLatin1String("watch"));
    }

    void comNamesAndWholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("com");     // 0: not a COM name
        QTest::addColumn<int>("integer"); // -1: not a whole number from 0 to 99999
        // clang-format off
        QTest::newRow("COM3")          << "COM3"         << 3   << -1;
        QTest::newRow("lower case")    << "com12"        << 12  << -1;
        QTest::newRow("mixed case")    << "CoM999"       << 999 << -1;
        // The port map numbers COM1000 and above too, so -p takes them.
        QTest::newRow("four digits")   << "COM1000"      << 1000 << -1;
        // A COM number is written without leading zeros, so "COM07" is no COM name and is not
        // taken as COM7.
        QTest::newRow("leading zero")  << "COM07"        << 0   << -1;
        QTest::newRow("COM0")          << "COM0"         << 0   << -1;
        QTest::newRow("no number")     << "COM"          << 0   << -1;
        QTest::newRow("a path")        << "/dev/COM3"    << 0   << -1;
        QTest::newRow("space")         << "COM3 "        << 0   << -1;
        // The last character is a digit in Unicode but not in ASCII. A digit test that follows
        // Unicode would accept it.
        QTest::newRow("other digits")  << "COM٣"         << 0   << -1;
        QTest::newRow("number")        << "9600"         << 0   << 9600;
        // OptionInteger takes a leading plus sign, but a sign without digits is refused two rows
        // below.
        QTest::newRow("signed")        << "+42"          << 0   << 42;
        // The number itself is below the allowed 0, so it is refused. The -1 expected here is the
        // mark for a refusal, not the value read.
        QTest::newRow("negative")      << "-1"           << 0   << -1;
        QTest::newRow("sign alone")    << "+"            << 0   << -1;
        QTest::newRow("empty")         << ""             << 0   << -1;
        // The limit is on the number of characters as well as on the value: eleven digits are
        // refused although they say 1, and the ten digits of the next row are accepted.
        QTest::newRow("eleven digits") << "00000000001"  << 0   << -1;
        QTest::newRow("ten digits")    << "0000000001"   << 0   << 1;
        QTest::newRow("letters")       << "12a"          << 0   << -1;
        // One more than the upper limit of 99999 that the test passes in.
        QTest::newRow("above range")   << "100000"       << 0   << -1;
        // One newline at the very end is let through (a "$"-anchored pattern did
        // the same, and the numbers read through it); anything more is not.
        QTest::newRow("final newline") << "COM3\n"       << 3   << -1;
        QTest::newRow("number, newline") << "9600\n"     << 0   << 9600;
        QTest::newRow("two newlines")  << "9600\n\n"     << 0   << -1;
        QTest::newRow("newline first") << "\n9600"       << 0   << -1;
        // clang-format on
    }
    void comNamesAndWholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, com);
        QFETCH(int, integer);
        // 0 can stand for "no COM name" because COM0 is itself refused.
        QCOMPARE(ComNumberOf(text).value_or(0), com);
        // -1 lies outside the range asked for, 0 to 99999, so it cannot be mistaken for an
        // accepted number.
        QCOMPARE(OptionInteger(text, 0, 99999).value_or(-1), integer);
    }

    void writeWords_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("plan"); // name=value in write order, or the error's key text
        QTest::addColumn<bool>("ok");
        // The words come in mixed order and the plan sorts them: offsets and B values first, then
        // the station and the line settings, with the rate last. The values are register contents:
        // -1.25 becomes -125 hundredths, odd becomes code 1 and 115200 becomes code 11.
        QTest::newRow("order") << QStringList{"baud=115200", "station=9", "offset2=-1.25", "parity=odd", "b1=3950"}
                               << "offset2=-125 b1=3950 station=9 parity=1 baud=11" << true;
        // The ends of a signed 16-bit register. For an offset in hundredths they are -327.68 and
        // 327.67; for a B value they are the whole numbers themselves.
        QTest::newRow("limits") << QStringList{"offset1=-327.68", "offset2=327.67", "b1=-32768", "b2=32767",
                                               "station=247"}
                                << "offset1=-32768 offset2=32767 b1=-32768 b2=32767 station=247" << true;
        // Zeros at the end do not count as decimals: 2.500 is 250 hundredths and 3950.0 is a whole
        // number.
        QTest::newRow("station 1, trailing zeros")
            << QStringList{"station=1", "offset1=2.500", "b1=3950.0"} << "offset1=250 b1=3950 station=1" << true;
        // A third decimal is refused and not rounded, so what is written is what was typed.
        QTest::newRow("offset, three decimals") << QStringList{"offset1=0.125"} << "at most two decimals" << false;
        QTest::newRow("B value, a fraction") << QStringList{"b1=3950.5"} << "no decimals" << false;
        // Station 0 can be addressed with -a, but a module cannot be given it as its own address.
        QTest::newRow("station 0") << QStringList{"station=0"} << "1 to 247" << false;
        QTest::newRow("station 248") << QStringList{"station=248"} << "1 to 247" << false;
        QTest::newRow("station 300") << QStringList{"station=300"} << "station=300" << false;
        // Each reset word expands into two writes, offsets to 0 and B values to 3950. The writes
        // follow the fixed order and not the order of the words.
        QTest::newRow("resets") << QStringList{"reset-bvalues", "reset-offsets"}
                                << "offset1=0 offset2=0 b1=3950 b2=3950" << true;
        // The words for parity are read without regard to case. For stop bits, the code 2 happens
        // to equal the number of bits; one stop bit is code 0.
        QTest::newRow("stop and parity words") << QStringList{"stop=2", "parity=EVEN"} << "stop=2 parity=2" << true;
        // One hundredth above the largest offset: 32768 would no longer fit in the signed
        // register.
        QTest::newRow("offset above") << QStringList{"offset1=327.68"} << "-327.68 to 327.67" << false;
        // A general number parser would read this as 100. The exponent form is not accepted.
        QTest::newRow("offset text") << QStringList{"offset1=1e2"} << "offset1=1e2" << false;
        QTest::newRow("b below") << QStringList{"b2=-32769"} << "-32768 to 32767" << false;
        QTest::newRow("station above") << QStringList{"station=65536"} << "1 to 247" << false;
        QTest::newRow("station fraction") << QStringList{"station=1.5"} << "station=1.5" << false;
        QTest::newRow("baud 43000") << QStringList{"baud=43000"} << "baud=43000" << false;
        QTest::newRow("baud 56000") << QStringList{"baud=56000"} << "baud=56000" << false;
        // The value in the plan is the code, not the rate: 600 baud is code 1.
        QTest::newRow("baud 600: the first code") << QStringList{"baud=600"} << "baud=1" << true;
        QTest::newRow("baud 9600: the factory code") << QStringList{"baud=9600"} << "baud=5" << true;
        QTest::newRow("baud 300: no code") << QStringList{"baud=300"} << "baud=300" << false;
        // The rate must be written as listed, so a leading zero is refused though the number would
        // be 9600.
        QTest::newRow("baud with a leading zero") << QStringList{"baud=09600"} << "baud=09600" << false;
        // 5 is the register code for 9600 baud. write takes rates and not codes, so it is refused
        // as a rate.
        QTest::newRow("baud as a list code") << QStringList{"baud=5"} << "baud=5" << false;
        // The module has a code for 1.5 stop bits, which read shows as such, but write does not
        // accept it.
        QTest::newRow("stop 1.5") << QStringList{"stop=1.5"} << "1.5 stop bits" << false;
        QTest::newRow("parity") << QStringList{"parity=mark"} << "none, odd or even" << false;
        // temp1 is a name that read knows. Names that can be read are not all names that can be
        // written.
        QTest::newRow("unknown") << QStringList{"temp1=5"} << "temp1" << false;
        QTest::newRow("no value") << QStringList{"offset1"} << "offset1=VALUE" << false;
        QTest::newRow("empty value") << QStringList{"offset1="} << "offset1=" << false;
        QTest::newRow("reset with value") << QStringList{"reset-offsets=1"} << "takes no value" << false;
        // The reset word stands for offset1 and offset2, so the clash is found after expansion,
        // although the two words differ.
        QTest::newRow("twice") << QStringList{"offset1=1", "reset-offsets"} << "already given" << false;
        QTest::newRow("nothing") << QStringList{} << "at least one" << false;
        // One bad word refuses the whole command. The good b1 before it gives no write, so a
        // module is not left half set up.
        QTest::newRow("bad after good") << QStringList{"b1=3950", "b2=x"} << "b2=x" << false;
    }
    void writeWords()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, plan);
        QFETCH(bool, ok);
        QString error;
        const std::optional<QList<ValueWrite>> writes = ParseWriteWords(words, error);
        QCOMPARE(writes.has_value(), ok);
        if (!ok) {
            // On a refused row the plan column holds a part of the error text instead of a plan.
            QVERIFY2(error.contains(plan), qPrintable(error));
            return;
        }
        QStringList got;
        // The value is compared as a signed number: -125 and not its 16-bit pattern 65411.
        for (const ValueWrite& w : *writes)
            got << QStringLiteral("%1=%2").arg(w.name).arg(w.value);
        // The writes are compared as one joined text, so their order is checked along with their
        // values.
        QCOMPARE(got.join(u' '), plan);
    }

    // The messages of write, word for word: the values each name takes, with the
    // register map's limits and the rates the module and the serial line share.
    void writeRangeMessages_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("message");
        QTest::newRow("offset1") << "offset1=327.68"
                                 << "write offset1=327.68: offset1 must be a number from -327.68 to 327.67 "
                                    "with at most two decimals.";
        // A name without a value gets a sentence of its own that shows the form to type and then
        // the same range as the other messages.
        QTest::newRow("offset2 without a value")
            << "offset2"
            << "write offset2: give a value, as in offset2=VALUE; it must be a number from -327.68 to 327.67 "
               "with at most two decimals.";
        QTest::newRow("b1") << "b1=32768"
                            << "write b1=32768: b1 must be a whole number from -32768 to 32767 (no decimals).";
        QTest::newRow("b2") << "b2=-32769"
                            << "write b2=-32769: b2 must be a whole number from -32768 to 32767 (no decimals).";
        QTest::newRow("station") << "station=248"
                                 << "write station=248: station must be a whole number from 1 to 247.";
        QTest::newRow("stop") << "stop=3"
                              << "write stop=3: stop must be 1 or 2 (1.5 stop bits cannot be run here).";
        QTest::newRow("parity") << "parity=mark"
                                << "write parity=mark: parity must be none, odd or even.";
        QTest::newRow("baud") << "baud=43000"
                              << "write baud=43000: baud must be one of 600, 1200, 2400, 4800, 9600, 19200, 38400, "
                                 "57600 or 115200.";
    }
    void writeRangeMessages()
    {
        QFETCH(QString, word);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!ParseWriteWords({word}, error));
        // The whole sentence is compared, unlike in writeWords, where a part is enough. A change
        // of wording has to be made here too.
        QCOMPARE(error, message);
    }

    // Every rate the write help names is one a scan tries and the window lists.
    void writeNamesTheRatesTheScanTries()
    {
        QString error;
        // 1 is a register code and not a rate, so the word is refused, and the message lists the
        // rates. The test reads the list back from that message.
        QVERIFY(!ParseWriteWords({QStringLiteral("baud=1")}, error));
        // Takes what follows "one of ", cuts the full stop and splits at the commas. The last
        // piece is then still "57600 or 115200".
        QStringList named = error.section(QStringLiteral("one of "), 1).chopped(1).split(QStringLiteral(", "));
        // Splits that last piece into its two rates, which go back on the end of the list.
        const QStringList last = named.takeLast().split(QStringLiteral(" or "));
        named << last;
        QStringList tried;
        for (int rate : ScanPlan::ModuleRates())
            tried << QString::number(rate);
        // The order counts too: the help and the scan must name the rates in the same sequence.
        QCOMPARE(named, tried);
        // The window may offer further rates, so the scan's rates are looked up in its list and
        // not compared with it as a whole.
        for (int rate : ScanPlan::ModuleRates())
            QVERIFY(ScanPlan::WindowRates().contains(rate));
    }

    void readPlanJoinsNeighbours_data()
    {
        QTest::addColumn<QList<uint16_t>>("addresses");
        QTest::addColumn<QList<RegisterBlock>>("blocks");
        // A block is a first address and a count. The addresses come in the wrong order and still
        // give one block from 0x28, so the plan sorts them.
        QTest::newRow("pair") << QList<uint16_t>{0x29, 0x28} << QList<RegisterBlock>{{0x28, 2}};
        // The count is 3, not 2: register 0x02 between the two is read along, which is cheaper
        // than a second request.
        QTest::newRow("over a reserved register") << QList<uint16_t>{0x01, 0x03} << QList<RegisterBlock>{{0x01, 3}};
        // 0x04 to 0x07 lie between these two and are not known registers, so the plan does not
        // read across them and makes two requests.
        QTest::newRow("not over unknown ones")
            << QList<uint16_t>{0x03, 0x08} << QList<RegisterBlock>{{0x03, 1}, {0x08, 1}};
        // An address asked for twice counts once: two registers from 0x20, not three.
        QTest::newRow("duplicates") << QList<uint16_t>{0x20, 0x20, 0x21} << QList<RegisterBlock>{{0x20, 2}};
    }
    void readPlanJoinsNeighbours()
    {
        QFETCH(QList<uint16_t>, addresses);
        QFETCH(QList<RegisterBlock>, blocks);
        QCOMPARE(PlanBlocks(addresses), blocks);
    }

    void readAllTakesSevenRequests()
    {
        QString error;
        // No words at all means the whole register list.
        const auto registers = RegistersOfWords({}, false, error);
        QVERIFY(registers);
        QList<uint16_t> addresses;
        for (const RegisterInfo* r : *registers)
            addresses << r->address;
        // A register added to the map outside the present blocks raises this number and makes a
        // full read take one more request.
        QCOMPARE(PlanBlocks(addresses).size(), 7);
        // One unknown word fails the whole selection, even after a good one, and the message names
        // it.
        QVERIFY(!RegistersOfWords({"temps", "nonsense"}, false, error));
        QVERIFY(error.contains("nonsense"));
    }

    void showsValuesAsTheWindow_data()
    {
        QTest::addColumn<uint16_t>("address");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("hundredths");
        QTest::addColumn<QString>("text");
        QTest::newRow("temperature") << Reg::TemperatureTenths1 << 251 << false << "25.1";
        // 0xFFFB is -5 as a signed 16-bit number, so -0.5 in tenths.
        QTest::newRow("negative temperature") << Reg::TemperatureTenths2 << 0xFFFB << false << "-0.5";
        QTest::newRow("hundredths") << Reg::TemperatureHundredths1 << 2512 << true << "25.12";
        // 0xF800 marks a failed sensor. Decoded like other readings it would be -2048 tenths and
        // show as -204.8, so the mark has to be tested before the value is scaled.
        QTest::newRow("failed sensor") << Reg::TemperatureTenths1 << 0xF800 << false << "error";
        // The register is in tenths: 300 is 30.0, shown without the zero at the end.
        QTest::newRow("module") << Reg::ModuleTemperature << 300 << false << "30";
        // 0xFF83 is -125 as a signed number, which is -1.25 in hundredths.
        QTest::newRow("offset") << Reg::Offset1 << 0xFF83 << false << "-1.25";
        // This function shows a B value unsigned. The command's own output shows the same register
        // signed, as readUsesTheOutputsSpellings checks with 65436 for -100.
        QTest::newRow("B unsigned") << Reg::BValue1 << 40000 << false << "40000";
        QTest::newRow("baud") << Reg::BaudCode << 11 << false << "115200";
        QTest::newRow("baud 0") << Reg::BaudCode << 0 << false << "unsupported";
        QTest::newRow("stop") << Reg::StopCode << 1 << false << "1.5";
        // Capitals are the spelling of this function. The command's output writes "even" for the
        // same code.
        QTest::newRow("parity") << Reg::ParityCode << 2 << false << "EVEN";
        QTest::newRow("station") << Reg::Station << 65535 << false << "65535";
    }
    void showsValuesAsTheWindow()
    {
        QFETCH(uint16_t, address);
        QFETCH(int, bits);
        QFETCH(bool, hundredths);
        QFETCH(QString, text);
        // FindRegister's result is dereferenced unchecked, so a row may name only addresses that
        // are in the register map. "none" in small letters matches no row, so a missing text
        // fails.
        QCOMPARE(ShownText(*FindRegister(address), static_cast<uint16_t>(bits), hundredths).value_or("none"), text);
    }

    void unknownCodesAndTheBand()
    {
        // The two temperatures lie one hundredth apart on either side of the alarm limit: 25.05
        // raises no alarm and 25.06 does. The parity code 7 has no name.
        const QMap<uint16_t, uint16_t> values = {
            {Reg::ParityCode, 7}, {Reg::TemperatureHundredths1, 2505}, {Reg::TemperatureHundredths2, 2506}};
        const OutputRecord r =
            DecodeRegisters({FindRegister(Reg::ParityCode), FindRegister(Reg::TemperatureHundredths1),
                             FindRegister(Reg::TemperatureHundredths2)},
                            values, true);
        QStringList shown;
        for (const OutputField& f : r)
            shown << f.name + u'=' + f.value.text;
        // The alarm fields come after the values, not beside them, and an unknown code is shown
        // with its number so that it is not lost.
        QCOMPARE(shown, (QStringList{"parity=unknown code 7", "temp1=25.05", "temp2=25.06", "temp1-alarm=no",
                                     "temp2-alarm=yes"}));
    }

    void outputForms_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("text");
        // Each expected text holds the same record twice, which shows what the writer repeats and
        // what it writes once: in CSV the header line comes only before the first.
        QTest::newRow("plain") << OutputFormat::Plain
                               << "temp1: 25.1\ntemp2: error\nparity: NONE\n"
                                  "temp1: 25.1\ntemp2: error\nparity: NONE\n";
        QTest::newRow("json") << OutputFormat::Json
                              << "{\"temp1\":25.1,\"temp2\":null,\"parity\":\"NONE\"}\n"
                                 "{\"temp1\":25.1,\"temp2\":null,\"parity\":\"NONE\"}\n";
        QTest::newRow("csv") << OutputFormat::Csv << "temp1,temp2,parity\n25.1,error,NONE\n25.1,error,NONE\n";
    }
    void outputForms()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QString, text);
        OutputWriter w(format);
        // The last member of a field marks it as having no usable value: temp2 becomes null in
        // JSON, while the plain and CSV forms show its text "error".
        const OutputRecord r{{"temp1", OutputValue::Number("25.1"), false},
                             {"temp2", OutputValue::Text("error"), true},
                             {"parity", OutputValue::Text("NONE"), false}};
        // The first call needs its own statement. The writer remembers that the CSV header is out,
        // and C++ does not fix which side of a plus is evaluated first, so one expression could
        // put the header in the second half.
        const QString first = w.Format(r);
        QCOMPARE(first + w.Format(r), text);
    }

    void openFailureSentences_data()
    {
        QTest::addColumn<SerialErrorKind>("kind");
        // Its meaning depends on the kind: the program that holds the port when it is busy, the
        // user who owns the device when permission is denied.
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("group"); // a group that may read and write the device
        QTest::addColumn<QString>("says");
        QTest::newRow("absent") << SerialErrorKind::Absent << QString() << QString() << "does not exist";
        // A group that may open the device exists, so joining it helps. The new membership counts
        // from the next login, which is why the sentence says to log in again.
        QTest::newRow("permission") << SerialErrorKind::PermissionDenied << QString() << "dialout"
                                    << "sudo adduser $USER dialout) and log in again";
        // With no such group, joining one cannot help, so the sentence names who may open the
        // device and sends the reader to an administrator.
        QTest::newRow("permission, no group may") << SerialErrorKind::PermissionDenied << "root" << QString()
                                                  << "only root may open it, so an administrator must grant access";
        // The device belongs to an ordinary user, and root can open it too, so both are named.
        QTest::newRow("permission, a user's device")
            << SerialErrorKind::PermissionDenied << "lab" << QString() << "only lab and root may open it";
        QTest::newRow("busy, holder known")
            << SerialErrorKind::Busy << "minicom (pid 4711)" << QString() << "minicom (pid 4711) holds it";
        QTest::newRow("busy") << SerialErrorKind::Busy << QString() << QString() << "another program holds it";
        QTest::newRow("settings") << SerialErrorKind::SettingsRefused << QString() << QString()
                                  << "refused its settings";
        QTest::newRow("other") << SerialErrorKind::Other << QString() << QString() << "Cannot open";
    }
    void openFailureSentences()
    {
        QFETCH(SerialErrorKind, kind);
        QFETCH(QString, holder);
        QFETCH(QString, group);
        QFETCH(QString, says);
        LineOptions o;
        o.port = "COM3";
        o.device = "/dev/ttyUSB0";
        // The failure is filled in by position: kind, device, the system's own words, holder and
        // group. A changed order of its members would swap texts here without an error from the
        // compiler.
        const QString s = OpenFailureSentence(PortAndDevice(o), {kind, o.device, "system words", holder, group});
        QVERIFY2(s.contains("COM3 (/dev/ttyUSB0)"), qPrintable(s));
        QVERIFY2(s.contains(says), qPrintable(s));
        // The advice to join a group makes sense only when a group is known.
        if (group.isEmpty())
            QVERIFY2(!s.contains("adduser"), qPrintable(s));
        // The failure has to stay one sentence on one line.
        QVERIFY(s.endsWith(u'.') && !s.contains(u'\n'));
    }

    // Every port name the map numbers, -p numbers alike (written plainly): COM1000
    // and above were taken for device paths by -p while the map gave them devices.
    void portNamesReadAsTheMapReadsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number"); // 0: a device path
        QTest::newRow("COM1") << "COM1" << 1;
        QTest::newRow("COM999") << "COM999" << 999;
        QTest::newRow("COM1000") << "COM1000" << 1000;
        // Port numbers are not limited to 16 bits.
        QTest::newRow("COM65536") << "COM65536" << 65536;
        QTest::newRow("largest int") << "COM2147483647" << 2147483647;
        // One above the largest int. The number must not wrap round to some other port, so the
        // name counts as a device path.
        QTest::newRow("beyond int") << "COM2147483648" << 0;
        QTest::newRow("lower case") << "com12" << 12;
        QTest::newRow("COM0") << "COM0" << 0;
        QTest::newRow("negative") << "COM-1" << 0;
        QTest::newRow("no number") << "COM" << 0;
        QTest::newRow("a path") << "/dev/ttyUSB0" << 0;
        // The whole name has to match; a COM number followed by more text is not cut down to COM3.
        QTest::newRow("a name with COM in it") << "COM3x" << 0;
    }
    void portNamesReadAsTheMapReadsThem()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        const QString device = QStringLiteral("/tmp/zrv/mapped");
        // Builds a port list with one entry, such as "COM12=/tmp/zrv/mapped", from the name being
        // tested.
        const QMap<int, QString> map = PortMap::ParseList(name + QLatin1Char('=') + device);
        // firstKey() must not be called on an empty map, so that case is asked for first. It means
        // the map did not accept the name as a number.
        QCOMPARE(map.isEmpty() ? 0 : map.firstKey(), number);
        // The option's reading and the map's reading of one name must agree; both are held against
        // the same number.
        QCOMPARE(ComNumberOf(name).value_or(0), number);
        LineOptions line;
        line.port = name;
        QString error;
        QVERIFY2(ResolvePort(line, error, map), qPrintable(error));
        // A name that is no COM number is taken as a device, whatever the map holds.
        LineOptions unmapped;
        unmapped.port = name;
        // This second resolution, without the entry, is done just for names that are no COM
        // number. For the others unmapped.device stays unset, and the comparison below does not
        // read it.
        if (number == 0)
            QVERIFY2(ResolvePort(unmapped, error, {}), qPrintable(error));
        QCOMPARE(line.device, number > 0 ? device : unmapped.device);
    }

    // A [Ports] entry in the window's settings file (the one its README tells users to edit) names
    // the device for COMn on the command line too, however the command line's own store reads.
    void comNumbersFollowTheWindowsSettings_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("read -p") << QStringList{"-p", "COM9", "read"};
        QTest::newRow("scan -p, lower case") << QStringList{"scan", "-p", "com9"};
        QTest::newRow("scan PORT") << QStringList{"scan", "COM9"};
        QTest::newRow("scan, every mapped port") << QStringList{"scan"};
    }
    void comNumbersFollowTheWindowsSettings()
    {
        QFETCH(QStringList, args);
        // Only the mapping of the name is compared, so the device path need not lead to anything.
        const QString device = QStringLiteral("/tmp/zrv/settings-nine");
        const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        QVERIFY(config.mkpath(QStringLiteral("zrv7716")));
        QFile windowFile(config.filePath(QStringLiteral("zrv7716/zrv7716.ini")));
        QVERIFY(windowFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is written as plain text, the way a user would edit it, and not through the
        // settings store.
        windowFile.write("[Ports]\nCOM9=" + device.toUtf8() + "\n");
        // Closing flushes the text, so that the map built below finds it on disk.
        windowFile.close();
        // Puts a different device for the same port into two other stores, the one named
        // zrv7716-cli and the one opened without a name. If the command line read either of them,
        // it would resolve COM9 to that path and fail.
        for (const QString& own : {QStringLiteral("zrv7716-cli"), QString()}) {
            const auto store = own.isEmpty() ? OpenSettingsStore() : OpenSettingsStore(own);
            store->setValue(QStringLiteral("Ports/COM9"), QStringLiteral("/tmp/zrv/not-the-window"));
        }

        // The window numbers its ports with its own store: the map ForApplication builds for it.
        QCOMPARE(PortMap::ForApplication(QStringLiteral("zrv7716")).value(9), device);
        const ParseOutcome p = ParseCommandLine(args, CommandOptionsOf);
        QVERIFY2(p.line, qPrintable(p.error));
        QString error;
        // read and scan find their devices by different routes, ResolvePort and
        // ScanCli::OptionsOf. Both must follow the window's file.
        if (p.line->command == QLatin1String("read")) {
            LineOptions line = p.line->line;
            QVERIFY2(ResolvePort(line, error), qPrintable(error));
            QCOMPARE(line.device, device);
        } else {
            const std::optional<ScanOptions> options = ScanCli::OptionsOf(*p.line, error);
            QVERIFY2(options, qPrintable(error));
            // Looks for the pair of port number and device among the targets. Further targets are
            // allowed, since a scan without a port takes the others it finds as well.
            QVERIFY(options->targets.contains((ScanTarget{9, device})));
        }
    }

    void sharedFlagsAndSpellings()
    {
        // -v and --trace set the same field, and the parity is read in capitals too.
        const ParseOutcome p =
            ParseCommandLine({"-P", "EVEN", "--alone", "-v", "-a", "0", "write", "b1=1"}, CommandOptionsOf);
        QVERIFY2(p.line, qPrintable(p.error));
        QCOMPARE(p.line->line.parity, QSerialPort::EvenParity);
        QVERIFY(p.line->line.alone && p.line->line.trace);
        QCOMPARE(p.line->line.station, 0);
        const ParseOutcome same = ParseCommandLine({"-t", "50", "read", "-t", "50", "--trace"}, CommandOptionsOf);
        QVERIFY2(same.line, qPrintable(same.error)); // the same value twice says one thing
        QVERIFY(!same.line->line.alone);
        // The commands that write at the -a station; scan and read do not.
        QVERIFY(FindCommand("write")->writes && FindCommand("restore")->writes && FindCommand("write-reg")->writes);
        QVERIFY(!FindCommand("read")->writes && !FindCommand("read-reg")->writes);
    }

    void portPaths_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");
        // A name without a slash is looked for in /dev.
        QTest::newRow("bare name") << "ttyUSB0"
                                   << "/dev/ttyUSB0";
        QTest::newRow("absolute") << "/dev/serial/by-id/x"
                                  << "/dev/serial/by-id/x";
        // A slash makes it a path, which is then taken from the current folder and not from /dev.
        QTest::newRow("relative with a folder") << "emu/ttyE" << QDir::current().absoluteFilePath("emu/ttyE");
        QTest::newRow("dot slash") << "./ttyE" << QDir::current().absoluteFilePath("ttyE");
        QTest::newRow("up") << "../ttyE" << QDir::cleanPath(QDir::current().absoluteFilePath("../ttyE"));
    }
    void portPaths()
    {
        QFETCH(QString, port);
        QFETCH(QString, device);
        LineOptions line;
        line.port = port;
        QString error;
        QVERIFY(ResolvePort(line, error, {}));
        // Both sides are cleaned before comparing, so it does not matter whether ".." is resolved
        // in the device path or kept.
        QCOMPARE(QDir::cleanPath(line.device), device);
    }

    void watchRowsKeepToTheirGrid_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("next");
        // Slot n is due n times 100 ms after the start. At 30 ms slot 1, at 100 ms, is still
        // ahead.
        QTest::newRow("quick read") << qint64(0) << qint64(30) << qint64(1);
        QTest::newRow("late but inside its slot") << qint64(3) << qint64(399) << qint64(4);
        // Slot 4 is due at 400 ms, which is exactly now. It counts as passed, so the row goes to
        // slot 5.
        QTest::newRow("exactly on the next slot") << qint64(3) << qint64(400) << qint64(5);
        // The stall has used up slots 3 to 12; the next one ahead of 1250 ms is slot 13, at 1300
        // ms. The missed rows are skipped and not made up in a burst.
        QTest::newRow("a one second stall") << qint64(2) << qint64(1250) << qint64(13);
        QTest::newRow("stall of many intervals") << qint64(0) << qint64(100000) << qint64(1001);
    }
    void watchRowsKeepToTheirGrid()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, next);
        // Interval 100 ms: the row after the stall is the next slot ahead, never one already passed.
        QCOMPARE(NextWatchSlot(done, elapsedMs, 100), next);
        // Checks the rule apart from the table: the slot lies strictly after the elapsed time, so
        // the wait is longer than zero.
        QVERIFY(next * 100 > elapsedMs);
    }

    void failuresByTheirNames_data()
    {
        QTest::addColumn<RequestOutcome>("outcome");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("echoMissing");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << RequestOutcome::Exception << 1 << false << QByteArray()
                           << "Modbus exception 1 (illegal function)";
        QTest::newRow("2") << RequestOutcome::Exception << 2 << false << QByteArray()
                           << "Modbus exception 2 (illegal data address)";
        QTest::newRow("3") << RequestOutcome::Exception << 3 << false << QByteArray()
                           << "Modbus exception 3 (illegal data value)";
        QTest::newRow("4") << RequestOutcome::Exception << 4 << false << QByteArray()
                           << "Modbus exception 4 (server device failure)";
        QTest::newRow("6") << RequestOutcome::Exception << 6 << false << QByteArray()
                           << "Modbus exception 6 (server device busy)";
        QTest::newRow("10") << RequestOutcome::Exception << 10 << false << QByteArray()
                            << "Modbus exception 10 (gateway path unavailable)";
        QTest::newRow("11") << RequestOutcome::Exception << 11 << false << QByteArray()
                            << "Modbus exception 11 (gateway target device failed to respond)";
        // A code without a standard name still shows its number, with a remark in place of the
        // name.
        QTest::newRow("unnamed") << RequestOutcome::Exception << 77 << false << QByteArray()
                                 << "Modbus exception 77 (a code the standard does not name)";
        // The echo is missing but bytes did arrive, so the message lists them in hex: they show
        // what came in place of the echo.
        QTest::newRow("no echo, a reply instead")
            << RequestOutcome::Dropped << 0 << true << QByteArray::fromHex("010302000179")
            << "the echo of the request did not come: 01 03 02 00 01 79 came first";
        // Nothing came at all. Because an echo was expected, the message speaks of the missing
        // echo and the --echo option, not just of a missing reply.
        QTest::newRow("no echo, nothing") << RequestOutcome::NoReply << 0 << true << QByteArray()
                                          << "the echo of the request did not come (--echo is given";
        QTest::newRow("no reply") << RequestOutcome::NoReply << 0 << false << QByteArray() << "no reply";
    }
    void failuresByTheirNames()
    {
        QFETCH(RequestOutcome, outcome);
        QFETCH(int, code);
        QFETCH(bool, echoMissing);
        QFETCH(QByteArray, frame);
        QFETCH(QString, text);
        RtuReply reply;
        reply.outcome = outcome;
        reply.exceptionCode = code;
        reply.echoMissing = echoMissing;
        reply.frame = frame;
        reply.attempts = 1;
        // Only the beginning is compared, as the sentence may go on, for example after "(--echo is
        // given".
        QVERIFY2(ReplyFailureText(reply).startsWith(text), qPrintable(ReplyFailureText(reply)));
    }

    void traceLines_data()
    {
        QTest::addColumn<bool>("sent");
        // Microseconds from the request to the first byte; -1 when this is not known.
        QTest::addColumn<qint64>("afterUs");
        QTest::addColumn<QString>("line");
        QTest::newRow("request") << true << qint64(-1) << "09:05:01.007 -> 01 03 00 00";
        // 11840 microseconds are shown as 11.8 ms, to one decimal.
        QTest::newRow("reply") << false << qint64(11840)
                               << "09:05:01.007 <- 01 03 00 00 (first byte 11.8 ms after the request)";
        QTest::newRow("unknown start") << false << qint64(-1) << "09:05:01.007 <- 01 03 00 00";
    }
    void traceLines()
    {
        QFETCH(bool, sent);
        QFETCH(qint64, afterUs);
        QFETCH(QString, line);
        // The clock is fixed at 9:05:01 and 7 ms, so the line also shows that the parts are padded
        // with zeros.
        QCOMPARE(TraceLine(QTime(9, 5, 1, 7), {sent, QByteArray::fromHex("01030000"), afterUs}), line);
    }

    void differencesInTheUsersUnits_data()
    {
        QTest::addColumn<uint16_t>("address");
        QTest::addColumn<int>("wrote");
        QTest::addColumn<int>("holds");
        QTest::addColumn<QString>("text");
        // The registers hold hundredths: 200 is 2.00 and 125 is 1.25. An offset keeps both
        // decimals here.
        QTest::newRow("offset") << Reg::Offset1 << 200 << 125 << "offset1: wrote 2.00, module holds 1.25";
        QTest::newRow("negative offset") << Reg::Offset1 << 0xFF83 << 0 << "offset1: wrote -1.25, module holds 0.00";
        // 65436 minus 65536 is -100: what the module holds is shown signed, like the numbers write
        // takes.
        QTest::newRow("B value") << Reg::BValue1 << 3950 << 65436 << "b1: wrote 3950, module holds -100";
        // Codes and not bit counts go in: code 2 is two stop bits and code 0 is one.
        QTest::newRow("stop") << Reg::StopCode << 2 << 0 << "stop: wrote 2, module holds 1";
        QTest::newRow("parity") << Reg::ParityCode << 1 << 2 << "parity: wrote odd, module holds even";
        QTest::newRow("baud") << Reg::BaudCode << 11 << 5 << "baud: wrote 115200, module holds 9600";
        QTest::newRow("station") << Reg::Station << 9 << 1 << "station: wrote 9, module holds 1";
    }
    void differencesInTheUsersUnits()
    {
        QFETCH(uint16_t, address);
        QFETCH(int, wrote);
        QFETCH(int, holds);
        QFETCH(QString, text);
        QCOMPARE(ReadBackDifference(QString::fromLatin1(FindRegister(address)->key), address, uint16_t(wrote),
                                    uint16_t(holds)),
                 text);
    }

    void readUsesTheOutputsSpellings()
    {
        QString error;
        // The flag asks for temperatures in hundredths, so temp1 and temp2 come from the
        // hundredths registers in the table of values below.
        const auto registers =
            RegistersOfWords({"stop", "parity", "b1", "temp1", "temp2", "offset1", "module-temp"}, true, error);
        QVERIFY2(registers, qPrintable(error));
        const QMap<uint16_t, uint16_t> values = {{Reg::StopCode, 2},
                                                 {Reg::ParityCode, 0},
                                                 {Reg::BValue1, 65436},
                                                 {Reg::TemperatureHundredths1, 0xF800},
                                                 {Reg::TemperatureHundredths2, 2510},
                                                 {Reg::Offset1, 25},
                                                 {Reg::ModuleTemperature, 300}};
        QStringList shown;
        // The temperature 2510 gives 25.1, without the last zero. The alarms are added at the end,
        // in the order of the channels.
        for (const OutputField& f : DecodeRegisters(*registers, values, true))
            shown << f.name + u'=' + f.value.text;
        // A failed channel keeps its alarm column, so a CSV's columns stay the same.
        QCOMPARE(shown, (QStringList{"stop=2", "parity=none", "b1=-100", "temp1=error", "temp2=25.1", "offset1=0.25",
                                     "module-temp=30", "temp1-alarm=error", "temp2-alarm=yes"}));
    }

    void restoreRefusesWhatWriteRefuses_data()
    {
        QTest::addColumn<int>("station");
        QTest::addColumn<int>("stopCode");
        // Says whether the setup's station will be written. If not, its value does no harm and is
        // not judged.
        QTest::addColumn<bool>("checkStation");
        QTest::addColumn<QString>("refusal"); // empty: may be written
        QTest::newRow("good") << 7 << 2 << true << QString();
        // Code 1 stands for 1.5 stop bits, which write refuses as well. The message quotes the
        // file's own key so that the user finds the line.
        QTest::newRow("1.5 stop bits") << 7 << 1 << true << "\"stop-code\": 1";
        QTest::newRow("station 300") << 300 << 0 << true << "\"station\" holds 300";
        QTest::newRow("station 0") << 0 << 0 << true << "\"station\" holds 0";
        // The same 300 as above, now accepted, because the module keeps the station it has.
        QTest::newRow("station kept") << 300 << 0 << false << QString();
    }
    void restoreRefusesWhatWriteRefuses()
    {
        QFETCH(int, station);
        QFETCH(int, stopCode);
        QFETCH(bool, checkStation);
        QFETCH(QString, refusal);
        // Fields not set here keep their defaults, which must be acceptable in themselves, or the
        // rows without a refusal would fail.
        ModuleSetup setup;
        setup.station = station;
        setup.stopCode = stopCode;
        const std::optional<QString> got = SetupRefusal(setup, checkStation);
        QCOMPARE(got.has_value(), !refusal.isEmpty());
        if (got)
            QVERIFY2(got->contains(refusal), qPrintable(*got));
    }

    void rawRegisterWords_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("result"); // "first+count", "address=value", or the error's words
        // Without a count, one register is read.
        QTest::newRow("decimal") << "read-reg" << QStringList{"600"} << false << "600+1";
        QTest::newRow("hex and a count") << "read-reg" << QStringList{"0x0258", "2"} << false << "600+2";
        // A register's name may stand for its address: module-temp is 32. 125 is the most
        // registers that one Modbus read can ask for.
        QTest::newRow("by name") << "read-reg" << QStringList{"module-temp", "125"} << false << "32+125";
        // Reading an address that is not in the register map is allowed without --force; writing
        // one is not.
        QTest::newRow("unlisted address") << "read-reg" << QStringList{"0xFFFF"} << false << "65535+1";
        QTest::newRow("count 126") << "read-reg" << QStringList{"1", "126"} << false << "1 to 125";
        // Each number is fine alone, but the second register would be at 65536, beyond the address
        // space.
        QTest::newRow("past 0xFFFF") << "read-reg" << QStringList{"0xFFFF", "2"} << false << "past 0xFFFF";
        QTest::newRow("address 65536") << "read-reg" << QStringList{"65536"} << false << "0 to 65535";
        QTest::newRow("no address") << "read-reg" << QStringList{} << false << "ADDRESS [COUNT]";
        // 0x0F6E is 3950, and b1 is register 600.
        QTest::newRow("write by name") << "write-reg" << QStringList{"b1=0x0F6E"} << false << "600=3950";
        // A negative value is stored as its 16-bit pattern, so -1 becomes 65535.
        QTest::newRow("write negative") << "write-reg" << QStringList{"offset2=-1"} << false << "501=65535";
        QTest::newRow("write unlisted") << "write-reg" << QStringList{"0x0100=1"} << false << "--force";
        QTest::newRow("write unlisted, forced") << "write-reg" << QStringList{"0x0100=1"} << true << "256=1";
        QTest::newRow("write read-only") << "write-reg" << QStringList{"id=1"} << false << "read-only";
        // A known setting with a command of its own is not written raw; the message names that
        // command.
        QTest::newRow("write the rate") << "write-reg" << QStringList{"baud=5"} << false << "use write baud";
        // --force lifts the limits that write keeps: 300 is no valid station, yet the raw write
        // takes it.
        QTest::newRow("write the station, forced") << "write-reg" << QStringList{"station=300"} << true << "1=300";
        // A value may be given unsigned, 0 to 65535, or signed, -32768 to -1. 65536 needs a
        // seventeenth bit.
        QTest::newRow("write value too big") << "write-reg" << QStringList{"b1=65536"} << false << "0 to 65535";
        QTest::newRow("write value below") << "write-reg" << QStringList{"b1=-32769"} << false << "-32768 to -1";
        QTest::newRow("write two") << "write-reg" << QStringList{"b1=1", "b2=2"} << false << "one ADDRESS=VALUE";
    }
    void rawRegisterWords()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, words);
        QFETCH(bool, force);
        QFETCH(QString, result);
        QString error, got;
        if (command == QLatin1String("read-reg")) {
            if (const auto r = ParseRegisterRange(words, error))
                got = QStringLiteral("%1+%2").arg(r->first).arg(r->count);
        } else if (const auto w = ParseRegisterWrite(words, force, error)) {
            got = QStringLiteral("%1=%2").arg(w->address).arg(w->value);
        }
        // Exactly one of the two texts must be filled: a success leaves no error behind, and a
        // failure has to say why.
        QVERIFY2(got.isEmpty() != error.isEmpty(), qPrintable(got + error));
        QVERIFY2((got.isEmpty() ? error : got).contains(result), qPrintable(got + error));
        // Register addresses are shown with four hex digits, padded with zeros.
        QCOMPARE(HexWord(600), QStringLiteral("0x0258"));
    }

    // Help's Records section names every command that keeps records.
    void helpNamesEveryRecordKeeper()
    {
        const QString help = UsageText();
        const QStringList keepers = RecordKeepingCommands();
        // A lower limit for the list: these five must keep records. The next check then holds the
        // help text to the list as it is, so a new keeper must show up there too.
        for (const char* name : {"provision", "restore", "write", "calibrate", "check"})
            QVERIFY2(keepers.contains(QLatin1String(name)), name);
        QVERIFY2(help.contains(QStringLiteral("Records (%1; history reads them)").arg(keepers.join(", "))),
                 qPrintable(help));
    }

    // The values of a read keep their fields whatever failed: empty text, null in JSON.
    void aReadKeepsItsFields_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << OutputFormat::Plain << "temp1: \ntemp2: \nid: 14975\n";
        QTest::newRow("json") << OutputFormat::Json << "{\"temp1\":null,\"temp2\":null,\"id\":14975}\n";
        QTest::newRow("csv") << OutputFormat::Csv << "temp1,temp2,id\n,,14975\n";
    }
    void aReadKeepsItsFields()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QString, text);
        QString error;
        // "temps" stands for temp1 and temp2, so three fields are expected from these two words.
        const auto registers = RegistersOfWords({"temps", "id"}, false, error);
        QVERIFY(registers);
        OutputWriter w(format);
        // Only the id was read. The two temperatures are not in the values and still keep their
        // places, so the columns stay the same from one read to the next.
        QCOMPARE(w.Format(FixedRecord(*registers, {{Reg::HardwareId, 14975}}, false)), text);
        // A failed sensor is "error" in every form; null stays for a value not read.
        OutputWriter json(OutputFormat::Json);
        // temp1 holds the failed-sensor mark 0xF800 and temp2 has no value at all. Someone reading
        // the JSON can tell the two apart.
        QCOMPARE(json.Format(FixedRecord(*registers, {{Reg::TemperatureTenths1, 0xF800}, {Reg::HardwareId, 1}}, false)),
                 QStringLiteral("{\"temp1\":\"error\",\"temp2\":null,\"id\":1}\n"));
    }

    void aCsvHeaderWithoutRecords()
    {
        const OutputRecord columns{{"time", OutputValue::Text("x"), false}, {"job", OutputValue::Text("y"), false}};
        OutputWriter csv(OutputFormat::Csv);
        QCOMPARE(csv.Format(columns), QStringLiteral("time,job\nx,y\n")); // the header once only
        QTemporaryDir dir;
        const QString path = dir.filePath("out.csv");
        for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::Json, OutputFormat::Plain}) {
            // Opening with "w" empties the file, so each format is judged by its own output.
            std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
            QVERIFY(file);
            OutputWriter w(format, file);
            w.WriteHeader(columns);
            // Asks for the header twice and then writes a record, which brings its own header when
            // none is out yet. In CSV just one header line may result.
            w.WriteHeader(columns);
            w.Write(columns);
            // Closing flushes the C library's buffer; without it the read below could miss the
            // text.
            std::fclose(file);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray got = f.readAll();
            // The other forms have no header line, so asking for one must not put the CSV header
            // into them.
            if (format == OutputFormat::Csv)
                QCOMPARE(got, QByteArray("time,job\nx,y\n"));
            else
                QVERIFY(!got.startsWith("time,job\n"));
        }
    }

    // scan names the module's parity register as read does, an unknown code as such.
    void scanNamesTheParityAsReadDoes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // -1 means the module did not report its parity. That gives an empty text and not "unknown
        // code -1".
        QTest::newRow("not told") << -1 << "";
        QTest::newRow("none") << 0 << "none";
        QTest::newRow("even") << 2 << "even";
        QTest::newRow("unknown") << 5 << "unknown code 5";
    }
    void scanNamesTheParityAsReadDoes()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        FoundModule module;
        module.parityCode = code;
        QCOMPARE(ModuleParityText(module), text);
        // Where a code is known, scan must spell it just as the shared function does. -1 is left
        // out because it is scan's own mark and no register value.
        if (code >= 0)
            QCOMPARE(ModuleParityText(module), ParityCodeText(code));
    }

    // The flock's holder comes from the kernel's table of locks.
    void flockHolderFromTheLocksTable()
    {
        // Each line but the last is wrong in one way: 111 is a POSIX lock, 222 is on another
        // inode, 333 is only waiting (the arrow), 444 is on another device. Only 555 holds a flock
        // on device 00:1e, inode 7.
        const QByteArray table = "1: POSIX  ADVISORY  WRITE 111 00:1e:7 0 EOF\n"
                                 "2: FLOCK  ADVISORY  WRITE 222 00:1e:8 0 EOF\n"
                                 "2: -> FLOCK  ADVISORY  WRITE 333 00:1e:7 0 EOF\n"
                                 "3: FLOCK  ADVISORY  WRITE 444 fe:00:7 0 EOF\n"
                                 "4: FLOCK  ADVISORY  WRITE 555 00:1e:7 0 EOF\n";
        QCOMPARE(FlockHolderIn(table, 0, 0x1e, 7), 555);
        // Device numbers in the table are hexadecimal, major before minor, so fe:00 matches 0xfe
        // and 0. The same inode number on another device is a different file.
        QCOMPARE(FlockHolderIn(table, 0xfe, 0, 7), 444);
        // 0 means no holder was found, either because no line matches or, as in the next check,
        // because the table is empty.
        QCOMPARE(FlockHolderIn(table, 0, 0x1e, 9), 0);
        QCOMPARE(FlockHolderIn(QByteArray(), 0, 0x1e, 7), 0);
    }

    void helpSaysWhatNeedsTheModuleAlone()
    {
        const QString help = UsageText();
        QVERIFY(help.contains("each module must be alone on the line"));
        QVERIFY(help.contains("--alone") && help.contains("read-reg ADDRESS [COUNT]") && help.contains("--max-missed"));
    }

    void durations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ms"); // -1: refused
        QTest::newRow("seconds") << "1s" << 1000;
        QTest::newRow("fraction") << "2.5s" << 2500;
        QTest::newRow("ms") << "500ms" << 500;
        // A number without a unit counts as milliseconds.
        QTest::newRow("bare") << "250" << 250;
        QTest::newRow("minutes") << "1m" << 60000;
        // The test passes limits of 100 ms and one hour. This is below the first; two hours,
        // 7200000 ms, are above the second.
        QTest::newRow("too short") << "50ms" << -1;
        QTest::newRow("too long") << "2h" << -1;
        QTest::newRow("negative") << "-1s" << -1;
        QTest::newRow("text") << "soon" << -1;
    }
    void durations()
    {
        QFETCH(QString, text);
        QFETCH(int, ms);
        QCOMPARE(DurationMs(text, 100, 3600000).value_or(-1), ms);
    }

    // The temperatures calibrate and check take: two decimals at most, -100 to 300.
    void celsiusOptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("hundredths"); // -1: refused
        QTest::newRow("whole") << "60" << qint64(6000);
        QTest::newRow("two decimals") << "-20.25" << qint64(-2025);
        // Refused and not rounded to 25.00. The next row has three decimals too, but they are
        // zeros and change nothing.
        QTest::newRow("three decimals") << "25.001" << qint64(-1);
        QTest::newRow("trailing zero decimals") << "25.000" << qint64(2500);
        // The limits themselves are accepted; the next two rows go past them by one hundredth.
        QTest::newRow("lowest") << "-100" << qint64(-10000);
        QTest::newRow("too cold") << "-100.01" << qint64(-1);
        QTest::newRow("too hot") << "300.01" << qint64(-1);
        QTest::newRow("word") << "ice" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }

    void celsiusOptions()
    {
        QFETCH(QString, text);
        QFETCH(qint64, hundredths);
        QString error;
        const std::optional<int64_t> got = CelsiusOption(QStringLiteral("--at"), text, error);
        QCOMPARE(got.value_or(-1), hundredths);
        // The error text and the value must exclude each other, which also tells a refusal from a
        // real result of -1 hundredth.
        QCOMPARE(error.isEmpty(), got.has_value());
        if (got) // what a state file stores of it reads back the same
            QCOMPARE(CelsiusOption(QStringLiteral("--at"), HundredthsText(*got), error), got);
    }

    void hundredthsText()
    {
        QCOMPARE(HundredthsText(0), QStringLiteral("0.00"));
        // The whole part of -5 hundredths is 0, which has no sign of its own, so the minus has to
        // be set separately. The zero before the 5 must be kept too, or it would read as -0.5.
        QCOMPARE(HundredthsText(-5), QStringLiteral("-0.05"));
        QCOMPARE(HundredthsText(-2025), QStringLiteral("-20.25"));
        QCOMPARE(HundredthsText(6000), QStringLiteral("60.00"));
    }

    // The two-point state file: what it stores comes back; anything else is refused.
    void firstPointFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error"); // empty: accepted
        // The common start of the file, left open after the id. The rows add the rest and the
        // closing brace.
        const QByteArray head = R"({"format": "zrv7716-first-point", "version": 1, "id": 14975, )";
        QTest::newRow("good") << head + R"("channel": 1, "celsius": "0.00", "resistances": [32108, 32109]})"
                              << "";
        // The content is well formed but belongs to the other channel, so it gets its own message:
        // mixing the two points of different sensors would give a wrong result.
        QTest::newRow("other channel") << head + R"("channel": 2, "celsius": "0.00", "resistances": [32108]})"
                                       << "of channel 2, not of channel 1";
        QTest::newRow("no readings") << head + R"("channel": 1, "celsius": "0.00", "resistances": []})"
                                     << "not a first point";
        // Resistances are whole ohms, so a fraction is refused and not cut to 1.
        QTest::newRow("fractional ohms") << head + R"("channel": 1, "celsius": "0.00", "resistances": [1.5]})"
                                         << "not a first point";
        QTest::newRow("ohms as text") << head + R"("channel": 1, "celsius": "0.00", "resistances": ["1"]})"
                                      << "not a first point";
        // The temperature is stored as text and falls under the same limit of two decimals as the
        // command's options.
        QTest::newRow("too many decimals") << head + R"("channel": 1, "celsius": "0.001", "resistances": [1]})"
                                           << "not a first point";
        QTest::newRow("another format") << QByteArray(R"({"format": "zrv7716-parameters", "version": 1})")
                                        << "not a first point";
        QTest::newRow("not JSON") << QByteArray("32108") << "not a first point";
        QTest::newRow("too large") << head + QByteArray(kMaxFirstPointBytes, ' ') + "}"
                                   << "not a first point";
    }

    void firstPointFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QString why;
        const std::optional<FirstPoint> p = ParseFirstPoint(bytes, 1, QStringLiteral("s.json"), why);
        QCOMPARE(p.has_value(), error.isEmpty());
        // On the accepted row the expected text is empty, which each string contains, so this
        // check says nothing there.
        QVERIFY2(why.contains(error), qPrintable(why));
        if (!p)
            return;
        QCOMPARE(p->id, uint16_t(14975));
        QCOMPARE(p->resistances, (QList<int>{32108, 32109}));
        // Writing the point out and reading it back must give an equal one. The optional is
        // compared as a whole, so a refusal on the way back fails too.
        QCOMPARE(ParseFirstPoint(FirstPointBytes(*p), 1, QStringLiteral("s.json"), why), p);
    }
};

// Runs the tests without a GUI, so no display is needed. The moc file is included after the class,
// because its code needs the full definition, and that stands in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCliUnits)
#include "tst_cli_units.moc"
