// The virtual module's live values and its line-settings rules.

#include "LineSettings.h"
#include "LiveValues.h"
#include "ModuleRegisters.h"
#include "SimOptions.h"

#include <QTest>
#include <cmath>

// Checks the virtual module's calculations by handing them values and comparing what comes back,
// without opening a device. Qt Test runs the private slots one after another and, where a slot has
// a twin ending in _data, once per row of the table that twin fills; QFETCH reads a column by
// name, so names and types must agree between the two. Temperatures start as readings for a given
// second, pass through the module's view of the sensor and end as 16-bit registers. The remaining
// slots cover option parsing, baud codes and line settings. No slot leaves state behind for
// another.
class SimModelTest : public QObject
{
    Q_OBJECT

private slots:
    void ntcResistance_data()
    {
        QTest::addColumn<double>("celsius");
        QTest::addColumn<int>("bValue");
        QTest::addColumn<int>("ohms");
        // Reference values of a 10 kΩ thermistor, worked out from the B equation.
        QTest::newRow("25 °C is R25") << 25.0 << 3950 << 10000;
        // At 25 °C the exponent B * (1/T - 1/298.15) is zero, so B drops out and the result is
        // R25.
        QTest::newRow("25 °C any B") << 25.0 << 3380 << 10000;
        // With T in kelvin, 3950 * (1/273.15 - 1/298.15) is about 1.2126, and 10000 * exp(1.2126)
        // is about 33621 ohms.
        QTest::newRow("0 °C B3950") << 0.0 << 3950 << 33621;
        QTest::newRow("50 °C B3950") << 50.0 << 3950 << 3588;
        QTest::newRow("100 °C B3950") << 100.0 << 3950 << 698;
        QTest::newRow("0 °C B3380") << 0.0 << 3380 << 28224;
        QTest::newRow("B 0 is flat") << 80.0 << 0 << 10000;
        // The equation gives about 400000 ohms here, more than 16 bits hold. The result has to
        // stop at 65535, because a wrapped value would look like a much warmer sensor.
        QTest::newRow("cold clamps") << -40.0 << 3950 << 65535;
        // B counts as unsigned here: 65535 gives over 400000 ohms and clamps, while the same bits
        // read as -1 would give about 10000.
        QTest::newRow("huge unsigned B clamps") << 20.0 << 65535 << 65535;
    }

    void ntcResistance()
    {
        QFETCH(double, celsius);
        QFETCH(int, bValue);
        QFETCH(int, ohms);
        const int got = ResistanceRegister(ChannelReading{celsius, false}, uint16_t(bValue));
        // One ohm of slack absorbs rounding; on failure the message shows the value that came
        // back.
        QVERIFY2(std::abs(got - ohms) <= 1, qPrintable(QString::number(got)));
    }

    void temperatureRegisters_data()
    {
        QTest::addColumn<double>("celsius");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("tenths");
        QTest::addColumn<int>("hundredths");
        QTest::newRow("plain") << 25.10 << 0 << 251 << 2510;
        QTest::newRow("rounds to nearest") << 25.06 << 0 << 251 << 2506;
        // The offset is in hundredths of a degree: 25.06 - 0.50 = 24.56, which is 2456 hundredths
        // and rounds to 246 tenths.
        QTest::newRow("negative offset") << 25.06 << -50 << 246 << 2456;
        // Rounding goes to the nearest value below zero too: -55.6 tenths becomes -56, where
        // cutting off the fraction would give -55.
        QTest::newRow("below zero") << -5.56 << 0 << -56 << -556;
        QTest::newRow("offset crosses zero") << 0.20 << -100 << -8 << -80;
        // 300.00 + 327.67 = 627.67 °C. In tenths that rounds to 6277 and fits; in hundredths 62767
        // is past int16_t and stops at 32767. The limit therefore applies to the scaled value, not
        // to the temperature.
        QTest::newRow("clamped") << 300.0 << 32767 << 6277 << 32767;
    }

    void temperatureRegisters()
    {
        QFETCH(double, celsius);
        QFETCH(int, offset);
        QFETCH(int, tenths);
        QFETCH(int, hundredths);
        const ChannelReading reading{celsius, false};
        // The last argument is the number of steps per degree, so one reading serves both
        // registers.
        QCOMPARE(TemperatureRegister(reading, int16_t(offset), 10), int16_t(tenths));
        QCOMPARE(TemperatureRegister(reading, int16_t(offset), 100), int16_t(hundredths));
    }

    void driftStaysNear25AndChannelsDiffer()
    {
        // Collected over the whole run, because two drifting channels may meet at single moments;
        // one sample more than 0.005 °C apart is enough.
        bool differ = false;
        for (int s = 0; s <= 300; s += 3) {
            const LiveReadings live = LiveReadingsAt(s, LiveConfig());
            for (const ChannelReading& ch : live.channel) {
                // The drift may reach 0.04 °C either way; the extra 0.0001 leaves room for
                // floating-point error.
                QVERIFY(std::abs(ch.celsius - 25.0) <= 0.0401);
                QVERIFY(!ch.open);
            }
            QVERIFY(std::abs(live.moduleCelsius - 30.0) < 0.5);
            differ = differ || std::abs(live.channel[0].celsius - live.channel[1].celsius) > 0.005;
        }
        QVERIFY(differ);
        // It does move.
        QVERIFY(std::abs(LiveReadingsAt(0, {}).channel[0].celsius - LiveReadingsAt(30, {}).channel[0].celsius) > 0.01);
    }

    void fixedTemperatureAndOpenChannel()
    {
        LiveConfig config;
        config.fixedCelsius = 25.10;
        // Channels are indexed from 0, so this opens channel 2 and leaves channel 1 connected.
        config.open[1] = true;
        // Three unrelated times show that a fixed temperature leaves no drift, neither in channel
        // 1 nor in the module's own temperature.
        for (double s : {0.0, 17.0, 1000.0}) {
            const LiveReadings live = LiveReadingsAt(s, config);
            QCOMPARE(live.channel[0].celsius, 25.10);
            QCOMPARE(live.moduleCelsius, 30.0);
            QVERIFY(!live.channel[0].open);
            QVERIFY(live.channel[1].open);
        }
    }

    // The module works the temperature out of the sensor's resistance with its B
    // register and 10 kOhm at 25 °C; a sensor of another B reads wrong away from 25 °C.
    void moduleView_data()
    {
        QTest::addColumn<double>("celsius");
        QTest::addColumn<double>("sensorB");
        QTest::addColumn<double>("sensorR25");
        QTest::addColumn<int>("bRegister");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("hundredths");
        // clang-format off
        QTest::newRow("matching sensor")        << 0.0  << 3950.0 << 10000.0 << 3950 << false << 0;
        QTest::newRow("matching, other B")      << 0.0  << 3800.0 << 10000.0 << 3800 << false << 0;
        // A sensor without its own B takes the register's, so the way to a resistance and back
        // uses the same B and cancels out: 0 °C comes back as 0 even with 3500.
        QTest::newRow("follows its register")   << 0.0  << 0.0    << 10000.0 << 3500 << false << 0;
        QTest::newRow("follows, R25 1 % high")  << 25.0 << 0.0    << 10100.0 << 3950 << false << 2478;
        // B 3800 gives 32108 ohms at 0 °C. Read back with 3950, 1/T = 1/298.15 + ln(3.2108)/3950,
        // so T is about 274.02 K, or 0.87 °C.
        QTest::newRow("B3800 sensor in ice")    << 0.0  << 3800.0 << 10000.0 << 3950 << false << 87;
        // Above 25 °C the error changes sign: the module sees 58.52 °C instead of 60, again too
        // close to 25.
        QTest::newRow("B3800 sensor at 60 °C")  << 60.0 << 3800.0 << 10000.0 << 3950 << false << 5852;
        QTest::newRow("any B is right at 25 °C") << 25.0 << 3800.0 << 10000.0 << 3950 << false << 2500;
        // 10100 ohms looks like a slightly colder sensor: ln(1.01)/3950 shifts 1/T by about
        // 0.0000025, or 0.22 °C, so 25.00 reads as 24.78.
        QTest::newRow("R25 1 % high")           << 25.0 << 3950.0 << 10100.0 << 3950 << false << 2478;
        // The equation divides by B, so 0 yields no temperature. The channel is then seen as open
        // although the sensor is connected, and its register reads -2048.
        QTest::newRow("B register 0")           << 20.0 << 3950.0 << 10000.0 << 0    << true  << -2048;
        // 0xFF9C is -100 as a signed 16-bit number. Here, unlike in the resistance calculation,
        // such a B counts as negative and opens the channel.
        QTest::newRow("B register negative")    << 20.0 << 3950.0 << 10000.0 << 0xFF9C << true << -2048;
        // clang-format on
    }

    void moduleView()
    {
        QFETCH(double, celsius);
        QFETCH(double, sensorB);
        QFETCH(double, sensorR25);
        QFETCH(int, bRegister);
        QFETCH(bool, open);
        QFETCH(int, hundredths);
        // A B of 0 in the table stands for a sensor without a B of its own.
        const ChannelReading sensor{celsius, false, sensorB > 0 ? std::optional(sensorB) : std::nullopt, sensorR25};
        const ChannelReading seen = ModuleView(sensor, uint16_t(bRegister));
        QCOMPARE(seen.open, open);
        QCOMPARE(TemperatureRegister(seen, 0, 100), int16_t(hundredths));
    }

    // The resistance register is the sensor's own; writing the B register moves
    // the temperature, not the resistance.
    void resistanceIsTheSensors()
    {
        LiveConfig config;
        config.fixedCelsius = 0.0;
        // Channel 1's sensor has its own B; channel 2's has none and follows its register, which
        // starts at 3950, as its 33621 ohms show.
        config.sensorB = {3800.0, std::nullopt};
        // Taken once, before the writes, so later differences can only come from the state that
        // ReadRegister applies on each call.
        const LiveReadings live = LiveReadingsAt(0, config);
        ModuleState state;
        QCOMPARE(ReadRegister(state, live, Reg::Resistance1), std::optional<uint16_t>(32108));
        QCOMPARE(ReadRegister(state, live, Reg::Resistance2), std::optional<uint16_t>(33621));
        QCOMPARE(ReadRegister(state, live, Reg::TemperatureHundredths1), std::optional<uint16_t>(87));
        // The result tests false when the write is accepted. With sensor and register both at
        // 3800, the 0.87 °C error disappears.
        QVERIFY(!WriteRegister(state, Reg::BValue1, 3800));
        QCOMPARE(ReadRegister(state, live, Reg::Resistance1), std::optional<uint16_t>(32108));
        QCOMPARE(ReadRegister(state, live, Reg::TemperatureHundredths1), std::optional<uint16_t>(0));
        // Channel 2's sensor follows its register: the resistance moves, the temperature stays.
        QVERIFY(!WriteRegister(state, Reg::BValue2, 3800));
        QCOMPARE(ReadRegister(state, live, Reg::Resistance2), std::optional<uint16_t>(32108));
        QCOMPARE(ReadRegister(state, live, Reg::TemperatureHundredths2), std::optional<uint16_t>(0));
    }

    void sensorOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<std::optional<double>>("b1");
        QTest::addColumn<std::optional<double>>("b2");
        QTest::addColumn<double>("r25Of2");
        QTest::addColumn<QString>("bathFile");
        const std::optional<double> none;
        // clang-format off
        QTest::newRow("defaults")       << QStringList{} << true << none << none << 10000.0 << "";
        // A value may follow as its own argument or after an equals sign, and CH is optional. In
        // the second form the first equals sign ends the option name and the next one separates
        // channel 2 from its value.
        QTest::newRow("sensor B by CH") << QStringList{"--sensor-b", "CH1=3800", "--sensor-b=2=3435.5"} << true << std::optional(3800.0) << std::optional(3435.5) << 10000.0 << "";
        QTest::newRow("sensor R25")     << QStringList{"--sensor-r25", "2=10200"} << true << none << none << 10200.0 << "";
        QTest::newRow("bath file")      << QStringList{"--bath-file", "/tmp/bath"} << true << none << none << 10000.0 << "/tmp/bath";
        // In the refused rows the last four columns are fillers; the test returns before it reads
        // them.
        QTest::newRow("no channel")     << QStringList{"--sensor-b", "3800"} << false << none << none << 0.0 << "";
        QTest::newRow("channel 3")      << QStringList{"--sensor-b", "3=3800"} << false << none << none << 0.0 << "";
        QTest::newRow("B 0")            << QStringList{"--sensor-b", "1=0"} << false << none << none << 0.0 << "";
        QTest::newRow("B not a number") << QStringList{"--sensor-b", "1=abc"} << false << none << none << 0.0 << "";
        QTest::newRow("R25 too small")  << QStringList{"--sensor-r25", "1=10"} << false << none << none << 0.0 << "";
        // clang-format on
    }

    void sensorOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        std::vector<std::string> storage = {"zrv7716-sim"};
        for (const QString& a : args)
            storage.push_back(a.toStdString());
        // Pointers are taken only once storage is complete, since a later push_back could move the
        // strings and leave argv dangling. The loop variable is a reference for the same reason: a
        // copy would be gone after each pass.
        std::vector<char*> argv;
        for (std::string& a : storage)
            argv.push_back(a.data());
        SimOptions options;
        std::string error;
        QCOMPARE(ParseSimOptions(int(argv.size()), argv.data(), options, error), ok);
        if (!ok) {
            // A refusal has to come with a message.
            QVERIFY(!error.empty());
            return;
        }
        QFETCH(std::optional<double>, b1);
        QFETCH(std::optional<double>, b2);
        QFETCH(double, r25Of2);
        QFETCH(QString, bathFile);
        QCOMPARE(options.live.sensorB[0], b1);
        QCOMPARE(options.live.sensorB[1], b2);
        QCOMPARE(options.live.sensorR25[1], r25Of2);
        QCOMPARE(QString::fromStdString(options.bathFile), bathFile);
    }

    void bathText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("celsius");
        QTest::newRow("number and newline") << "60.5\n" << std::optional<double>(60.5);
        QTest::newRow("spaces") << "  -10 " << std::optional<double>(-10.0);
        QTest::newRow("empty") << "" << std::optional<double>();
        QTest::newRow("words") << "hot" << std::optional<double>();
        // A well-formed number out of range gives the same empty optional as text that is no
        // number.
        QTest::newRow("too hot") << "301" << std::optional<double>();
    }

    void bathText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, celsius);
        QCOMPARE(ParseBathText(text.toStdString()), celsius);
    }

    void baudCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<uint>("baud");
        // The position is the code, counted from 1: 9600 is fifth, so its code is 5. Inserting a
        // rate would shift the codes behind it.
        const uint rates[] = {600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200};
        for (int code = 1; code <= 11; ++code)
            QTest::addRow("%u", rates[code - 1]) << code << rates[code - 1];
    }

    void baudCodes()
    {
        QFETCH(int, code);
        QFETCH(uint, baud);
        QCOMPARE(BaudCode(baud), uint16_t(code));
        QCOMPARE(BaudForCode(uint16_t(code)), std::optional<uint32_t>(baud));
    }

    void ratesWithoutCode()
    {
        // 0 means that a rate has no code, whether it lies below the table or, like 14400, between
        // two entries.
        QCOMPARE(BaudCode(300), uint16_t(0));
        QCOMPARE(BaudCode(14400), uint16_t(0));
        // 0 and 12 lie just outside the valid codes 1 to 11, so the "no code" result never turns
        // back into a rate.
        QVERIFY(!BaudForCode(0));
        QVERIFY(!BaudForCode(12));
    }

    void lineMatches_data()
    {
        QTest::addColumn<int>("ownParity");
        QTest::addColumn<int>("ownStop");
        QTest::addColumn<uint>("seenBaud");
        QTest::addColumn<bool>("seenParityEnabled");
        QTest::addColumn<bool>("seenOdd");
        QTest::addColumn<bool>("seenTwoStop");
        QTest::addColumn<bool>("matches");
        QTest::newRow("8N1 at 8N1") << 0 << 0 << 9600u << false << false << false << true;
        QTest::newRow("other rate") << 0 << 0 << 19200u << false << false << false << false;
        QTest::newRow("none sees odd") << 0 << 0 << 9600u << false << true << false << false;
        // Parity enabled without the odd flag means even parity, so it must not pass for none.
        QTest::newRow("none sees PARENB") << 0 << 0 << 9600u << true << false << false << false;
        QTest::newRow("none sees 2 stop") << 0 << 0 << 9600u << false << false << true << false;
        QTest::newRow("odd sees odd") << 1 << 0 << 9600u << false << true << false << true;
        QTest::newRow("odd sees odd with PARENB") << 1 << 0 << 9600u << true << true << false << true;
        QTest::newRow("odd sees none") << 1 << 0 << 9600u << false << false << false << false;
        // Even parity only needs the odd flag to be clear, whether or not parity shows as enabled.
        // The same observed line therefore matches both none and even.
        QTest::newRow("even sees cleared parity") << 2 << 0 << 9600u << false << false << false << true;
        QTest::newRow("even sees odd") << 2 << 0 << 9600u << true << true << false << false;
        QTest::newRow("2 stop sees 2") << 0 << 2 << 9600u << false << false << true << true;
        QTest::newRow("2 stop sees 1") << 0 << 2 << 9600u << false << false << false << false;
        // The observed line has a single flag for more than one stop bit, so 1.5 and 2 both match
        // it.
        QTest::newRow("1.5 stop sees CSTOPB") << 0 << 1 << 9600u << false << false << true << true;
    }

    void lineMatches()
    {
        QFETCH(int, ownParity);
        QFETCH(int, ownStop);
        QFETCH(uint, seenBaud);
        QFETCH(bool, seenParityEnabled);
        QFETCH(bool, seenOdd);
        QFETCH(bool, seenTwoStop);
        QFETCH(bool, matches);
        const LineSettings own{9600, Parity(ownParity), StopBits(ownStop)};
        QCOMPARE(::LineMatches(own, ObservedLine{seenBaud, seenParityEnabled, seenOdd, seenTwoStop}), matches);
    }

    void characterTime_data()
    {
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stop");
        QTest::addColumn<double>("bits");
        QTest::newRow("8N1") << 0 << 0 << 10.0;
        QTest::newRow("8E1") << 2 << 0 << 11.0;
        QTest::newRow("8N2") << 0 << 2 << 11.0;
        // 1 start, 8 data, 1 parity and 1.5 stop bits make 11.5, which is why the count is a
        // double.
        QTest::newRow("8O1.5") << 1 << 1 << 11.5;
    }

    void characterTime()
    {
        QFETCH(int, parity);
        QFETCH(int, stop);
        QFETCH(double, bits);
        QCOMPARE(BitsPerCharacter(LineSettings{1200, Parity(parity), StopBits(stop)}), bits);
    }
};

// Supplies main() with an application object that needs no display. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(SimModelTest)
#include "tst_simmodel.moc"
