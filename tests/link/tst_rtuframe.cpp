// The frame layer by tables: each kind of reply the check refuses (and the
// exception it passes on), the length of a reply from its first bytes, the
// character and silence arithmetic at the module's rates, the module's line
// codes both ways, and the set-up's registers both ways.
#include "LineTiming.h"
#include "Module1.h"
#include "ModuleLineCodes.h"
#include "ModuleSetup.h"
#include "RegisterMap.h"
#include "RtuFrame.h"

#include <QTest>

// Checks pure functions on byte arrays, line shapes and codes, with no port opened and no event
// loop needed. Most slots come in pairs: the one ending in _data fills a table, and Qt Test runs
// its partner once per row, fetching columns by name. The remaining slots hold fixed cases that
// need no table. Frames are written as hex and go through the builders, then the reply check, the
// length rules and the register reader; timing, line codes and set-up registers follow. The
// metatype declarations let the verdict, stop-bit and optional-length types be table columns.
Q_DECLARE_METATYPE(ReplyVerdict)
Q_DECLARE_METATYPE(LineCode::StopBits)
Q_DECLARE_METATYPE(std::optional<qsizetype>)

namespace {
// Appends the CRC to the given bytes, so the rows spell out only the part before it. Hex leaves
// the bytes as they are, for requests, cut replies and deliberately wrong CRCs.
QByteArray Frame(const char* hex) { return WithCRC(QByteArray::fromHex(hex)); }
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
} // namespace

// The slots share no members and there is no init or cleanup, so rows and slots can be run singly
// or in another order.
class TestRtuFrame : public QObject
{
    Q_OBJECT
private slots:
    void builders()
    {
        // The request builders return the bytes without a CRC, while ExceptionReply below returns
        // a complete frame.
        QCOMPARE(ReadRequest(1, 0x28, 2), Hex("010300280002"));
        QCOMPARE(WriteSingleRequest(0, 0x01F4, 0xFFE2), Hex("000601F4FFE2"));
        // After the register count 0002 comes the byte count 04, two bytes for each of the two
        // values, then the values high byte first.
        QCOMPARE(WriteMultipleRequest(7, 0x01F4, {1, 0xFFFF}), Hex("071001F40002040001FFFF"));
        // An exception carries the function with its top bit set: 0x03 becomes 0x83, followed by
        // the exception code.
        QCOMPARE(ExceptionReply(1, 0x03, 2), Frame("018302"));
    }

    void verdicts_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<ReplyVerdict>("verdict");
        QTest::addColumn<int>("exceptionCode");
        using V = ReplyVerdict;
        // These requests carry no CRC; the second row passes the same request with one, and the
        // check must treat both alike.
        const QByteArray read = ReadRequest(1, 0x28, 1);
        const QByteArray readTwo = ReadRequest(1, 0x28, 2);
        const QByteArray write = WriteSingleRequest(1, 0x01F4, 0x0014);
        const QByteArray writeTwo = WriteMultipleRequest(1, 0x01F4, {0, 0});
        // clang-format off
        QTest::newRow("read ok") << read << Frame("01030200FB") << V::Ok << 0;
        QTest::newRow("read ok, request with its CRC") << WithCRC(read) << Frame("01030200FB") << V::Ok << 0;
        QTest::newRow("two registers ok") << readTwo << Frame("010304001400FB") << V::Ok << 0;
        QTest::newRow("station 0 answers as 0") << ReadRequest(0, 0x28, 1) << Frame("00030200FB") << V::Ok << 0;
        QTest::newRow("write echo ok") << write << Frame("010601F40014") << V::Ok << 0;
        QTest::newRow("write several ok") << writeTwo << Frame("011001F40002") << V::Ok << 0;
        // The exception code is expected only with the Exception verdict; the rows with other
        // verdicts expect 0, even when the reply is an exception frame.
        QTest::newRow("exception") << read << Frame("018302") << V::Exception << 2;
        QTest::newRow("exception to a write") << write << Frame("018603") << V::Exception << 3;
        QTest::newRow("another station") << read << Frame("02030200FB") << V::WrongStation << 0;
        // The station is judged before the exception bit, so another station's exception is not
        // taken as an answer to this request.
        QTest::newRow("another station's exception") << read << Frame("028302") << V::WrongStation << 0;
        QTest::newRow("another function") << read << Frame("010601F40014") << V::WrongFunction << 0;
        // 0x86 is an exception to function 0x06, but the request was a 0x03, so its code must not
        // be passed on.
        QTest::newRow("exception to another function") << read << Frame("018601") << V::WrongFunction << 0;
        // The reply's length cannot be told for function 0x04, yet the verdict is the wrong
        // function and not a cut frame.
        QTest::newRow("unframed function") << read << Frame("01040200FB") << V::WrongFunction << 0;
        // The frame is sound in itself: its byte count 4 matches its data. It fails only against
        // the request, which asked for one register, two bytes.
        QTest::newRow("more registers than asked") << read << Frame("010304001400FB") << V::WrongCount << 0;
        QTest::newRow("fewer registers than asked") << readTwo << Frame("01030200FB") << V::WrongCount << 0;
        QTest::newRow("write of several: other count") << writeTwo << Frame("011001F40003") << V::WrongCount << 0;
        QTest::newRow("echo of another value") << write << Frame("010601F4FFE2") << V::WrongEcho << 0;
        QTest::newRow("echo of another register") << write << Frame("010601F50014") << V::WrongEcho << 0;
        QTest::newRow("write of several: other register") << writeTwo << Frame("011001F50002") << V::WrongEcho << 0;
        QTest::newRow("bad CRC") << read << Hex("01030200FB0000") << V::BadCrc << 0;
        // The first seven bytes are a valid reply; one stray byte after them is enough to refuse
        // the whole.
        QTest::newRow("bytes after the CRC") << read << Frame("01030200FB") + Hex("55") << V::BadCrc << 0;
        // A second CRC is computed over the frame and its first CRC, so a check over all nine
        // bytes would pass. The byte count 2 fixes the length at 7, and that must decide.
        QTest::newRow("frame past its length, CRC of the whole")
            << read << WithCRC(Frame("01030200FB")) << V::BadCrc << 0;
        // The same trap for an exception, whose length is fixed at 5 bytes whatever follows.
        QTest::newRow("exception past its length") << read << WithCRC(Frame("018302")) << V::BadCrc << 0;
        QTest::newRow("exception with bad CRC") << read << Hex("0183020000") << V::BadCrc << 0;
        QTest::newRow("nothing") << read << QByteArray() << V::CutShort << 0;
        QTest::newRow("station only") << read << Hex("01") << V::CutShort << 0;
        QTest::newRow("byte count only") << read << Hex("010302") << V::CutShort << 0;
        // The register's two bytes are both here but the CRC is not: 5 bytes of the 7 that byte
        // count 2 calls for. They must not be read as a CRC that fails.
        QTest::newRow("one register byte") << read << Hex("01030200FB") << V::CutShort << 0;
        QTest::newRow("exception without CRC") << read << Hex("018302") << V::CutShort << 0;
        QTest::newRow("echo cut") << write << Hex("010601F400") << V::CutShort << 0;
        // clang-format on
    }
    void verdicts()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QFETCH(ReplyVerdict, verdict);
        QFETCH(int, exceptionCode);
        const ReplyCheck check = CheckReply(request, reply);
        QCOMPARE(check.verdict, verdict);
        QCOMPARE(int(check.exceptionCode), exceptionCode);
        // An exception is a well-formed answer, but ok() must still be false for it.
        QCOMPARE(check.ok(), verdict == ReplyVerdict::Ok);
    }

    void replyLengths_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<std::optional<qsizetype>>("fromStart");
        QTest::addColumn<std::optional<qsizetype>>("withRequest");
        // A row's value must have exactly its column's type, so a bare number would not fit the
        // optional column.
        const auto n = [](qsizetype v) { return std::optional<qsizetype>(v); };
        const std::optional<qsizetype> none;
        // Three registers make a reply of 3 + 6 + 2 = 11 bytes: station, function and byte count,
        // then the data, then the CRC.
        const QByteArray read = ReadRequest(1, 0, 3);
        // clang-format off
        QTest::newRow("empty") << read << QByteArray() << none << none;
        QTest::newRow("station") << read << Hex("01") << none << none;
        // Without the byte count the reply alone tells nothing, but the request's register count
        // already gives 11.
        QTest::newRow("read, two bytes") << read << Hex("0103") << none << n(11);
        QTest::newRow("read, its byte count") << read << Hex("010306") << n(11) << n(11);
        // Once the reply's own byte count is there it wins over the request: 3 + 2 + 2 = 7, not
        // 11.
        QTest::newRow("read, another byte count") << read << Hex("010302") << n(7) << n(7);
        // 125 registers are 250 bytes, 0xFA, so the byte count must be read as unsigned to reach
        // 255.
        QTest::newRow("read of 125") << ReadRequest(1, 0, 125) << Hex("0103FA") << n(255) << n(255);
        QTest::newRow("exception") << read << Hex("0183") << n(5) << n(5);
        // Any function with the top bit set means 5 bytes, even 0x90 in answer to a 0x03.
        QTest::newRow("exception to another function") << read << Hex("0190") << n(5) << n(5);
        QTest::newRow("write single") << WriteSingleRequest(1, 3, 11) << Hex("0106") << n(8) << n(8);
        QTest::newRow("write several") << WriteMultipleRequest(1, 0x1F4, {1, 2}) << Hex("0110") << n(8) << n(8);
        // The request is a write, so its count cannot stand in for the missing byte count of a
        // read reply.
        QTest::newRow("read reply to a write") << WriteSingleRequest(1, 3, 11) << Hex("0103") << none << none;
        QTest::newRow("unframed function") << read << Hex("0104") << none << none;
        // clang-format on
    }
    void replyLengths()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, start);
        QFETCH(std::optional<qsizetype>, fromStart);
        QFETCH(std::optional<qsizetype>, withRequest);
        QCOMPARE(ReplyLength(start), fromStart);
        QCOMPARE(ExpectedReplyLength(request, start), withRequest);
    }

    void requestLengths_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<std::optional<qsizetype>>("length");
        const std::optional<qsizetype> none;
        QTest::newRow("station") << Hex("01") << none;
        QTest::newRow("read") << Hex("0103") << std::optional<qsizetype>(8);
        QTest::newRow("write single") << Hex("0106") << std::optional<qsizetype>(8);
        // The byte count is the seventh byte; with six there is no length yet, although the
        // register count 2 is already known.
        QTest::newRow("write several, no byte count yet") << Hex("011001F40002") << none;
        // Seven bytes up to the byte count, 4 of data and 2 of CRC give 13.
        QTest::newRow("write several") << Hex("011001F4000204") << std::optional<qsizetype>(13);
        QTest::newRow("unframed function") << Hex("0104") << none;
    }
    void requestLengths()
    {
        QFETCH(QByteArray, start);
        QFETCH(std::optional<qsizetype>, length);
        QCOMPARE(RequestLength(start), length);
    }

    void registers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<uint16_t>>("values");
        QTest::newRow("one") << Frame("01030200FB") << QList<uint16_t>{0x00FB};
        QTest::newRow("two, high byte first") << Frame("010304F80009C5") << QList<uint16_t>{0xF800, 0x09C5};
        // The byte count claims two registers, but only two bytes lie between it and the CRC. One
        // value comes back, and the CRC is not taken for a register.
        QTest::newRow("byte count past the bytes") << Frame("01030400FB") << QList<uint16_t>{0x00FB};
        QTest::newRow("cut") << Hex("0103") << QList<uint16_t>{};
    }
    void registers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QList<uint16_t>, values);
        QCOMPARE(ReplyRegisters(reply), values);
    }

    // A character is a start bit, 8 data bits, the parity bit if any and the stop bits. Times
    // round up to whole microseconds: eight characters of 10 bits at 9600 baud take 8333.3, so
    // 8334. The silence is 3.5 characters and the gap 1.5, giving 3646 and 1563 there. Above 19200
    // baud both stay fixed at 1750 and 750, whatever the line shape, while the character time goes
    // on shrinking.
    void timing_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("parityBit");
        QTest::addColumn<LineCode::StopBits>("stop");
        QTest::addColumn<double>("bits");
        QTest::addColumn<qint64>("eightCharactersUs");
        QTest::addColumn<qint64>("silenceUs");
        QTest::addColumn<qint64>("gapUs");
        using S = LineCode::StopBits;
        // clang-format off
        QTest::newRow("1200 8N1")   << 1200   << false << S::One        << 10.0 << qint64(66667) << qint64(29167) << qint64(12500);
        QTest::newRow("1200 8E1")   << 1200   << true  << S::One        << 11.0 << qint64(73334) << qint64(32084) << qint64(13750);
        QTest::newRow("2400 8N2")   << 2400   << false << S::Two        << 11.0 << qint64(36667) << qint64(16042) << qint64(6875);
        QTest::newRow("4800 8O2")   << 4800   << true  << S::Two        << 12.0 << qint64(20000) << qint64(8750)  << qint64(3750);
        QTest::newRow("9600 8N1")   << 9600   << false << S::One        << 10.0 << qint64(8334)  << qint64(3646)  << qint64(1563);
        QTest::newRow("9600 8E1")   << 9600   << true  << S::One        << 11.0 << qint64(9167)  << qint64(4011)  << qint64(1719);
        QTest::newRow("9600 8N1.5") << 9600   << false << S::OneAndHalf << 10.5 << qint64(8750)  << qint64(3829)  << qint64(1641);
        QTest::newRow("19200 8N1")  << 19200  << false << S::One        << 10.0 << qint64(4167)  << qint64(1823)  << qint64(782);
        QTest::newRow("38400 8N1")  << 38400  << false << S::One        << 10.0 << qint64(2084)  << qint64(1750)  << qint64(750);
        QTest::newRow("57600 8O1")  << 57600  << true  << S::One        << 11.0 << qint64(1528)  << qint64(1750)  << qint64(750);
        QTest::newRow("115200 8N1") << 115200 << false << S::One        << 10.0 << qint64(695)   << qint64(1750)  << qint64(750);
        QTest::newRow("115200 8E2") << 115200 << true  << S::Two        << 12.0 << qint64(834)   << qint64(1750)  << qint64(750);
        // clang-format on
    }
    void timing()
    {
        QFETCH(int, baud);
        QFETCH(bool, parityBit);
        QFETCH(LineCode::StopBits, stop);
        QFETCH(double, bits);
        QFETCH(qint64, eightCharactersUs);
        QFETCH(qint64, silenceUs);
        QFETCH(qint64, gapUs);
        const LineShape line{baud, parityBit, stop};
        QCOMPARE(BitsPerCharacter(line), bits);
        QCOMPARE(CharactersUs(8, line), eightCharactersUs);
        // No characters take no time; the rounding up must not turn zero into one.
        QCOMPARE(CharactersUs(0, line), qint64(0));
        QCOMPARE(FrameSilenceUs(line), silenceUs);
        QCOMPARE(CharacterGapUs(line), gapUs);
    }

    void baudCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("baud");
        // The position gives the code, counted from 1: 600 is code 1, 9600 is code 5 and 115200 is
        // code 11. Reordering the list changes which code each rate is tested against.
        const int rates[] = {600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200};
        for (int code = 1; code <= 11; ++code)
            QTest::addRow("%d", rates[code - 1]) << code << rates[code - 1];
    }
    void baudCodes()
    {
        QFETCH(int, code);
        QFETCH(int, baud);
        QCOMPARE(LineCode::BaudOfCode(code), std::optional<int>(baud));
        QCOMPARE(int(LineCode::CodeOfBaud(baud)), code);
    }

    void codesWithoutSetting()
    {
        QCOMPARE(LineCode::BaudOfCode(LineCode::kNoBaud), std::nullopt);
        // The first code past the table's last, 11; a negative code must likewise give no rate and
        // not index in front of the table.
        QCOMPARE(LineCode::BaudOfCode(12), std::nullopt);
        QCOMPARE(LineCode::BaudOfCode(-1), std::nullopt);
        // A rate without a code gives kNoBaud, which BaudOfCode in turn maps to no rate, so the
        // two directions agree on the failure too.
        QCOMPARE(LineCode::CodeOfBaud(300), LineCode::kNoBaud);
        QCOMPARE(LineCode::CodeOfBaud(0), LineCode::kNoBaud);
        QCOMPARE(LineCode::BaudOfCode(LineCode::kFactoryBaud), std::optional<int>(9600));
        QCOMPARE(LineCode::ParityOfCode(3), std::nullopt);
        QCOMPARE(LineCode::ParityOfCode(-1), std::nullopt);
        QCOMPARE(LineCode::StopBitsOfCode(3), std::nullopt);
    }

    void parityAndStopCodes()
    {
        // The enumerators' numeric values equal the module's codes, so a cast is enough to compare
        // them. This loop would not notice two swapped names; the two checks after it pin one name
        // of each kind.
        for (int code = 0; code <= 2; ++code) {
            QCOMPARE(int(*LineCode::ParityOfCode(code)), code);
            QCOMPARE(int(*LineCode::StopBitsOfCode(code)), code);
        }
        QCOMPARE(*LineCode::ParityOfCode(1), LineCode::Parity::Odd);
        QCOMPARE(*LineCode::StopBitsOfCode(2), LineCode::StopBits::Two);
    }

    void setupRegisters_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("bits");
        // A pointer to member lets one test body check whichever field the row names.
        QTest::addColumn<int ModuleSetup::*>("member");
        QTest::addColumn<int>("value");
        QTest::newRow("station") << int(Reg::Station) << 247 << &ModuleSetup::station << 247;
        QTest::newRow("baud code") << int(Reg::BaudCode) << 11 << &ModuleSetup::baudCode << 11;
        QTest::newRow("stop code") << int(Reg::StopCode) << 2 << &ModuleSetup::stopCode << 2;
        QTest::newRow("parity code") << int(Reg::ParityCode) << 1 << &ModuleSetup::parityCode << 1;
        // Offsets are signed 16-bit values: 0xFFE2 is 65506, and less 65536 that is -30.
        QTest::newRow("negative offset") << int(Reg::Offset1) << 0xFFE2 << &ModuleSetup::offset1 << -30;
        QTest::newRow("offset 2") << int(Reg::Offset2) << 25 << &ModuleSetup::offset2 << 25;
        // The B value goes through the same signed reading, so 0xC350, 50000 unsigned, is held as
        // -15536 and must still go back out as 0xC350.
        QTest::newRow("B value as written") << int(Reg::BValue1) << 0xC350 << &ModuleSetup::b1 << -15536;
        QTest::newRow("B value 2") << int(Reg::BValue2) << 3950 << &ModuleSetup::b2 << 3950;
    }
    void setupRegisters()
    {
        QFETCH(int, address);
        QFETCH(int, bits);
        QFETCH(int ModuleSetup::*, member);
        QFETCH(int, value);
        ModuleSetup setup;
        QVERIFY(TakeSetupRegister(setup, uint16_t(address), uint16_t(bits)));
        QCOMPARE(setup.*member, value);
        // Reading the register back must give the very bits that were taken, which for negative
        // values means the way from int to 16 bits loses nothing.
        QCOMPARE(SetupRegister(setup, uint16_t(address)), std::optional<uint16_t>(uint16_t(bits)));
    }

    void registersOutsideTheSetup()
    {
        ModuleSetup setup;
        const ModuleSetup before = setup;
        // A measured value is no setting: the call returns false and must leave the set-up as it
        // was, which the copy made beforehand shows.
        QVERIFY(!TakeSetupRegister(setup, Reg::TemperatureTenths1, 250));
        QVERIFY(setup.SameSettings(before));
        QCOMPARE(SetupRegister(setup, Reg::TemperatureTenths1), std::nullopt);
        // The hardware id is optional and unset in a fresh set-up, so there is nothing to give out
        // until a value has been taken.
        QCOMPARE(SetupRegister(setup, Reg::HardwareId), std::nullopt);
        QVERIFY(TakeSetupRegister(setup, Reg::HardwareId, 0x3A7F));
        QCOMPARE(setup.id, std::optional<int>(0x3A7F));
        QCOMPARE(SetupRegister(setup, Reg::HardwareId), std::optional<uint16_t>(0x3A7F));
    }
};

// Runs on a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestRtuFrame)
#include "tst_rtuframe.moc"
