// The virtual module's request handling, without a line.

#include "FrameBuilder.h"
#include "ModbusSlave.h"

#include <QTest>

namespace {

// Fixed inputs behind every expected number below: 30.0 °C reads as 300 tenths, 25.10 °C as 251
// tenths or 2510 hundredths. The channels lie on either side of 25 °C, so their resistances fall
// on either side of 10 kΩ.
LiveReadings steadyReadings()
{
    LiveReadings live;
    live.moduleCelsius = 30.0;
    live.channel[0].celsius = 25.10;
    live.channel[1].celsius = 24.90;
    return live;
}

// The state passed in is const; whatever a request changes comes back in the outcome's next state.
// Tests that need a follow-up request hand that next state in again.
SlaveOutcome handle(const ModuleState& state, const QByteArray& frame)
{
    return HandleRequest(state, frame, steadyReadings());
}

// Reads one register through a real request frame, so a stored value is checked the way a master
// would see it. Anything but a normal reply gives nullopt, which then fails the caller's
// comparison.
std::optional<uint16_t> readOne(const ModuleState& state, uint16_t address)
{
    // Station 0 always answers, whatever the station register holds.
    const SlaveOutcome out = handle(state, readRequest(0, address, 1));
    // A one-register reply has 7 bytes: station, function, byte count, two of data and two of CRC.
    // An exception reply has only 5 and drops out here.
    if (!out.reply || out.reply->size() != 7 || uint8_t(out.reply->at(1)) != 0x03)
        return std::nullopt;
    return wordAt(*out.reply, 3);
}

} // namespace

// Lets data rows carry a whole module state. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ModuleState)

class SimSlaveTest : public QObject
{
    Q_OBJECT

private slots:
    // One row for each register or special case: a state, an address and the value expected there.
    // The live readings are the same in every row, so a difference between rows comes from the
    // state alone.
    void readsEveryRegister_data()
    {
        QTest::addColumn<ModuleState>("state");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("expected");
        const ModuleState factory;
        // Builds a default state with a single change, so each row shows just what differs from
        // the factory settings.
        const auto with = [](auto change) {
            ModuleState state;
            change(state);
            return state;
        };
        // Resistances are the module's 10 kΩ at 25 °C through its B equation, worked out once
        // by hand (R = 10000 · e^(B·(1/T − 1/298.15)), rounded): 25.10 °C, B 3950 is 9956 Ω.
        QTest::newRow("model") << factory << 0x0000 << 7716;
        QTest::newRow("station") << factory << 0x0001 << 1;
        QTest::newRow("reserved 2") << factory << 0x0002 << 0;
        QTest::newRow("baud code 9600") << factory << 0x0003 << 5;
        QTest::newRow("baud code 115200") << with([](ModuleState& s) { s.line.baud = 115200; }) << 0x0003 << 11;
        QTest::newRow("baud code 600") << with([](ModuleState& s) { s.line.baud = 600; }) << 0x0003 << 1;
        // A baud rate without a code reads as 0, a code that a write refuses with exception 3.
        QTest::newRow("baud 300 has no code") << with([](ModuleState& s) { s.line.baud = 300; }) << 0x0003 << 0;
        QTest::newRow("reserved 4") << factory << 0x0004 << 0;
        QTest::newRow("stop 1") << factory << 0x0008 << 0;
        QTest::newRow("stop 2") << with([](ModuleState& s) { s.line.stopBits = StopBits(2); }) << 0x0008 << 2;
        QTest::newRow("parity none") << factory << 0x0009 << 0;
        QTest::newRow("parity even") << with([](ModuleState& s) { s.line.parity = Parity(2); }) << 0x0009 << 2;
        QTest::newRow("module temperature") << factory << 0x0020 << 300;
        QTest::newRow("hardware id") << factory << 0x0021 << 0x3A7F;
        QTest::newRow("ch1 tenths") << factory << 0x0028 << 251;
        QTest::newRow("ch2 tenths") << factory << 0x0029 << 249;
        QTest::newRow("ch1 hundredths") << factory << 0x003C << 2510;
        QTest::newRow("ch2 hundredths") << factory << 0x003D << 2490;
        QTest::newRow("ch1 ohms") << factory << 0x0050 << 9956;
        // At 24.90 °C the exponent is 3950 · (1/298.05 − 1/298.15) = 0.004445, which gives 10044.5
        // and rounds to 10045 Ω.
        QTest::newRow("ch2 ohms") << factory << 0x0051 << 10045;
        QTest::newRow("ch1 offset") << factory << 0x01F4 << 0;
        // A negative offset travels as two's complement: 65536 − 50 = 65486.
        QTest::newRow("ch2 offset negative")
            << with([](ModuleState& s) { s.offsetHundredths[1] = -50; }) << 0x01F5 << 65486;
        QTest::newRow("ch1 B") << factory << 0x0258 << 3950;
        QTest::newRow("ch2 B") << with([](ModuleState& s) { s.bValue[1] = 4100; }) << 0x0259 << 4100;
        // Offsets are in hundredths of a degree for both scales: 25.10 − 0.50 = 24.60 °C, or 246
        // tenths.
        QTest::newRow("offset shifts tenths")
            << with([](ModuleState& s) { s.offsetHundredths[0] = -50; }) << 0x0028 << 246;
        QTest::newRow("offset shifts hundredths")
            << with([](ModuleState& s) { s.offsetHundredths[1] = 125; }) << 0x003D << 2615;
        // The offset corrects the reported temperature only. With 5.00 °C added, the resistance is
        // still that of 25.10 °C.
        QTest::newRow("offset leaves ohms")
            << with([](ModuleState& s) { s.offsetHundredths[0] = 500; }) << 0x0050 << 9956;
        // The smaller B makes the curve flatter, so at 24.90 °C the resistance is nearer to 10 kΩ:
        // 10038 instead of 10045 Ω.
        QTest::newRow("B drives ohms") << with([](ModuleState& s) { s.bValue[1] = 3380; }) << 0x0051 << 10038;
        // Read as a signed number, 40000 would be −25536, and the resistance would come out above
        // 10 kΩ, near 10291 Ω, instead of 9560 Ω.
        QTest::newRow("B read unsigned") << with([](ModuleState& s) { s.bValue[0] = 40000; }) << 0x0050 << 9560;
    }

    void readsEveryRegister()
    {
        QFETCH(ModuleState, state);
        QFETCH(int, address);
        QFETCH(int, expected);
        QCOMPARE(readOne(state, uint16_t(address)), std::optional<uint16_t>(uint16_t(expected)));
    }

    void readReplyLayout()
    {
        // Five registers give the byte count 0A. They follow in address order, high byte first:
        // model 7716 (1E 24), station 1, a reserved 0, baud code 5 and another reserved 0.
        const SlaveOutcome out = handle(ModuleState(), frameOf("01 03 00 00 00 05"));
        QVERIFY(out.reply);
        QCOMPARE(*out.reply, frameOf("01 03 0A 1E 24 00 01 00 00 00 05 00 00"));
    }

    void readRanges_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("exception"); // 0: a normal reply
        QTest::newRow("probe block") << 0x0000 << 5 << 0;
        // Registers 0 to 4 exist and 5 does not. A range with one unnamed register is refused as a
        // whole, not cut short.
        QTest::newRow("past the probe block") << 0x0000 << 6 << 2;
        QTest::newRow("stop and parity") << 0x0008 << 2 << 0;
        QTest::newRow("module temp and id") << 0x0020 << 2 << 0;
        QTest::newRow("both tenths") << 0x0028 << 2 << 0;
        QTest::newRow("starts before tenths") << 0x0027 << 2 << 2;
        QTest::newRow("runs past tenths") << 0x0029 << 2 << 2;
        QTest::newRow("both hundredths") << 0x003C << 2 << 0;
        QTest::newRow("both ohms") << 0x0050 << 2 << 0;
        QTest::newRow("both offsets") << 0x01F4 << 2 << 0;
        QTest::newRow("both B values") << 0x0258 << 2 << 0;
        QTest::newRow("unnamed 0x0005") << 0x0005 << 1 << 2;
        QTest::newRow("unnamed 0x01F3") << 0x01F3 << 1 << 2;
        // Counted in 16 bits, the second address would come round to 0x0000, which does exist; the
        // range must be refused all the same.
        QTest::newRow("wraps past 0xFFFF") << 0xFFFF << 2 << 2;
        QTest::newRow("count 0") << 0x0028 << 0 << 3;
        // The count is judged before the addresses. This range also runs over unnamed registers,
        // yet the answer is 3; at 125, the highest count allowed, the address fault 2 comes
        // through.
        QTest::newRow("count 126") << 0x0000 << 126 << 3;
        QTest::newRow("count 125 unnamed") << 0x0000 << 125 << 2;
    }

    void readRanges()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(int, exception);
        const SlaveOutcome out = handle(ModuleState(), readRequest(1, uint16_t(first), uint16_t(count)));
        QVERIFY(out.reply);
        QVERIFY(CheckCRC(*out.reply, int16_t(out.reply->size())));
        if (exception == 0) {
            // Three bytes stand before the data and two CRC bytes after it, so 5 registers make 15
            // bytes.
            QCOMPARE(out.reply->size(), 5 + 2 * count);
            QCOMPARE(uint8_t(out.reply->at(2)), uint8_t(2 * count));
        } else {
            // An exception reply repeats the function with its top bit set, 03 becoming 83,
            // followed by the code and the CRC.
            QCOMPARE(*out.reply, WithCRC(QByteArray("\x01\x83", 2) + char(exception)));
        }
    }

    void writeSingle_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("exception");
        QTest::newRow("station") << 0x0001 << 7 << 0;
        QTest::newRow("station 0 stored") << 0x0001 << 0 << 0;
        // The station register takes values that fit no station byte and keeps them whole. Reading
        // them back works because station 0 is always answered.
        QTest::newRow("station 300 stored") << 0x0001 << 300 << 0;
        QTest::newRow("baud code 6") << 0x0003 << 6 << 0;
        QTest::newRow("baud code 11") << 0x0003 << 11 << 0;
        // Codes 1 to 11 name a baud rate. The values just outside, 0 and 12, are refused with 3
        // because the address is fine and only the value is not.
        QTest::newRow("baud code 0") << 0x0003 << 0 << 3;
        QTest::newRow("baud code 12") << 0x0003 << 12 << 3;
        QTest::newRow("stop code 2") << 0x0008 << 2 << 0;
        QTest::newRow("stop code 3") << 0x0008 << 3 << 3;
        QTest::newRow("parity code 1") << 0x0009 << 1 << 0;
        QTest::newRow("parity code 3") << 0x0009 << 3 << 3;
        QTest::newRow("offset 1 negative") << 0x01F4 << 65486 << 0;
        QTest::newRow("offset 2") << 0x01F5 << 150 << 0;
        QTest::newRow("B 1") << 0x0258 << 3380 << 0;
        QTest::newRow("B 2 top bit set") << 0x0259 << 0x8000 << 0;
        // A read-only register gets the same exception 2 as an unnamed one, so the reply does not
        // tell a master which of the two it hit.
        QTest::newRow("model read-only") << 0x0000 << 1 << 2;
        QTest::newRow("reserved read-only") << 0x0002 << 1 << 2;
        QTest::newRow("module temp read-only") << 0x0020 << 1 << 2;
        QTest::newRow("hardware id read-only") << 0x0021 << 1 << 2;
        QTest::newRow("tenths read-only") << 0x0028 << 1 << 2;
        QTest::newRow("hundredths read-only") << 0x003D << 1 << 2;
        QTest::newRow("ohms read-only") << 0x0050 << 1 << 2;
        QTest::newRow("unnamed") << 0x1234 << 1 << 2;
    }

    void writeSingle()
    {
        QFETCH(int, address);
        QFETCH(int, value);
        QFETCH(int, exception);
        QByteArray body("\x01\x06", 2);
        // Address and value go out high byte first: 65486 becomes FF CE.
        body.append(char(address >> 8))
            .append(char(address & 0xFF))
            .append(char(value >> 8))
            .append(char(value & 0xFF));
        const QByteArray request = WithCRC(body);
        const ModuleState before;
        const SlaveOutcome out = handle(before, request);
        QVERIFY(out.reply);
        if (exception != 0) {
            QCOMPARE(*out.reply, WithCRC(QByteArray("\x01\x86", 2) + char(exception)));
            // A refused write must leave the whole state as it was.
            QVERIFY(out.next == before);
            return;
        }
        // A successful write is confirmed by sending the request back unchanged.
        QCOMPARE(*out.reply, request);
        // The value is looked up in the next state, not in the one the request was run on. After
        // the station row that module answers to 7, and readOne still reaches it through station
        // 0.
        QCOMPARE(readOne(out.next, uint16_t(address)), std::optional<uint16_t>(uint16_t(value)));
    }

    void writeMultiple_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("exception");
        // FF CE is −50 and 00 96 is 150, one offset for each channel.
        QTest::newRow("both offsets") << frameOf("01 10 01 F4 00 02 04 FF CE 00 96") << 0;
        QTest::newRow("both B values") << frameOf("01 10 02 58 00 02 04 0D 34 10 04") << 0;
        QTest::newRow("one offset") << frameOf("01 10 01 F5 00 01 02 00 05") << 0;
        QTest::newRow("station alone") << frameOf("01 10 00 01 00 01 02 00 09") << 0;
        QTest::newRow("stop and parity") << frameOf("01 10 00 08 00 02 04 00 02 00 01") << 0;
        QTest::newRow("past the offsets") << frameOf("01 10 01 F4 00 03 06 00 01 00 02 00 03") << 2;
        // Registers 1 and 3 can be written but the reserved 2 between them cannot, so the whole
        // block is refused.
        QTest::newRow("over a reserved register") << frameOf("01 10 00 01 00 03 06 00 01 00 00 00 05") << 2;
        QTest::newRow("into live values") << frameOf("01 10 00 28 00 01 02 00 01") << 2;
        // The stop code 2 is valid and comes first, the parity code 5 is not. The check for an
        // unchanged state makes sure that the good half is not applied on its own.
        QTest::newRow("bad parity code") << frameOf("01 10 00 08 00 02 04 00 02 00 05") << 3;
        // Parity code 7 alone would give 3, but the block also reaches the unnamed 0x000A, and
        // that decides the answer.
        QTest::newRow("address fault outranks value fault") << frameOf("01 10 00 09 00 02 04 00 07 00 01") << 2;
        QTest::newRow("count 0") << frameOf("01 10 01 F4 00 00 00") << 3;
        // The frame is as long as its byte count says, so it is answered with 3. When the data
        // itself falls short of the byte count, the module stays silent, as a row of the silence
        // test shows.
        QTest::newRow("byte count not twice count") << frameOf("01 10 01 F4 00 02 02 00 01") << 3;
        // 124 registers need 248 data bytes (F8), so the frame would be 7 + 248 + 2 = 257 bytes,
        // one over the 256 that Modbus RTU allows. The count is refused with 3 although the
        // addresses run out of range too.
        QByteArray tooMany = QByteArray::fromHex("011001F4007CF8") + QByteArray(248, '\0');
        QTest::newRow("count 124") << WithCRC(tooMany) << 3;
    }

    void writeMultiple()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, exception);
        const ModuleState before;
        const SlaveOutcome out = handle(before, request);
        QVERIFY(out.reply);
        if (exception != 0) {
            QCOMPARE(*out.reply, WithCRC(QByteArray("\x01\x90", 2) + char(exception)));
            QVERIFY(out.next == before);
            return;
        }
        // The confirmation holds only the station, function, first address and count, which are
        // the first six bytes of the request.
        QCOMPARE(*out.reply, WithCRC(request.first(6)));
        const uint16_t first = wordAt(request, 2);
        const uint16_t count = wordAt(request, 4);
        // The data begins at byte 7, after the byte count at byte 6, with two bytes for each
        // register. Every register is read back from the next state, so a value stored in the
        // wrong place is noticed.
        for (uint16_t i = 0; i < count; ++i)
            QCOMPARE(readOne(out.next, uint16_t(first + i)), std::optional<uint16_t>(wordAt(request, 7 + 2 * i)));
    }

    void illegalFunction_data()
    {
        QTest::addColumn<int>("function");
        QTest::newRow("01 read coils") << 0x01;
        QTest::newRow("02 read inputs") << 0x02;
        QTest::newRow("04 read input registers") << 0x04;
        QTest::newRow("05 write coil") << 0x05;
        QTest::newRow("17 report id") << 0x11;
        QTest::newRow("2B device id") << 0x2B;
    }

    void illegalFunction()
    {
        QFETCH(int, function);
        // Every function gets the same four bytes after it, whether or not they suit it. An
        // unknown function has to be answered with exception 1, not dropped for its length.
        const QByteArray request = WithCRC(QByteArray("\x01", 1) + char(function) + QByteArray::fromHex("00000001"));
        const SlaveOutcome out = handle(ModuleState(), request);
        QVERIFY(out.reply);
        // The top bit marks the exception here too: 2B comes back as AB with code 1.
        QCOMPARE(*out.reply, WithCRC(QByteArray("\x01", 1) + char(function | 0x80) + char(1)));
    }

    // Cases that must get no answer at all, not even an exception: a damaged frame, one for
    // another station, or one whose length does not fit its function.
    void silence_data()
    {
        QTest::addColumn<int>("station");
        QTest::addColumn<QByteArray>("request");
        QByteArray badCrc = frameOf("01 03 00 28 00 02");
        // Flips one bit in the last CRC byte, so the frame is correct in everything but its
        // checksum.
        badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x40);
        QTest::newRow("bad CRC") << 1 << badCrc;
        QTest::newRow("other station") << 1 << frameOf("02 03 00 28 00 02");
        QTest::newRow("station beyond a byte") << 300 << frameOf("2C 03 00 28 00 02"); // 300 & 0xFF
        QTest::newRow("read one byte short") << 1 << frameOf("01 03 00 28 00");
        // The length of a read request has to match exactly; an extra byte is as wrong as a
        // missing one, even under a valid CRC.
        QTest::newRow("read one byte long") << 1 << frameOf("01 03 00 28 00 02 00");
        // The byte count promises 4 data bytes and only 2 follow.
        QTest::newRow("write multiple short of its byte count") << 1 << frameOf("01 10 01 F4 00 02 04 00 01");
        QTest::newRow("write multiple header only") << 1 << frameOf("01 10");
        // The Modbus CRC starts at 0xFFFF, so over no bytes at all these two are a correct
        // checksum. The frame passes the CRC and must still be dropped, as it has no station or
        // function.
        QTest::newRow("CRC only") << 1 << QByteArray::fromHex("FFFF");
        QTest::newRow("nothing") << 1 << QByteArray();
    }

    void silence()
    {
        QFETCH(int, station);
        QFETCH(QByteArray, request);
        ModuleState state;
        state.station = uint16_t(station);
        const SlaveOutcome out = handle(state, request);
        QVERIFY(!out.reply);
        // A request that gets no reply must not change anything either.
        QVERIFY(out.next == state);
    }

    void stationZeroAndOwnStation_data()
    {
        QTest::addColumn<int>("ownStation");
        QTest::addColumn<int>("requestStation");
        QTest::addColumn<bool>("answers");
        QTest::newRow("0 at default") << 1 << 0 << true;
        QTest::newRow("own 1") << 1 << 1 << true;
        QTest::newRow("own 247") << 247 << 247 << true;
        QTest::newRow("own 255") << 255 << 255 << true;
        QTest::newRow("0 when stored 0") << 0 << 0 << true;
        // A stored 300 fits no station byte, so station 0 is the way left to reach such a module
        // and repair its setting.
        QTest::newRow("0 when stored 300") << 300 << 0 << true;
        QTest::newRow("1 when own is 7") << 7 << 1 << false;
    }

    void stationZeroAndOwnStation()
    {
        QFETCH(int, ownStation);
        QFETCH(int, requestStation);
        QFETCH(bool, answers);
        ModuleState state;
        state.station = uint16_t(ownStation);
        const SlaveOutcome out = handle(state, readRequest(uint8_t(requestStation), 0x0001, 1));
        QCOMPARE(out.reply.has_value(), answers);
        if (answers) {
            // The reply carries the station that was asked, so a request to 0 is answered as 0;
            // the module's own number is in the data, where 300 shows whole.
            QCOMPARE(uint8_t(out.reply->at(0)), uint8_t(requestStation));
            QCOMPARE(wordAt(*out.reply, 3), uint16_t(ownStation));
        }
    }

    void newStationAppliesAfterTheReply()
    {
        // The write to station 1 is confirmed as station 1. The next state then ignores 1 and
        // answers to 5.
        const SlaveOutcome out = handle(ModuleState(), frameOf("01 06 00 01 00 05"));
        QVERIFY(out.reply);
        QCOMPARE(uint8_t(out.reply->at(0)), uint8_t(1));
        // The station is not a line setting, so no change of line is reported.
        QVERIFY(!out.newLine);
        QVERIFY(!handle(out.next, readRequest(1, 0x0001, 1)).reply);
        QVERIFY(handle(out.next, readRequest(5, 0x0001, 1)).reply);
    }

    void lineChangesAreDeferred_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<uint>("baud");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stop");
        QTest::newRow("baud 19200") << frameOf("01 06 00 03 00 06") << 19200u << 0 << 0;
        // Sent to station 0, which shows that writes are accepted there as well as reads. Code 9
        // stands for 56000 baud.
        QTest::newRow("baud 56000") << frameOf("00 06 00 03 00 09") << 56000u << 0 << 0;
        QTest::newRow("parity odd") << frameOf("01 06 00 09 00 01") << 9600u << 1 << 0;
        QTest::newRow("stop 1.5") << frameOf("01 06 00 08 00 01") << 9600u << 0 << 1;
        // Two settings written in one request arrive as one new line, not as two changes.
        QTest::newRow("stop 2 and even") << frameOf("01 10 00 08 00 02 04 00 02 00 02") << 9600u << 2 << 2;
    }

    void lineChangesAreDeferred()
    {
        QFETCH(QByteArray, request);
        QFETCH(uint, baud);
        QFETCH(int, parity);
        QFETCH(int, stop);
        const ModuleState before;
        const SlaveOutcome out = handle(before, request);
        QVERIFY(out.reply);
        // Rules out an exception reply, whose function byte would have the top bit set.
        QCOMPARE(uint8_t(out.reply->at(1)) & 0x80, 0);
        const LineSettings expected{baud, Parity(parity), StopBits(stop)};
        // The new settings come back beside the reply, so the caller can still send that reply at
        // the old ones. The next state holds them already, and both must agree.
        QVERIFY(out.newLine);
        QVERIFY(*out.newLine == expected);
        QVERIFY(out.next.line == expected);
    }

    void rewritingTheSameLineIsNoChange()
    {
        // Code 5 is the 9600 baud already in use. The write is confirmed, but no new line is
        // reported, so the caller has nothing to switch.
        const SlaveOutcome out = handle(ModuleState(), frameOf("01 06 00 03 00 05"));
        QVERIFY(out.reply);
        QVERIFY(!out.newLine);
    }

    void openChannel_data()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("CH1") << 0;
        QTest::newRow("CH2") << 1;
    }

    void openChannel()
    {
        QFETCH(int, channel);
        LiveReadings live = steadyReadings();
        live.channel[std::size_t(channel)].open = true;
        ModuleState state;
        state.offsetHundredths = {120, -120}; // an open sensor ignores the offset
        // Each request reads both channels at once, so one reply shows the open channel next to
        // the working one.
        const SlaveOutcome out = HandleRequest(state, frameOf("01 03 00 28 00 02"), live);
        const SlaveOutcome hundredths = HandleRequest(state, frameOf("01 03 00 3C 00 02"), live);
        const SlaveOutcome resistance = HandleRequest(state, frameOf("01 03 00 50 00 02"), live);
        QVERIFY(out.reply && hundredths.reply && resistance.reply);
        // Data begins at byte 3 with two bytes a channel: CH1 is at 3 and CH2 at 5, and the other
        // channel takes the remaining place.
        const int open = 3 + 2 * channel;
        const int other = 3 + 2 * (1 - channel);
        // Both temperature scales use the same mark for an open sensor, which is −2048 as a signed
        // number. Resistance has its own mark, 65535.
        QCOMPARE(wordAt(*out.reply, open), uint16_t(0xF800));
        QCOMPARE(wordAt(*hundredths.reply, open), uint16_t(0xF800));
        QCOMPARE(wordAt(*resistance.reply, open), uint16_t(65535));
        QVERIFY(wordAt(*out.reply, other) != 0xF800);
        // The working channel must keep its normal resistance, 9956 or 10045 Ω, both below this
        // limit.
        QVERIFY(wordAt(*resistance.reply, other) < 11000);
    }
};

// No display is needed, as only a QCoreApplication is created. The .moc include has to follow the
// class, whose generated code it brings in.
QTEST_GUILESS_MAIN(SimSlaveTest)
#include "tst_simslave.moc"
