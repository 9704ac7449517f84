// Several modules on one line: the station list of the command line, their IDs,
// each answering its own station, and their overlapping replies at station 0.

#include "FrameBuilder.h"
#include "ModuleBus.h"
#include "StationList.h"

#include <QTest>

using Stations = QList<uint16_t>;

namespace {

// Checks the simulated bus from the station list text up to whole request and reply frames.
// Stations are parsed and given hardware IDs, modules built from both go on a bus, and requests in
// hex or built from numbers are answered by the modules that hear them. One answering module gives
// a clean frame, while several give a merged one whose CRC must fail. The bus keeps its modules'
// state between requests, so within a test a write shapes the answers after it.
const ObservedLine k9600{9600, false, false, false};
// For the tests that don't look at drifting values; the last test takes a default LiveConfig
// instead.
const LiveConfig kFixed{20.0, {false, false}};

// Builds one module per station, with IDs derived from the stations because no first ID is given.
ModuleBus busOf(const std::vector<uint16_t>& stations)
{
    std::vector<BusModule> modules;
    const auto ids = HardwareIds(stations, std::nullopt);
    for (size_t i = 0; i < stations.size(); ++i) {
        BusModule module;
        module.state.station = stations[i];
        module.state.hardwareId = ids[i];
        // Sets the modules 37 seconds apart, at 0, 37 and 74 for three of them, so that they don't
        // show the same live value at the same moment.
        module.liveOffsetSeconds = 37.0 * double(i);
        modules.push_back(module);
    }
    return ModuleBus(modules);
}

// A reply to a read of one register: station, function, a count of 2 data bytes, the value with
// its high byte first, then the CRC. That makes 7 bytes, the size the tests below expect.
QByteArray readReply(uint8_t station, uint16_t value)
{
    QByteArray body;
    body.append(char(station)).append(char(0x03)).append(char(2));
    body.append(char(value >> 8)).append(char(value & 0xFF));
    return WithCRC(body);
}

bool goodCrc(const QByteArray& frame) { return CheckCRC(frame, int16_t(frame.size())); }

} // namespace

class SimBusTest : public QObject
{
    Q_OBJECT

private slots:
    // For a refused list, the message column is a piece that the error text must contain, mostly
    // the offending item in quotes.
    void stationList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<Stations>("stations");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("list")            << "3,7,12"  << true  << Stations{3, 7, 12}  << "";
        QTest::newRow("range")           << "1-4"     << true  << Stations{1, 2, 3, 4} << "";
        QTest::newRow("range and more")  << "9,1-3"   << true  << Stations{9, 1, 2, 3} << "";
        QTest::newRow("one")             << "247"     << true  << Stations{247}       << "";
        QTest::newRow("range of one")    << "5-5"     << true  << Stations{5}         << "";
        // Station 0 addresses all modules at once, so no module can have it as its own.
        QTest::newRow("station 0")       << "0"       << false << Stations{}          << "\"0\"";
        QTest::newRow("reserved 248")    << "3,248"   << false << Stations{}          << "\"248\"";
        QTest::newRow("empty")           << ""        << false << Stations{}          << "1 to 247";
        QTest::newRow("empty item")      << "3,,4"    << false << Stations{}          << "\"\"";
        QTest::newRow("trailing comma")  << "3,"      << false << Stations{}          << "\"\"";
        QTest::newRow("open range")      << "3-"      << false << Stations{}          << "\"3-\"";
        QTest::newRow("backward range")  << "4-1"     << false << Stations{}          << "backward";
        QTest::newRow("named twice")     << "3,3"     << false << Stations{}          << "station 3 named twice";
        QTest::newRow("inside a range")  << "1-3,2"   << false << Stations{}          << "station 2 named twice";
        // This row and the next two hold forms that common number parsers accept, and the list
        // must refuse them.
        QTest::newRow("sign")            << "+3"      << false << Stations{}          << "\"+3\"";
        QTest::newRow("space")           << "3, 4"    << false << Stations{}          << "\" 4\"";
        QTest::newRow("hex")             << "0x10"    << false << Stations{}          << "\"0x10\"";
        // Too big for 32 bits, so a parser that let it wrap could end up with a valid station.
        QTest::newRow("huge")            << "99999999999" << false << Stations{}      << "1 to 247";
        // clang-format on
    }

    void stationList()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(Stations, stations);
        QFETCH(QString, message);
        std::string error;
        const auto list = ParseStationList(text.toStdString(), error);
        QCOMPARE(list.has_value(), valid);
        // The order is compared too: "9,1-3" must stay 9, 1, 2, 3 and not be sorted.
        if (valid)
            QCOMPARE(Stations(list->begin(), list->end()), stations);
        else
            QVERIFY2(QString::fromStdString(error).contains(message), error.c_str());
    }

    void hardwareIdsAreDistinct_data()
    {
        QTest::addColumn<Stations>("stations");
        QTest::addColumn<int>("first"); // -1: none given
        QTest::addColumn<Stations>("ids");
        QTest::newRow("station 1 keeps the factory ID") << Stations{1} << -1 << Stations{0x3A7F};
        // Each ID is the factory ID plus the station less one: 0x3A7F + 2 is 0x3A81 for station 3,
        // and 0x3A7F + 11 is 0x3A8A for station 12.
        QTest::newRow("derived from the stations") << Stations{3, 7, 12} << -1 << Stations{0x3A81, 0x3A85, 0x3A8A};
        // With a first ID given, the place in the list counts and not the station, so 3, 7 and 12
        // get consecutive IDs.
        QTest::newRow("counted on from one given") << Stations{3, 7, 12} << 0x0100 << Stations{0x0100, 0x0101, 0x0102};
        QTest::newRow("wraps at 0xFFFF") << Stations{1, 2} << 0xFFFF << Stations{0xFFFF, 0x0000};
    }

    void hardwareIdsAreDistinct()
    {
        QFETCH(Stations, stations);
        QFETCH(int, first);
        QFETCH(Stations, ids);
        // The column is an int so that -1 can stand for no ID, as every 16-bit value is a possible
        // one.
        const auto got = HardwareIds(std::vector<uint16_t>(stations.begin(), stations.end()),
                                     first < 0 ? std::nullopt : std::optional<uint16_t>(uint16_t(first)));
        QCOMPARE(Stations(got.begin(), got.end()), ids);
    }

    void collisions_data()
    {
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<int>("size");
        const QByteArray a = readReply(3, 3);
        const QByteArray b = readReply(7, 7);
        QTest::newRow("two different replies") << QList<QByteArray>{a, b} << 7;
        // Merging equal replies bit by bit would give the same frame back with a good CRC, so this
        // row needs the collision to spoil the frame as well.
        QTest::newRow("two equal replies") << QList<QByteArray>{a, a} << 7;
        QTest::newRow("three") << QList<QByteArray>{a, b, readReply(12, 12)} << 7;
        // The merged frame is as long as the longest reply: the exception has 3 bytes plus 2 of
        // CRC, the read reply 7.
        QTest::newRow("a reply and a shorter exception") << QList<QByteArray>{a, frameOf("07 83 02")} << 7;
        QTest::newRow("write echoes, all alike")
            << QList<QByteArray>{frameOf("00 06 00 22 0F A0"), frameOf("00 06 00 22 0F A0")} << 8;
    }

    // Overlapping replies never make a frame the tool could take for a good one.
    void collisions()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(int, size);
        const QByteArray merged = Collide(std::vector<QByteArray>(replies.begin(), replies.end()));
        QCOMPARE(int(merged.size()), size);
        QVERIFY(!goodCrc(merged));
        // A dominant bit of any reply is in the merged byte (the CRC's last byte aside).
        for (const QByteArray& reply : replies)
            for (qsizetype i = 0; i + 1 < reply.size(); ++i)
                QCOMPARE(uint8_t(merged[i]) & uint8_t(reply[i]), uint8_t(reply[i]));
    }

    // The counterpart of the collisions: a lone reply must keep its good CRC, and no replies at
    // all give an empty frame, which is silence on the line.
    void oneReplyPassesUnchanged()
    {
        const QByteArray reply = readReply(3, 3);
        QCOMPARE(Collide({reply}), reply);
        QCOMPARE(Collide({}), QByteArray());
    }

    // Column: the station asked for register 0x0001 (the station) and 0x0021 (the ID).
    void eachModuleAnswersItsOwnStation_data()
    {
        QTest::addColumn<int>("station");
        QTest::addColumn<int>("answering");
        QTest::addColumn<int>("hardwareId"); // -1: no clean reply expected
        QTest::newRow("3") << 3 << 1 << 0x3A81;
        QTest::newRow("7") << 7 << 1 << 0x3A85;
        QTest::newRow("12") << 12 << 1 << 0x3A8A;
        QTest::newRow("5: nobody") << 5 << 0 << -1;
        QTest::newRow("0: all three") << 0 << 3 << -1;
    }

    // Asks for two registers and expects one of three outcomes: silence from an unused station, a
    // spoiled frame when several answer, or a clean frame with the module's own values.
    void eachModuleAnswersItsOwnStation()
    {
        QFETCH(int, station);
        QFETCH(int, answering);
        QFETCH(int, hardwareId);
        ModuleBus bus = busOf({3, 7, 12});
        const BusAnswer own = bus.Answer(readRequest(uint8_t(station), 0x0001, 1), k9600, 0, kFixed);
        QCOMPARE(own.answering, answering);
        const BusAnswer id = bus.Answer(readRequest(uint8_t(station), 0x0021, 1), k9600, 0, kFixed);
        if (answering == 0) {
            QVERIFY(own.reply.isEmpty());
            QVERIFY(id.reply.isEmpty());
        } else if (hardwareId < 0) {
            // The three replies are equally long, so the merged one keeps their 7 bytes and only
            // the CRC gives it away.
            QCOMPARE(own.reply.size(), 7);
            QVERIFY(!goodCrc(own.reply));
            QVERIFY(!goodCrc(id.reply));
        } else {
            QCOMPARE(own.reply, readReply(uint8_t(station), uint16_t(station)));
            QCOMPARE(id.reply, readReply(uint8_t(station), uint16_t(hardwareId)));
        }
    }

    // A write to one station changes that module alone; one to station 0 all of them.
    void writesReachTheirModulesOnly()
    {
        ModuleBus bus = busOf({3, 7});
        const QByteArray toSeven = frameOf("07 06 02 58 0F A0"); // B value of channel 1: 4000
        // A write is answered by an echo of the request. 0x0FA0 is 4000, the value looked for in
        // the second module below.
        QCOMPARE(bus.Answer(toSeven, k9600, 0, kFixed).reply, toSeven);
        QCOMPARE(bus.Modules()[0].state.bValue[0], kDefaultBValue);
        QCOMPARE(bus.Modules()[1].state.bValue[0], uint16_t(4000));
        // The next register, 0x0259, lands in bValue[1], so the values written above stay as they
        // are.
        const BusAnswer all = bus.Answer(frameOf("00 06 02 59 0F 00"), k9600, 0, kFixed);
        QCOMPARE(all.answering, 2);
        // The replies collide, yet both modules have taken the write, as the next checks show.
        QVERIFY(!goodCrc(all.reply));
        QCOMPARE(bus.Modules()[0].state.bValue[1], uint16_t(0x0F00));
        QCOMPARE(bus.Modules()[1].state.bValue[1], uint16_t(0x0F00));
    }

    // A module moved to another rate answers only there; the reply still goes out at
    // the rate the request came in at.
    void aModuleAtOtherSettingsIsDeaf()
    {
        ModuleBus bus = busOf({3, 7});
        // The module changes its rate with this write, so the order of the requests below matters:
        // from here on it hears only 19200.
        const BusAnswer moved = bus.Answer(frameOf("07 06 00 03 00 06"), k9600, 0, kFixed); // code 6: 19200
        QCOMPARE(moved.line.baud, 9600u);
        QCOMPARE(moved.lineChanges.size(), size_t(1));
        QCOMPARE(moved.lineChanges.front().station, uint16_t(7));
        QCOMPARE(moved.lineChanges.front().line.baud, 19200u);
        QCOMPARE(bus.Answer(readRequest(7, 0x0001, 1), k9600, 0, kFixed).answering, 0);
        const ObservedLine at19200{19200, false, false, false};
        QCOMPARE(bus.Answer(readRequest(7, 0x0001, 1), at19200, 0, kFixed).reply, readReply(7, 7));
        // Only the moved module hears station 0 at this rate, so its reply comes through clean:
        // station byte 0 as asked, and 7 as the value.
        QCOMPARE(bus.Answer(readRequest(0, 0x0001, 1), at19200, 0, kFixed).reply, readReply(0, 7));
        QCOMPARE(bus.LineAsSeen(at19200).baud, 19200u);
    }

    void lineAsSeen_data()
    {
        QTest::addColumn<bool>("parityEnabled");
        QTest::addColumn<bool>("parityOdd");
        QTest::addColumn<bool>("twoStop");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stop");
        // The module is at 9600 8E1: a pty hides the even parity, so "none" is the module's.
        QTest::newRow("as the module") << false << false << false << int(Parity::Even) << int(StopBits::One);
        QTest::newRow("odd") << true << true << false << int(Parity::Odd) << int(StopBits::One);
        // The stop bits differ from the module's, so the line can't be taken as its own: parity is
        // then reported as seen, none, and not as the module's even.
        QTest::newRow("two stop bits") << false << false << true << int(Parity::None) << int(StopBits::Two);
    }

    void lineAsSeen()
    {
        QFETCH(bool, parityEnabled);
        QFETCH(bool, parityOdd);
        QFETCH(bool, twoStop);
        QFETCH(int, parity);
        QFETCH(int, stop);
        BusModule module;
        module.state.line = {9600, Parity::Even, StopBits::One};
        const ModuleBus bus({module});
        const LineSettings line = bus.LineAsSeen({9600, parityEnabled, parityOdd, twoStop});
        QCOMPARE(int(line.parity), parity);
        QCOMPARE(int(line.stopBits), stop);
        QCOMPARE(line.baud, 9600u);
    }

    // Each module's values drift on their own.
    void liveValuesDiffer()
    {
        ModuleBus bus = busOf({3, 7});
        // A default configuration lets the values drift, unlike kFixed.
        const LiveConfig drifting;
        const QByteArray a = bus.Answer(readRequest(3, 0x003C, 1), k9600, 5, drifting).reply;
        const QByteArray b = bus.Answer(readRequest(7, 0x003C, 1), k9600, 5, drifting).reply;
        QCOMPARE(a.size(), 7);
        QCOMPARE(b.size(), 7);
        // Compares only the two value bytes, after station, function and byte count. Whole frames
        // would differ by the station byte alone and prove nothing.
        QVERIFY(a.mid(3, 2) != b.mid(3, 2));
    }
};

QTEST_GUILESS_MAIN(SimBusTest)
#include "tst_simbus.moc"
