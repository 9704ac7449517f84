// `zrv7716-cli scan`: its option values, its record and its messages, as tables.
#include "ModuleSession.h"
#include "ScanCommand.h"

#include <QTest>

// Feeds option texts through ParseCommandLine and ScanCli::OptionsOf, a hand-made FoundModule
// through ScanCli::Record and the JSON writer, and an open error through the sentence builder, and
// compares what comes out. Qt Test runs each table-driven slot once for every row its _data
// partner adds, fetching columns by name, so a column renamed in one must be renamed in the other.
// Tests that parse port names first put their own mapping into ZRV7716_PORTS; nothing takes it out
// again, so a new test must set what it needs instead of relying on slot order.
class tst_scan_cli : public QObject
{
    Q_OBJECT
private slots:
    void stations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected"); // empty: refused
        QTest::newRow("range") << "1-4" << QList<int>{1, 2, 3, 4};
        QTest::newRow("one") << "247" << QList<int>{247};
        // The order of the text is kept, not sorted: 5 comes first, 1-3 adds 1, 2 and 3, and the
        // last 2 is already there and adds nothing.
        QTest::newRow("list and ranges, each once") << "5,1-3,2" << QList<int>{5, 1, 2, 3};
        // The lambda is called on the spot, so the row receives the finished list of 247 numbers
        // and not a function.
        QTest::newRow("whole range") << "1-247" << [] {
            QList<int> l;
            for (int i = 1; i <= 247; ++i)
                l << i;
            return l;
        }();
        QTest::newRow("zero") << "0" << QList<int>{};
        // One number past the limit refuses the whole text; the range is not cut back to 1-247.
        QTest::newRow("above 247") << "1-248" << QList<int>{};
        QTest::newRow("backwards") << "9-3" << QList<int>{};
        QTest::newRow("empty item") << "1,,2" << QList<int>{};
        QTest::newRow("sign") << "-3" << QList<int>{};
        QTest::newRow("words") << "all" << QList<int>{};
    }
    void stations()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        const auto parsed = ScanCli::ParseStations(text);
        // An empty expected list means refusal, so both sides are turned into yes or no first.
        // QCOMPARE leaves the slot on a mismatch, and the values are compared only where a list
        // was really returned.
        QCOMPARE(parsed.has_value(), !expected.isEmpty());
        if (parsed)
            QCOMPARE(*parsed, expected);
    }

    // Each refused row spoils one of the two texts and keeps the other good, so a false result can
    // only come from the text the row is named for.
    void ratesAndParities_data()
    {
        QTest::addColumn<QString>("rates");
        QTest::addColumn<QString>("parities");
        QTest::addColumn<bool>("valid");
        QTest::newRow("listed") << "9600,115200"
                                << "none,odd" << true;
        QTest::newRow("a rate without a line code") << "56000"
                                                    << "none" << false;
        QTest::newRow("a rate not listed") << "921600"
                                           << "none" << false;
        QTest::newRow("twice") << "9600,9600"
                               << "even" << false;
        QTest::newRow("unknown parity") << "9600"
                                        << "mark" << false;
        QTest::newRow("parity twice") << "9600"
                                      << "odd,odd" << false;
    }
    void ratesAndParities()
    {
        QFETCH(QString, rates);
        QFETCH(QString, parities);
        QFETCH(bool, valid);
        QCOMPARE(ScanCli::ParseRates(rates).has_value() && ScanCli::ParseParities(parities).has_value(), valid);
    }

    void badOptionValuesAreRefusedWithTheOptionNamed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("stations") << QStringList{"scan", "--stations", "0-9"} << "--stations";
        QTest::newRow("rate") << QStringList{"scan", "-b", "43000"} << "-b";
        QTest::newRow("parity") << QStringList{"scan", "-P", "space"} << "-P";
        QTest::newRow("allowance") << QStringList{"scan", "--delay", "0"} << "--delay";
        // The allowance has an option of its own, so -t is refused here and the message must point
        // to --delay MS.
        QTest::newRow("-t keeps its one meaning, the reply time-out")
            << QStringList{"scan", "-t", "50"} << "--delay MS";
        QTest::newRow("unmapped COM") << QStringList{"scan", "-p", "COM250"} << "COM250";
        QTest::newRow("empty port in a list") << QStringList{"scan", "-p", "/dev/a,,/dev/b"} << "empty port";
    }
    void badOptionValuesAreRefusedWithTheOptionNamed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        // With only COM1 mapped, COM250 is unknown whatever the environment of the test run held
        // before.
        qputenv("ZRV7716_PORTS", "COM1=/dev/zrv-test-a");
        const ParseOutcome parsed = ParseCommandLine(arguments, CommandOptionsOf);
        // The general parser must accept the line, since the refusal under test belongs to
        // OptionsOf, which knows what the values may be.
        QVERIFY2(parsed.line, qPrintable(parsed.error));
        QString error;
        QVERIFY(!ScanCli::OptionsOf(*parsed.line, error));
        QVERIFY2(error.contains(named), qPrintable(error));
    }

    void portsFromTheListAndTheWords()
    {
        qputenv("ZRV7716_PORTS", "COM1=/dev/zrv-test-a,COM7=/dev/zrv-test-b");
        // Ports come in three ways at once: a comma list, a repeated -p and bare words after the
        // options.
        const ParseOutcome parsed = ParseCommandLine(
            {"scan", "-p", "COM7,/dev/zrv-x", "-p", "/dev/zrv-y", "COM1", "COM7", "-b", "9600"}, CommandOptionsOf);
        QVERIFY2(parsed.line, qPrintable(parsed.error));
        QString error;
        const auto options = ScanCli::OptionsOf(*parsed.line, error);
        QVERIFY2(options, qPrintable(error));
        // Ports from -p come first, then the words. COM7 becomes number 7 with its mapped device,
        // plain paths get number 0, COM1 is added from the words, and the second COM7 is dropped
        // as already listed.
        QCOMPARE(
            options->targets,
            (QList<ScanTarget>{{7, "/dev/zrv-test-b"}, {0, "/dev/zrv-x"}, {0, "/dev/zrv-y"}, {1, "/dev/zrv-test-a"}}));
        QCOMPARE(options->rates, QList<int>{9600});
        // Without -P three parities stand, and without --stations the list stays empty.
        QCOMPARE(options->parities.size(), 3);
        QVERIFY(options->stations.isEmpty());
    }

    // baud, parity and stop: the line the module answered on; module-*: its registers.
    void record_data()
    {
        QTest::addColumn<int>("comPort");
        QTest::addColumn<int>("lineParity");
        QTest::addColumn<int>("lineStop");
        QTest::addColumn<int>("stopCode");
        QTest::addColumn<int>("parityCode");
        QTest::addColumn<int>("baudCode");
        QTest::addColumn<int>("replyMs");
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("differs"); // the registers describe another line
        QTest::newRow("mapped port, registers as the line")
            << 16 << 1 << 1 << 0 << 1 << 11 << 12
            << R"({"port":"COM16","device":"/dev/x","baud":115200,"parity":"odd","stop":1,"station":9,"id":14975,)"
               R"("reply-ms":12,"module-baud":115200,"module-parity":"odd","module-stop":1})"
            << false;
        // Port number 0 gives a null port. Parity code 2 reads as even and stop code 1 as 1.5,
        // against a line at none and 2, so the registers differ.
        QTest::newRow("path, module's own parity and 1.5 stop bits answered at none and 2")
            << 0 << 0 << 2 << 1 << 2 << 11 << 40
            << R"({"port":null,"device":"/dev/x","baud":115200,"parity":"none","stop":2,"station":9,"id":14975,)"
               R"("reply-ms":40,"module-baud":115200,"module-parity":"even","module-stop":1.5})"
            << true;
        // Only the rate disagrees: baud code 5 reads as 9600 while the line answered at 115200.
        // That alone is enough to differ.
        QTest::newRow("registers name a rate the module does not answer on yet")
            << 3 << 0 << 1 << 0 << 0 << 5 << 30
            << R"({"port":"COM3","device":"/dev/x","baud":115200,"parity":"none","stop":1,"station":9,"id":14975,)"
               R"("reply-ms":30,"module-baud":9600,"module-parity":"none","module-stop":1})"
            << true;
        // A value of -1 is written as null, and codes that were not told do not count as a
        // difference.
        QTest::newRow("line codes not told, no clock")
            << 3 << 0 << 1 << -1 << -1 << -1 << -1
            << R"({"port":"COM3","device":"/dev/x","baud":115200,"parity":"none","stop":1,"station":9,"id":14975,)"
               R"("reply-ms":null,"module-baud":null,"module-parity":null,"module-stop":null})"
            << false;
    }
    void record()
    {
        QFETCH(int, comPort);
        QFETCH(int, lineParity);
        QFETCH(int, lineStop);
        QFETCH(int, stopCode);
        QFETCH(int, parityCode);
        QFETCH(int, baudCode);
        QFETCH(int, replyMs);
        QFETCH(QString, json);
        QFETCH(bool, differs);
        // The values go in by position, and stopCode and parityCode are both int, so swapping them
        // would still compile. The ID 0x3A7F is the 14975 in the expected records.
        FoundModule m{{comPort, "/dev/x"},
                      {115200, static_cast<ScanParity>(lineParity), lineStop},
                      stopCode,
                      parityCode,
                      9,
                      0,
                      0x3A7F};
        m.baudCode = baudCode;
        m.replyMs = replyMs;
        OutputWriter writer(OutputFormat::Json);
        // The whole text is compared, so the order of the keys is checked too; trimmed drops the
        // line end.
        QCOMPARE(writer.Format(ScanCli::Record(m)).trimmed(), json);
        QCOMPARE(RegistersDiffer(m), differs);
    }

    void stopBits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<int>>("expected"); // empty: refused
        QTest::newRow("both by default") << QStringList{"scan"} << QList<int>{1, 2};
        QTest::newRow("two only") << QStringList{"scan", "-s", "2"} << QList<int>{2};
        QTest::newRow("two before the command") << QStringList{"-s", "2", "scan"} << QList<int>{2};
        QTest::newRow("one only") << QStringList{"scan", "-s", "1"} << QList<int>{1};
        QTest::newRow("two, then one") << QStringList{"scan", "-s", "2,1"} << QList<int>{2, 1};
        // Refused as a line to scan with, although a record can show 1.5 as the module's own
        // setting.
        QTest::newRow("one and a half") << QStringList{"scan", "-s", "1.5"} << QList<int>{};
        QTest::newRow("twice") << QStringList{"scan", "-s", "1,1"} << QList<int>{};
    }
    void stopBits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QList<int>, expected);
        qputenv("ZRV7716_PORTS", "COM1=/dev/zrv-test-a");
        // The port is appended to each row's arguments, so every row has a mapped target and only
        // -s can be at fault.
        const ParseOutcome parsed = ParseCommandLine(arguments + QStringList{"-p", "COM1"}, CommandOptionsOf);
        QVERIFY2(parsed.line, qPrintable(parsed.error));
        QString error;
        const auto options = ScanCli::OptionsOf(*parsed.line, error);
        QCOMPARE(options.has_value(), !expected.isEmpty());
        if (options)
            QCOMPARE(options->stopBits, expected);
        else
            QVERIFY2(error.contains("-s"), qPrintable(error));
    }

    // The sentence is the one every command uses, and says that the scan goes on.
    void openFailureSentenceNamesPortAndDevice()
    {
        const SerialError e = SerialError::Busy("/dev/ttyUSB9", "busy", "minicom (pid 4711)");
        const QString sentence = ScanCli::OpenFailureSentence({2, "/dev/ttyUSB9"}, e);
        // The start is compared with the shared function's own result, so rewording that function
        // does not break this test, while a separate wording here would.
        QVERIFY2(sentence.startsWith(OpenFailureSentence("COM2 (/dev/ttyUSB9)", e)), qPrintable(sentence));
        QVERIFY2(sentence.contains("minicom (pid 4711)"), qPrintable(sentence));
        QVERIFY2(sentence.endsWith("The scan goes on without it."), qPrintable(sentence));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_scan_cli)
#include "tst_scan_cli.moc"
