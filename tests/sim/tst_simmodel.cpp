// The virtual module's live values and its line-settings rules.

#include "LineSettings.h"
#include "LiveValues.h"

#include <QTest>
#include <cmath>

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
        QTest::newRow("25 °C any B") << 25.0 << 3380 << 10000;
        QTest::newRow("0 °C B3950") << 0.0 << 3950 << 33621;
        QTest::newRow("50 °C B3950") << 50.0 << 3950 << 3588;
        QTest::newRow("100 °C B3950") << 100.0 << 3950 << 698;
        QTest::newRow("0 °C B3380") << 0.0 << 3380 << 28224;
        QTest::newRow("B 0 is flat") << 80.0 << 0 << 10000;
        QTest::newRow("cold clamps") << -40.0 << 3950 << 65535;
        QTest::newRow("huge unsigned B clamps") << 20.0 << 65535 << 65535;
    }

    void ntcResistance()
    {
        QFETCH(double, celsius);
        QFETCH(int, bValue);
        QFETCH(int, ohms);
        const int got = ResistanceRegister(ChannelReading{celsius, false}, uint16_t(bValue));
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
        QTest::newRow("negative offset") << 25.06 << -50 << 246 << 2456;
        QTest::newRow("below zero") << -5.56 << 0 << -56 << -556;
        QTest::newRow("offset crosses zero") << 0.20 << -100 << -8 << -80;
        QTest::newRow("clamped") << 300.0 << 32767 << 6277 << 32767;
    }

    void temperatureRegisters()
    {
        QFETCH(double, celsius);
        QFETCH(int, offset);
        QFETCH(int, tenths);
        QFETCH(int, hundredths);
        const ChannelReading reading{celsius, false};
        QCOMPARE(TemperatureRegister(reading, int16_t(offset), 10), int16_t(tenths));
        QCOMPARE(TemperatureRegister(reading, int16_t(offset), 100), int16_t(hundredths));
    }

    void driftStaysNear25AndChannelsDiffer()
    {
        bool differ = false;
        for (int s = 0; s <= 300; s += 3) {
            const LiveReadings live = LiveReadingsAt(s, LiveConfig());
            for (const ChannelReading& ch : live.channel) {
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
        config.open[1] = true;
        for (double s : {0.0, 17.0, 1000.0}) {
            const LiveReadings live = LiveReadingsAt(s, config);
            QCOMPARE(live.channel[0].celsius, 25.10);
            QCOMPARE(live.moduleCelsius, 30.0);
            QVERIFY(!live.channel[0].open);
            QVERIFY(live.channel[1].open);
        }
    }

    void baudCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<uint>("baud");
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
        QCOMPARE(BaudCode(300), uint16_t(0));
        QCOMPARE(BaudCode(14400), uint16_t(0));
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
        QTest::newRow("none sees PARENB") << 0 << 0 << 9600u << true << false << false << false;
        QTest::newRow("none sees 2 stop") << 0 << 0 << 9600u << false << false << true << false;
        QTest::newRow("odd sees odd") << 1 << 0 << 9600u << false << true << false << true;
        QTest::newRow("odd sees odd with PARENB") << 1 << 0 << 9600u << true << true << false << true;
        QTest::newRow("odd sees none") << 1 << 0 << 9600u << false << false << false << false;
        QTest::newRow("even sees cleared parity") << 2 << 0 << 9600u << false << false << false << true;
        QTest::newRow("even sees odd") << 2 << 0 << 9600u << true << true << false << false;
        QTest::newRow("2 stop sees 2") << 0 << 2 << 9600u << false << false << true << true;
        QTest::newRow("2 stop sees 1") << 0 << 2 << 9600u << false << false << false << false;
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

QTEST_GUILESS_MAIN(SimModelTest)
#include "tst_simmodel.moc"
