// The command line's plain functions: the option parser's table of good and bad
// arguments, the write words and their ranges and order, the read plan's
// blocks, the output forms, the open-failure sentences and the shown values.
#include "CommandTable.h"
#include "ModuleSession.h"
#include "ModuleValues.h"
#include "Output.h"
#include "PortMap.h"
#include "ScanCommand.h"
#include "SettingsStore.h"
#include "WriteValues.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

class TestCliUnits : public QObject
{
    Q_OBJECT
private slots:
    void parsesGoodLines()
    {
        const ParseOutcome p =
            ParseCommandLine({"-p",           "COM3",  "-b",    "115200",  "-P",          "odd",    "-s",           "2",
                              "-a",           "0",     "-t",    "50",      "--retries=3", "--echo", "--turnaround", "5",
                              "--hundredths", "watch", "--csv", "log.csv", "--count=3",   "--json", "--resistance"},
                             CommandOptionsOf);
        QVERIFY2(p.line, qPrintable(p.error));
        const CommandLine& c = *p.line;
        QCOMPARE(c.command, QStringLiteral("watch"));
        QCOMPARE(c.line.port, QStringLiteral("COM3"));
        QCOMPARE(c.line.baud, 115200);
        QCOMPARE(c.line.parity, QSerialPort::OddParity);
        QCOMPARE(c.line.stopBits, QSerialPort::TwoStop);
        QCOMPARE(c.line.station, 0);
        QCOMPARE(c.line.timeoutMs, 50);
        QCOMPARE(c.line.retries, 3);
        QVERIFY(c.line.echo && c.line.hundredths);
        QCOMPARE(c.line.turnaroundMs, 5);
        QCOMPARE(c.line.format, OutputFormat::Json);
        QCOMPARE(c.values.value("--csv"), QStringLiteral("log.csv"));
        QCOMPARE(c.values.value("--count"), QStringLiteral("3"));
        QVERIFY(c.flags.contains("--resistance"));

        // Before the command, --csv is the output form; read has no --csv of its own.
        const ParseOutcome r = ParseCommandLine({"--csv", "-p", "/dev/x", "read", "temps", "id"}, CommandOptionsOf);
        QVERIFY(r.line);
        QCOMPARE(r.line->line.format, OutputFormat::Csv);
        QCOMPARE(r.line->words, (QStringList{"temps", "id"}));
        const ParseOutcome two = ParseCommandLine({"-p", "COM1", "-p", "/dev/ttyUSB0", "read"}, CommandOptionsOf);
        QCOMPARE(two.line->ports, (QStringList{"COM1", "/dev/ttyUSB0"}));
        QCOMPARE(two.line->line.port, QStringLiteral("/dev/ttyUSB0"));
        const ParseOutcome w = ParseCommandLine({"-p", "x", "write", "offset1=-1.5", "b1=-3"}, CommandOptionsOf);
        QVERIFY(w.line);
        QCOMPARE(w.line->words, (QStringList{"offset1=-1.5", "b1=-3"}));
    }

    void refusesBadLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("names");
        QTest::newRow("rate") << QStringList{"-b", "12345", "read"} << "-b 12345";
        QTest::newRow("rate text") << QStringList{"-b", "fast", "read"} << "-b fast";
        QTest::newRow("parity") << QStringList{"-P", "mark", "read"} << "-P mark";
        QTest::newRow("stop") << QStringList{"-s", "1.5", "read"} << "-s 1.5";
        QTest::newRow("station 256") << QStringList{"-a", "256", "read"} << "0 to 255";
        QTest::newRow("station -1") << QStringList{"-a", "-1", "read"} << "-a -1";
        QTest::newRow("station hex") << QStringList{"-a", "0x10", "read"} << "-a 0x10";
        QTest::newRow("time-out 0") << QStringList{"-t", "0", "read"} << "-t 0";
        QTest::newRow("retries") << QStringList{"--retries", "11", "read"} << "--retries 11";
        QTest::newRow("turnaround") << QStringList{"--turnaround", "-5", "read"} << "--turnaround -5";
        QTest::newRow("unknown option") << QStringList{"--bogus", "read"} << "--bogus";
        QTest::newRow("flag with value") << QStringList{"--json=1", "read"} << "--json";
        QTest::newRow("missing value") << QStringList{"read", "-p"} << "-p";
        QTest::newRow("other command's option") << QStringList{"read", "--dry-run"} << "--dry-run";
        QTest::newRow("empty port") << QStringList{"-p", "", "read"} << "-p";
    }
    void refusesBadLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, names);
        const ParseOutcome p = ParseCommandLine(args, CommandOptionsOf);
        QVERIFY(!p.line);
        QVERIFY2(p.error.contains(names), qPrintable(p.error));
        QVERIFY(p.error.endsWith(u'.'));
    }

    void writeWords_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("plan"); // name=value in write order, or the error's key text
        QTest::addColumn<bool>("ok");
        QTest::newRow("order") << QStringList{"baud=115200", "station=9", "offset2=-1.25", "parity=odd", "b1=3950.5"}
                               << "offset2=-125 b1=3950 station=9 parity=1 baud=11" << true;
        QTest::newRow("limits") << QStringList{"offset1=-327.68", "offset2=327.67", "b1=-32768", "b2=32767",
                                               "station=65535"}
                                << "offset1=-32768 offset2=32767 b1=-32768 b2=32767 station=65535" << true;
        QTest::newRow("resets") << QStringList{"reset-bvalues", "reset-offsets"}
                                << "offset1=0 offset2=0 b1=3950 b2=3950" << true;
        QTest::newRow("stop and parity words") << QStringList{"stop=2", "parity=EVEN"} << "stop=2 parity=2" << true;
        QTest::newRow("offset above") << QStringList{"offset1=327.68"} << "-327.68 to 327.67" << false;
        QTest::newRow("offset text") << QStringList{"offset1=1e2"} << "offset1=1e2" << false;
        QTest::newRow("b below") << QStringList{"b2=-32769"} << "-32768 to 32767" << false;
        QTest::newRow("station above") << QStringList{"station=65536"} << "0 to 65535" << false;
        QTest::newRow("station fraction") << QStringList{"station=1.5"} << "station=1.5" << false;
        QTest::newRow("baud 43000") << QStringList{"baud=43000"} << "baud=43000" << false;
        QTest::newRow("baud 56000") << QStringList{"baud=56000"} << "baud=56000" << false;
        QTest::newRow("stop 1.5") << QStringList{"stop=1.5"} << "1.5 stop bits" << false;
        QTest::newRow("parity") << QStringList{"parity=mark"} << "none, odd or even" << false;
        QTest::newRow("unknown") << QStringList{"temp1=5"} << "temp1" << false;
        QTest::newRow("no value") << QStringList{"offset1"} << "offset1=VALUE" << false;
        QTest::newRow("empty value") << QStringList{"offset1="} << "offset1=" << false;
        QTest::newRow("reset with value") << QStringList{"reset-offsets=1"} << "takes no value" << false;
        QTest::newRow("twice") << QStringList{"offset1=1", "reset-offsets"} << "already given" << false;
        QTest::newRow("nothing") << QStringList{} << "at least one" << false;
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
            QVERIFY2(error.contains(plan), qPrintable(error));
            return;
        }
        QStringList got;
        for (const ValueWrite& w : *writes)
            got << QStringLiteral("%1=%2").arg(w.name).arg(w.value);
        QCOMPARE(got.join(u' '), plan);
    }

    void readPlanJoinsNeighbours_data()
    {
        QTest::addColumn<QList<uint16_t>>("addresses");
        QTest::addColumn<QList<RegisterBlock>>("blocks");
        QTest::newRow("pair") << QList<uint16_t>{0x29, 0x28} << QList<RegisterBlock>{{0x28, 2}};
        QTest::newRow("over a reserved register") << QList<uint16_t>{0x01, 0x03} << QList<RegisterBlock>{{0x01, 3}};
        QTest::newRow("not over unknown ones")
            << QList<uint16_t>{0x03, 0x08} << QList<RegisterBlock>{{0x03, 1}, {0x08, 1}};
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
        const auto registers = RegistersOfWords({}, false, error);
        QVERIFY(registers);
        QList<uint16_t> addresses;
        for (const RegisterInfo* r : *registers)
            addresses << r->address;
        QCOMPARE(PlanBlocks(addresses).size(), 7);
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
        QTest::newRow("negative temperature") << Reg::TemperatureTenths2 << 0xFFFB << false << "-0.5";
        QTest::newRow("hundredths") << Reg::TemperatureHundredths1 << 2512 << true << "25.12";
        QTest::newRow("failed sensor") << Reg::TemperatureTenths1 << 0xF800 << false << "error";
        QTest::newRow("module") << Reg::ModuleTemperature << 300 << false << "30";
        QTest::newRow("offset") << Reg::Offset1 << 0xFF83 << false << "-1.25";
        QTest::newRow("B unsigned") << Reg::BValue1 << 40000 << false << "40000";
        QTest::newRow("baud") << Reg::BaudCode << 11 << false << "115200";
        QTest::newRow("baud 0") << Reg::BaudCode << 0 << false << "unsupported";
        QTest::newRow("stop") << Reg::StopCode << 1 << false << "1.5";
        QTest::newRow("parity") << Reg::ParityCode << 2 << false << "EVEN";
        QTest::newRow("station") << Reg::Station << 65535 << false << "65535";
    }
    void showsValuesAsTheWindow()
    {
        QFETCH(uint16_t, address);
        QFETCH(int, bits);
        QFETCH(bool, hundredths);
        QFETCH(QString, text);
        QCOMPARE(ShownText(*FindRegister(address), static_cast<uint16_t>(bits), hundredths).value_or("none"), text);
    }

    void unknownCodesAndTheBand()
    {
        const QMap<uint16_t, uint16_t> values = {
            {Reg::ParityCode, 7}, {Reg::TemperatureHundredths1, 2505}, {Reg::TemperatureHundredths2, 2506}};
        const OutputRecord r =
            DecodeRegisters({FindRegister(Reg::ParityCode), FindRegister(Reg::TemperatureHundredths1),
                             FindRegister(Reg::TemperatureHundredths2)},
                            values, true);
        QStringList shown;
        for (const OutputField& f : r)
            shown << f.name + u'=' + f.value.text;
        QCOMPARE(shown, (QStringList{"parity=unknown code 7", "temp1=25.05", "temp2=25.06", "temp1-alarm=no",
                                     "temp2-alarm=yes"}));
    }

    void outputForms_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("text");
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
        const OutputRecord r{{"temp1", OutputValue::Number("25.1"), false},
                             {"temp2", OutputValue::Text("error"), true},
                             {"parity", OutputValue::Text("NONE"), false}};
        const QString first = w.Format(r);
        QCOMPARE(first + w.Format(r), text);
    }

    void openFailureSentences_data()
    {
        QTest::addColumn<SerialErrorKind>("kind");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("says");
        QTest::newRow("absent") << SerialErrorKind::Absent << QString() << "does not exist";
        QTest::newRow("permission") << SerialErrorKind::PermissionDenied << QString()
                                    << "sudo adduser $USER dialout) and log in again";
        QTest::newRow("busy, holder known") << SerialErrorKind::Busy << "minicom (pid 4711)"
                                            << "minicom (pid 4711) holds it";
        QTest::newRow("busy") << SerialErrorKind::Busy << QString() << "another program holds it";
        QTest::newRow("settings") << SerialErrorKind::SettingsRefused << QString() << "refused its settings";
        QTest::newRow("other") << SerialErrorKind::Other << QString() << "Cannot open";
    }
    void openFailureSentences()
    {
        QFETCH(SerialErrorKind, kind);
        QFETCH(QString, holder);
        QFETCH(QString, says);
        LineOptions o;
        o.port = "COM3";
        o.device = "/dev/ttyUSB0";
        const QString s = OpenFailureSentence(PortAndDevice(o), {kind, o.device, "system words", holder, {}});
        QVERIFY2(s.contains("COM3 (/dev/ttyUSB0)"), qPrintable(s));
        QVERIFY2(s.contains(says), qPrintable(s));
        QVERIFY(s.endsWith(u'.') && !s.contains(u'\n'));
    }

    // Every port name the map numbers, -p numbers alike: COM1000 and above were
    // taken for device paths by -p while the map gave them devices.
    void portNamesReadAsTheMapReadsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number"); // 0: a device path
        QTest::newRow("COM1") << "COM1" << 1;
        QTest::newRow("COM999") << "COM999" << 999;
        QTest::newRow("COM1000") << "COM1000" << 1000;
        QTest::newRow("COM65536") << "COM65536" << 65536;
        QTest::newRow("largest int") << "COM2147483647" << 2147483647;
        QTest::newRow("beyond int") << "COM2147483648" << 0;
        QTest::newRow("lower case") << "com12" << 12;
        QTest::newRow("COM0") << "COM0" << 0;
        QTest::newRow("negative") << "COM-1" << 0;
        QTest::newRow("no number") << "COM" << 0;
        QTest::newRow("a path") << "/dev/ttyUSB0" << 0;
        QTest::newRow("a name with COM in it") << "COM3x" << 0;
    }
    void portNamesReadAsTheMapReadsThem()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        const QString device = QStringLiteral("/tmp/zrv/mapped");
        const QMap<int, QString> map = PortMap::ParseList(name + QLatin1Char('=') + device);
        QCOMPARE(map.isEmpty() ? 0 : map.firstKey(), number);
        QCOMPARE(ComNumberOf(name).value_or(0), number);
        LineOptions line;
        line.port = name;
        QString error;
        QVERIFY2(ResolvePort(line, error, map), qPrintable(error));
        QCOMPARE(line.device, number > 0 ? device : name);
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
        const QString device = QStringLiteral("/tmp/zrv/settings-nine");
        const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        QVERIFY(config.mkpath(QStringLiteral("zrv7716")));
        QFile windowFile(config.filePath(QStringLiteral("zrv7716/zrv7716.ini")));
        QVERIFY(windowFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        windowFile.write("[Ports]\nCOM9=" + device.toUtf8() + "\n");
        windowFile.close();
        for (const QString& own : {QStringLiteral("zrv7716-cli"), QString()}) {
            const auto store = own.isEmpty() ? OpenSettingsStore() : OpenSettingsStore(own);
            store->setValue(QStringLiteral("Ports/COM9"), QStringLiteral("/tmp/zrv/not-the-window"));
        }

        // The window numbers its ports with its own store: the map ForApplication builds for it.
        QCOMPARE(PortMap::ForApplication(QStringLiteral("zrv7716")).value(9), device);
        const ParseOutcome p = ParseCommandLine(args, CommandOptionsOf);
        QVERIFY2(p.line, qPrintable(p.error));
        QString error;
        if (p.line->command == QLatin1String("read")) {
            LineOptions line = p.line->line;
            QVERIFY2(ResolvePort(line, error), qPrintable(error));
            QCOMPARE(line.device, device);
        } else {
            const std::optional<ScanOptions> options = ScanCli::OptionsOf(*p.line, error);
            QVERIFY2(options, qPrintable(error));
            QVERIFY(options->targets.contains((ScanTarget{9, device})));
        }
    }

    void durations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ms"); // -1: refused
        QTest::newRow("seconds") << "1s" << 1000;
        QTest::newRow("fraction") << "2.5s" << 2500;
        QTest::newRow("ms") << "500ms" << 500;
        QTest::newRow("bare") << "250" << 250;
        QTest::newRow("minutes") << "1m" << 60000;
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
};

QTEST_GUILESS_MAIN(TestCliUnits)
#include "tst_cli_units.moc"
