// The virtual module's network lines without a socket: the command line, how a
// TCP byte stream is cut into requests, and the Modbus TCP gateway's timing on a
// clock passed in.

#include "FrameBuilder.h"
#include "MbapFramer.h"
#include "ModbusGateway.h"
#include "RequestFramer.h"
#include "SimOptions.h"

#include <QTest>

namespace {

// Drives the option parser, the two stream framers and the gateway directly, with bytes and times
// chosen by each test, so deadlines can be checked to the nanosecond without waiting. For the
// gateway, a test submits a decoded request, calls Advance with the current time and a fake leg,
// and compares the encoded responses; NextEventAt tells when the next call is due. The helpers
// here build requests, expected responses and the leg's modules. Gateway times are in nanoseconds,
// hence this factor, while RequestFramer counts in milliseconds.
constexpr int64_t kMs = 1000000;

// Builds the ADU byte by byte instead of calling EncodeMbap, so that the framer and the encoder
// are checked against something independent. The 16-bit header fields go out high byte first.
QByteArray adu(uint16_t transaction, uint8_t unit, const char* pduHex, uint16_t protocol = 0)
{
    const QByteArray pdu = QByteArray::fromHex(pduHex);
    QByteArray bytes;
    bytes.append(char(transaction >> 8)).append(char(transaction & 0xFF));
    bytes.append(char(protocol >> 8)).append(char(protocol & 0xFF));
    // The length field counts the unit byte and the PDU, not the six bytes before them: a 5-byte
    // PDU gives 6, and the ADU is 12 bytes long.
    const auto length = static_cast<uint16_t>(pdu.size() + 1);
    bytes.append(char(length >> 8)).append(char(length & 0xFF));
    return bytes.append(char(unit)).append(pdu);
}

// Modules on the gateway's leg: they answer a read with a fixed reply, at the
// time the frame reached them plus a delay, and note what they were given.
struct FakeLeg
{
    struct Seen
    {
        QByteArray frame;
        int64_t atNs;
    };
    // Frames in the order in which they reached the leg, including those nobody answered.
    QList<Seen> seen;
    // Stations that reply; a frame for another one gets no reply at all.
    QList<uint8_t> answering = {1};
    int64_t delayNs = 0;
    int64_t characterNs = 0;
    bool damaged = false;

    // The returned function keeps a pointer to this object, so the leg must outlive it, and
    // changes to the fields take effect on the next frame.
    LegModules modules()
    {
        return [this](const QByteArray& frame, int64_t seenNs) -> std::optional<LegReply> {
            // Noted before the station is checked, so tests can also see when an unanswered
            // request was sent.
            seen.append({frame, seenNs});
            const auto station = uint8_t(frame[0]);
            if (!answering.contains(station))
                return std::nullopt;
            QByteArray reply = frameOf("01 03 04 00 FB 00 FB");
            // The station is part of what the CRC covers, so after replacing it the old two CRC
            // bytes are cut off and new ones added.
            reply[0] = char(station);
            reply = WithCRC(reply.first(reply.size() - 2));
            // One flipped bit in the last byte spoils the CRC while station, function and length
            // stay right, so only the CRC check can reject the reply.
            if (damaged)
                reply[reply.size() - 1] = char(reply.at(reply.size() - 1) ^ 0x40);
            return LegReply{reply, seenNs + delayNs, characterNs};
        };
    }
};

// Function 03 reads 2 registers from address 0x0028.
MbapAdu readAdu(uint16_t transaction, uint8_t unit) { return {transaction, unit, QByteArray::fromHex("03002800 02")}; }

QByteArray readResponse(uint16_t transaction, uint8_t unit)
{
    // Matches the leg's fixed reply without station and CRC: 4 data bytes for the 2 registers
    // asked for.
    return EncodeMbap({transaction, unit, QByteArray::fromHex("030400FB00FB")});
}

QByteArray failedResponse(uint16_t transaction, uint8_t unit)
{
    // 0x83 is function 03 with the top bit set, which marks an exception; 0x0B is its code.
    return EncodeMbap({transaction, unit, QByteArray::fromHex("830B")});
}

// Sets only the wait and leaves the rest at its defaults, so bytes take no time on the leg and a
// test can calculate with the module's delay alone.
GatewayTiming unpaced(int64_t waitNs)
{
    GatewayTiming timing;
    timing.replyWaitNs = waitNs;
    return timing;
}

} // namespace

class SimNetworkTest : public QObject
{
    Q_OBJECT

private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("transport");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // The table stores the transport as an int, so the expected values are converted here
        // once.
        const int pty = int(SimTransport::Pty), raw = int(SimTransport::RawTcp), mb = int(SimTransport::ModbusTcp);
        QTest::newRow("pty") << QStringList{} << true << pty << "127.0.0.1" << 0;
        QTest::newRow("tcp port") << QStringList{"--tcp", "5020"} << true << raw << "127.0.0.1" << 5020;
        QTest::newRow("tcp free port") << QStringList{"--tcp", "0"} << true << raw << "127.0.0.1" << 0;
        QTest::newRow("tcp host") << QStringList{"--tcp=127.0.0.2:502"} << true << raw << "127.0.0.2" << 502;
        QTest::newRow("tcp v6") << QStringList{"--tcp", "[::1]:0"} << true << raw << "::1" << 0;
        QTest::newRow("modbus tcp") << QStringList{"--modbus-tcp", "localhost:1502", "--gateway-wait", "50"} << true
                                    << mb << "localhost" << 1502;
        QTest::newRow("paced modbus") << QStringList{"--modbus-tcp", "0", "--usb-latency", "16"} << true << mb
                                      << "127.0.0.1" << 0;
        // Without brackets it is unclear which colon starts the port, so the text is refused
        // rather than guessed at.
        QTest::newRow("v6 without brackets") << QStringList{"--tcp", "::1:0"} << false << 0 << "" << 0;
        QTest::newRow("port too high") << QStringList{"--tcp", "65536"} << false << 0 << "" << 0;
        QTest::newRow("no port") << QStringList{"--tcp", "127.0.0.1:"} << false << 0 << "" << 0;
        QTest::newRow("no host") << QStringList{"--tcp", ":502"} << false << 0 << "" << 0;
        // A port is decimal digits only; the sign here and the 0x prefix in the next row are forms
        // that common number parsers would accept.
        QTest::newRow("signed port") << QStringList{"--tcp", "+502"} << false << 0 << "" << 0;
        QTest::newRow("hex port") << QStringList{"--tcp", "0x10"} << false << 0 << "" << 0;
        QTest::newRow("both") << QStringList{"--tcp", "0", "--modbus-tcp", "0"} << false << 0 << "" << 0;
        // The options from here on are valid by themselves but refused in combination: a link, an
        // echo or a gateway wait has to fit the chosen transport.
        QTest::newRow("with a link") << QStringList{"--tcp", "0", "--link", "/tmp/x"} << false << 0 << "" << 0;
        QTest::newRow("echo to a gateway") << QStringList{"--modbus-tcp", "0", "--echo"} << false << 0 << "" << 0;
        QTest::newRow("echo on raw tcp") << QStringList{"--tcp", "0", "--echo"} << true << raw << "127.0.0.1" << 0;
        QTest::newRow("wait without gateway")
            << QStringList{"--tcp", "0", "--gateway-wait", "50"} << false << 0 << "" << 0;
        QTest::newRow("wait of 0") << QStringList{"--modbus-tcp", "0", "--gateway-wait", "0"} << false << 0 << "" << 0;
    }

    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        std::vector<std::string> storage{"zrv7716-sim"};
        for (const QString& a : args)
            storage.push_back(a.toStdString());
        // As argv points into storage, storage must not grow or be copied from here until parsing
        // is done.
        std::vector<char*> argv;
        for (std::string& a : storage)
            argv.push_back(a.data());
        SimOptions options;
        std::string error;
        QCOMPARE(ParseSimOptions(int(argv.size()), argv.data(), options, error), ok);
        if (!ok) {
            QVERIFY(!error.empty());
            return;
        }
        QFETCH(int, transport);
        QFETCH(QString, host);
        QFETCH(int, port);
        QCOMPARE(int(options.transport), transport);
        QCOMPARE(QString::fromStdString(options.listen.host), host);
        QCOMPARE(int(options.listen.port), port);
    }

    // Over TCP a pause inside a request is no frame end: at any split and after
    // any pause the request comes out whole once its last byte is in.
    void streamWaitsForTheLength_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("read") << frameOf("01 03 00 28 00 02");
        QTest::newRow("write single") << frameOf("01 06 01 F4 FF CE");
        // The length of this request depends on its own byte count: 7 bytes up to and including
        // the count, 4 of data and 2 of CRC make 13. The other two are always 8 bytes.
        QTest::newRow("write multiple") << frameOf("01 10 01 F4 00 02 04 FF CE 00 96");
    }

    void streamWaitsForTheLength()
    {
        QFETCH(QByteArray, request);
        // Covers each cut that leaves at least one byte on both sides.
        for (qsizetype split = 1; split < request.size(); ++split) {
            RequestFramer framer(5, RequestFramer::Source::Stream);
            framer.Append(request.first(split), 100);
            // The 5 ms gap given to the constructor does not apply to a request whose length is
            // known or still to come; the stall limit does, counted from the last bytes received.
            QCOMPARE(framer.GapEndsAt(), std::optional<qint64>(100 + kStalledRequestMs));
            QVERIFY(!framer.Take(100 + kStalledRequestMs - 1));
            framer.Append(request.sliced(split), 100 + kStalledRequestMs - 1);
            // Complete by length, the request is released at once, without a further pause.
            QCOMPARE(framer.Take(100 + kStalledRequestMs - 1), std::optional<QByteArray>(request));
            QVERIFY(framer.IsEmpty());
        }
    }

    // A request of known length with a bad CRC is taken at that length (the module
    // drops it), so the request behind it is not swallowed with it.
    void streamTakesBadCrcByLength()
    {
        QByteArray bad = frameOf("01 03 00 28 00 02");
        // Index 7 is the last CRC byte of the 8-byte request, so its length can still be worked
        // out.
        bad[7] = char(bad.at(7) ^ 1);
        const QByteArray good = frameOf("01 03 00 3C 00 02");
        RequestFramer framer(5, RequestFramer::Source::Stream);
        framer.Append(bad + good, 0);
        // Both calls use the time of arrival, so the cut can only come from the length and not
        // from a pause.
        QCOMPARE(framer.Take(0), std::optional<QByteArray>(bad));
        QCOMPARE(framer.Take(0), std::optional<QByteArray>(good));
    }

    void streamGivesUpAStalledPart()
    {
        RequestFramer framer(5, RequestFramer::Source::Stream);
        framer.Append(QByteArray::fromHex("010300"), 0);
        QVERIFY(!framer.Take(kStalledRequestMs - 1));
        // At exactly the limit the three bytes come out as they are, which frees the framer for
        // the next request.
        QCOMPARE(framer.Take(kStalledRequestMs), std::optional<QByteArray>(QByteArray::fromHex("010300")));
    }

    // Bytes of a function whose length is unknown still end at the gap.
    void streamEndsUnknownFunctionsAtTheGap()
    {
        const QByteArray bytes = frameOf("01 04 00 00 00 01");
        RequestFramer framer(5, RequestFramer::Source::Stream);
        framer.Append(bytes, 10);
        // Received at 10 with a gap of 5, the bytes end at 15; the longer stall limit plays no
        // part.
        QCOMPARE(framer.GapEndsAt(), std::optional<qint64>(15));
        QCOMPARE(framer.Take(15), std::optional<QByteArray>(bytes));
    }

    // However TCP cuts two pipelined ADUs, the same two come out.
    void mbapAtEverySplit()
    {
        // The two ADUs differ in length, 12 and 17 bytes, and in unit, so a cut at the wrong place
        // would show up in the comparison.
        const QByteArray stream = adu(0x1234, 1, "0300280002") + adu(0xFFFF, 7, "10 01F4 0002 04 FFCE 0096");
        const QList<MbapAdu> expected = {{0x1234, 1, QByteArray::fromHex("0300280002")},
                                         {0xFFFF, 7, QByteArray::fromHex("1001F4000204FFCE0096")}};
        // Both ends are included, so one of the two pieces may also be empty.
        for (qsizetype split = 0; split <= stream.size(); ++split) {
            MbapFramer framer;
            QList<MbapAdu> taken;
            framer.Append(stream.first(split));
            // Emptied before the rest arrives, so the framer has to keep an unfinished ADU between
            // calls.
            while (const auto one = framer.Take())
                taken.append(*one);
            framer.Append(stream.sliced(split));
            while (const auto one = framer.Take())
                taken.append(*one);
            QCOMPARE(taken, expected);
            QCOMPARE(framer.Waiting(), 0);
            // Encoding the parsed ADUs has to give back the exact bytes, which ties EncodeMbap to
            // the hand-built stream.
            QCOMPARE(EncodeMbap(taken[0]) + EncodeMbap(taken[1]), stream);
        }
    }

    void mbapSkipsOtherProtocols()
    {
        MbapFramer framer;
        framer.Append(adu(1, 1, "0300280002", 1) + adu(2, 1, "0300280002"));
        // A single call steps over the ADU with protocol 1 and returns the one behind it; a caller
        // that stops at the first empty result therefore misses nothing.
        const auto taken = framer.Take();
        QVERIFY(taken);
        QCOMPARE(taken->transaction, 2);
        QVERIFY(!framer.Take());
    }

    void mbapImpossibleLength_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("length 0") << QByteArray::fromHex("00010000000001");
        // A length of 1 covers the unit byte alone and leaves no room for a function code.
        QTest::newRow("unit only") << QByteArray::fromHex("00010000000101");
        // The length field is 0x0100, or 256: one unit byte and a PDU of 255, where Modbus allows
        // at most 253.
        QTest::newRow("past the longest PDU") << QByteArray::fromHex("000100000100"
                                                                     "01");
    }

    void mbapImpossibleLength()
    {
        QFETCH(QByteArray, header);
        MbapFramer framer;
        framer.Append(header + adu(2, 1, "0300280002"));
        // With an impossible length the start of the next ADU cannot be found, so even the good
        // one behind it is not returned. The framer stays broken until Clear.
        QVERIFY(!framer.Take());
        QVERIFY(framer.IsBroken());
        framer.Clear();
        framer.Append(adu(3, 1, "0300280002"));
        QVERIFY(framer.Take());
    }

    void gatewayAnswers()
    {
        FakeLeg leg;
        ModbusGateway gateway(unpaced(100 * kMs));
        gateway.Submit(readAdu(0xBEEF, 1), 5 * kMs);
        // The leg answers without delay, so one call both sends the request and returns its
        // response.
        const auto responses = gateway.Advance(5 * kMs, leg.modules());
        QCOMPARE(responses, std::vector<QByteArray>{readResponse(0xBEEF, 1)});
        QCOMPARE(leg.seen.size(), 1);
        // On the leg the unit becomes the station in front of the PDU and a CRC is added; the
        // transaction id stays behind in the gateway.
        QCOMPARE(leg.seen[0].frame, frameOf("01 03 00 28 00 02"));
        QCOMPARE(leg.seen[0].atNs, 5 * kMs);
        // With nothing queued or under way there is no time to wake up for.
        QVERIFY(!gateway.NextEventAt());
    }

    // No good reply by the end of the wait: exception 0x0B then, not before.
    void gatewayTargetFails_data()
    {
        QTest::addColumn<QList<uint8_t>>("answering");
        QTest::addColumn<int64_t>("delayNs");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("nobody there") << QList<uint8_t>{} << int64_t(0) << false;
        QTest::newRow("another station") << QList<uint8_t>{2} << int64_t(0) << false;
        // One nanosecond past the wait, the closest a reply can come and still be too late.
        QTest::newRow("after the wait") << QList<uint8_t>{1} << 100 * kMs + 1 << false;
        QTest::newRow("bad CRC") << QList<uint8_t>{1} << int64_t(0) << true;
    }

    void gatewayTargetFails()
    {
        QFETCH(QList<uint8_t>, answering);
        QFETCH(int64_t, delayNs);
        QFETCH(bool, damaged);
        FakeLeg leg;
        leg.answering = answering;
        leg.delayNs = delayNs;
        leg.damaged = damaged;
        ModbusGateway gateway(unpaced(100 * kMs));
        gateway.Submit(readAdu(42, 1), 0);
        // This call puts the request on the leg. A damaged reply is already known here, yet it is
        // not reported before the wait is over.
        QVERIFY(gateway.Advance(0, leg.modules()).empty());
        QCOMPARE(gateway.NextEventAt(), std::optional<int64_t>(100 * kMs));
        QVERIFY(gateway.Advance(100 * kMs - 1, leg.modules()).empty());
        QCOMPARE(gateway.Advance(100 * kMs, leg.modules()), std::vector<QByteArray>{failedResponse(42, 1)});
    }

    void gatewayReplyJustInTime()
    {
        FakeLeg leg;
        // A reply at the very end of the wait still counts, so the limit is inclusive.
        leg.delayNs = 100 * kMs;
        ModbusGateway gateway(unpaced(100 * kMs));
        gateway.Submit(readAdu(1, 1), 0);
        QVERIFY(gateway.Advance(0, leg.modules()).empty());
        QCOMPARE(gateway.Advance(100 * kMs, leg.modules()), std::vector<QByteArray>{readResponse(1, 1)});
    }

    // Pipelined requests go on the leg one at a time, each once the one before is
    // answered, and are answered in order under their own transaction ids.
    void gatewayPipelined()
    {
        FakeLeg leg;
        leg.delayNs = 10 * kMs;
        ModbusGateway gateway(unpaced(50 * kMs));
        gateway.Submit(readAdu(1, 1), 0);
        // Nobody answers as station 9, so this request uses up its whole wait and holds back the
        // one behind it.
        gateway.Submit(readAdu(2, 9), 0);
        gateway.Submit(readAdu(3, 1), 0);
        // Counts requests still in the queue, even before the first call to Advance.
        QCOMPARE(gateway.Outstanding(), 3);
        QVERIFY(gateway.Advance(0, leg.modules()).empty());
        QCOMPARE(leg.seen.size(), 1);
        // Woken late, the gateway still keeps each request's own times.
        const auto responses = gateway.Advance(200 * kMs, leg.modules());
        QCOMPARE(responses, (std::vector<QByteArray>{readResponse(1, 1), failedResponse(2, 9), readResponse(3, 1)}));
        QCOMPARE(leg.seen.size(), 3);
        // Request 1 is answered at 10 ms, so request 2 starts then and fails 50 ms later, at 60
        // ms, when request 3 starts. If the late wake-up time were used instead, both would show
        // 200 ms.
        QCOMPARE(leg.seen[1].atNs, 10 * kMs);
        QCOMPARE(leg.seen[2].atNs, 60 * kMs);
        QCOMPARE(gateway.Outstanding(), 0);
    }

    // Paced, the request takes its bytes' time and the frame gap before the module
    // has it, and the reply its bytes' time back, through the USB hand-over if any.
    void gatewayPacedLeg_data()
    {
        QTest::addColumn<std::optional<int64_t>>("latencyNs");
        QTest::addColumn<int64_t>("respondedNs");
        const int64_t seen = 8 * kMs + 4 * kMs; // 8 request bytes of 1 ms, a 4 ms gap
        const int64_t replyIn = seen + 9 * kMs; // 9 reply bytes
        QTest::newRow("wire") << std::optional<int64_t>() << replyIn;
        // The latency runs from the first reply byte, in at 13 ms, so the hand-over is at 29 ms.
        // The last byte is in at 21 ms, so the whole reply goes over together.
        QTest::newRow("USB 16 ms") << std::optional<int64_t>(16 * kMs) << seen + 1 * kMs + 16 * kMs;
        QTest::newRow("USB 0") << std::optional<int64_t>(0) << replyIn;
    }

    void gatewayPacedLeg()
    {
        QFETCH(std::optional<int64_t>, latencyNs);
        QFETCH(int64_t, respondedNs);
        // The wait is far longer than the exchange, so the next event can only be the reply.
        GatewayTiming timing = unpaced(1000 * kMs);
        timing.paced = true;
        timing.characterNs = kMs;
        timing.silenceNs = 4 * kMs;
        timing.handOverLatencyNs = latencyNs;
        FakeLeg leg;
        leg.characterNs = kMs;
        ModbusGateway gateway(timing);
        gateway.Submit(readAdu(7, 1), 0);
        QVERIFY(gateway.Advance(0, leg.modules()).empty());
        QCOMPARE(leg.seen[0].atNs, 12 * kMs);
        QCOMPARE(gateway.NextEventAt(), std::optional<int64_t>(respondedNs));
        QCOMPARE(gateway.Advance(respondedNs, leg.modules()), std::vector<QByteArray>{readResponse(7, 1)});
    }

    // The wait runs from the request's last byte on the leg.
    void gatewayPacedWait()
    {
        GatewayTiming timing = unpaced(30 * kMs);
        timing.paced = true;
        timing.characterNs = kMs;
        FakeLeg leg;
        leg.answering = {};
        ModbusGateway gateway(timing);
        gateway.Submit(readAdu(7, 1), 0);
        gateway.Advance(0, leg.modules());
        // 8 request bytes of 1 ms and then 30 ms of waiting make 38 ms; counted from Submit it
        // would be 30 ms.
        QCOMPARE(gateway.NextEventAt(), std::optional<int64_t>(38 * kMs));
    }

    void gatewayForgetsAClientGone()
    {
        FakeLeg leg;
        leg.delayNs = 10 * kMs;
        ModbusGateway gateway(unpaced(50 * kMs));
        gateway.Submit(readAdu(1, 1), 0);
        gateway.Submit(readAdu(2, 1), 0);
        gateway.Advance(0, leg.modules());
        // Drops the queued request and also the one on the leg, whose reply was due at 10 ms. The
        // later call must not deliver it, or the next client would get a response it never asked
        // for.
        gateway.Clear();
        QCOMPARE(gateway.Outstanding(), 0);
        QVERIFY(!gateway.NextEventAt());
        QVERIFY(gateway.Advance(100 * kMs, leg.modules()).empty());
        // The next client's request goes on the leg at once.
        gateway.Submit(readAdu(3, 1), 100 * kMs);
        gateway.Advance(100 * kMs, leg.modules());
        // The last frame seen is request 3, sent at the time it was submitted, so the abandoned
        // exchange no longer occupies the leg.
        QCOMPARE(leg.seen.last().atNs, 100 * kMs);
    }
};

QTEST_GUILESS_MAIN(SimNetworkTest)
#include "tst_simnetwork.moc"
