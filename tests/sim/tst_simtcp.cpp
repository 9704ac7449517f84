// The virtual module over the network, end to end on loopback: the line's bytes
// over a TCP connection (--tcp) and Modbus TCP through a gateway (--modbus-tcp),
// talked to with Qt's own TCP client.

#include "FrameBuilder.h"
#include "SimProcess.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Holds the temperature still so that whole replies can be compared byte for byte: 25.10 comes
// back as 251 tenths, 0x00FB.
const QStringList kSteady = {"--fixed-temp", "25.10"};
// Both channels at 25.1 °C in tenths, as a function-03 reply's data.
const QByteArray kTenthsData = QByteArray::fromHex("0400FB00FB");

// Takes the text after the last colon, so the colon after the scheme does no harm. toUShort()
// gives 0 for text that is not a number or exceeds 65535, which firstLineSaysWhere relies on to
// spot a bad address.
quint16 portOf(const QString& address) { return address.section(QLatin1Char(':'), -1).toUShort(); }

// A client on 127.0.0.1 that writes at once and reads with a deadline.
class Client
{
public:
    // Only the port is taken from the address; the host is always loopback. Blocks until connected
    // or 3 s have passed, as no event loop runs between a test's steps.
    bool connectTo(const QString& address)
    {
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket.connectToHost(QStringLiteral("127.0.0.1"), portOf(address));
        return socket.waitForConnected(3000);
    }

    // Blocks for the same reason as connectTo. The outcome is not returned: a failed send shows up
    // as a missing reply in the caller's comparison.
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
        socket.waitForBytesWritten(1000);
    }

    // What has come when `expected` bytes are in or the time is up.
    QByteArray receive(qsizetype expected, int timeoutMs = 2000)
    {
        // One deadline covers all the waits, so a reply trickling in piece by piece cannot stretch
        // the time. With a short timeout the same call checks for silence: an empty result means
        // nothing came.
        const QDeadlineTimer deadline(timeoutMs);
        while (received.size() < expected && !deadline.hasExpired()) {
            received += socket.readAll();
            // The floor of 1 ms keeps the wait a real, bounded one when the deadline passes just
            // after the loop's check. A false result also covers a closed connection, so the loop
            // ends early then.
            if (received.size() < expected && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
        }
        received += socket.readAll();
        // Hands over everything read, also beyond `expected`, so surplus bytes that are already in
        // make the caller's comparison fail. The swap leaves `received` empty for the next call.
        QByteArray all;
        all.swap(received);
        return all;
    }

    // True when the other side closes the connection within the time.
    bool closedByPeer(int timeoutMs)
    {
        // Needs a connected socket, since any other state counts as closed. Bytes that arrive
        // while waiting are kept for the next receive(), so a late reply is not lost.
        const QDeadlineTimer deadline(timeoutMs);
        while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            received += socket.readAll();
        }
        return socket.state() != QAbstractSocket::ConnectedState;
    }

    // Public so that a test can abort() it and drop the connection in the middle of a request.
    QTcpSocket socket;

private:
    // Bytes read from the socket but not yet handed out by receive().
    QByteArray received;
};

// Station, function 03, the byte count with two registers, and the CRC: 1 + 1 + 5 + 2 = 9 bytes,
// the length the raw tests wait for.
QByteArray tenthsReply(uint8_t station) { return WithCRC(QByteArray(1, char(station)) + "\x03" + kTenthsData); }

// Puts the Modbus TCP header before a PDU: transaction id, protocol id 0, length and unit, high
// bytes first. There is no CRC, unlike on the raw line.
QByteArray mbap(uint16_t transaction, uint8_t unit, const QByteArray& pdu)
{
    QByteArray bytes;
    bytes.append(char(transaction >> 8)).append(char(transaction & 0xFF)).append(2, '\0');
    // The length counts the unit byte as well as the PDU. For the 5-byte kReadTenths it is 6, and
    // the whole request takes 7 + 5 = 12 bytes.
    const auto length = static_cast<uint16_t>(pdu.size() + 1);
    bytes.append(char(length >> 8)).append(char(length & 0xFF)).append(char(unit));
    return bytes.append(pdu);
}

// Function 03, two registers from 0x0028: the same read as readRequest(1, 0x0028, 2), without
// station and CRC.
const QByteArray kReadTenths = QByteArray::fromHex("0300280002");
// A 7-byte header and a 6-byte PDU, hence the 13 bytes the Modbus tests wait for.
QByteArray tenthsResponse(uint16_t transaction, uint8_t unit)
{
    return mbap(transaction, unit, QByteArray("\x03", 1) + kTenthsData);
}
// 0x83 is function 03 with the exception bit 0x80 set; 0x0B says that the gateway's target did not
// respond.
QByteArray failedResponse(uint16_t transaction, uint8_t unit)
{
    return mbap(transaction, unit, QByteArray::fromHex("830B"));
}

} // namespace

// Each test starts its own SimProcess on port 0 and takes the real port from linkPath(), so no
// test depends on a fixed port or on what another left behind. The raw tests exchange frames with
// a CRC, the Modbus ones PDUs wrapped by mbap().
class SimTcpTest : public QObject
{
    Q_OBJECT

private slots:
    void firstLineSaysWhere_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("raw") << "--tcp"
                             << "tcp://127.0.0.1:";
        QTest::newRow("modbus") << "--modbus-tcp"
                                << "modbus-tcp://127.0.0.1:";
    }

    void firstLineSaysWhere()
    {
        QFETCH(QString, option);
        QFETCH(QString, scheme);
        SimProcess sim;
        QVERIFY2(sim.start({option, "0"}), qPrintable(sim.errorString()));
        QVERIFY2(sim.linkPath().startsWith(scheme), qPrintable(sim.linkPath()));
        QVERIFY(portOf(sim.linkPath()) > 0);
    }

    // The rows change only pacing and line settings; the expected bytes are the same for all of
    // them.
    void rawReadsTheTemperatures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("as delivered") << QStringList{};
        QTest::newRow("paced") << QStringList{"--paced"};
        QTest::newRow("device server packing 16 ms") << SimProcess::usbAdapter(16);
        QTest::newRow("19200 8O1") << QStringList{"--baud", "19200", "--parity", "odd"};
    }

    void rawReadsTheTemperatures()
    {
        QFETCH(QStringList, args);
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--tcp", "0"} + kSteady + args), qPrintable(sim.errorString()));
        Client client;
        QVERIFY(client.connectTo(sim.linkPath()));
        client.send(readRequest(1, 0x0028, 2));
        QCOMPARE(client.receive(9), tenthsReply(1));
    }

    // A request TCP cuts into two segments is still one request, and two in one
    // segment are two.
    void rawSplitAndJoined()
    {
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--tcp", "0"} + kSteady), qPrintable(sim.errorString()));
        Client client;
        QVERIFY(client.connectTo(sim.linkPath()));
        const QByteArray request = readRequest(1, 0x0028, 2);
        client.send(request.first(3));
        QVERIFY(client.receive(1, 50).isEmpty()); // well past the line's frame gap
        client.send(request.sliced(3));
        QCOMPARE(client.receive(9), tenthsReply(1));
        // The replies must come back to back in request order: 9 bytes for the temperatures and 7
        // for the single register, 16 in all.
        client.send(request + readRequest(1, 0x0001, 1));
        QCOMPARE(client.receive(16), tenthsReply(1) + WithCRC(QByteArray::fromHex("0103020001")));
    }

    // One client at a time: a second one waits; the first leaving mid-request
    // leaves nothing of its half behind, and the waiting one is served.
    void rawNextClientAfterADrop()
    {
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--tcp", "0"} + kSteady), qPrintable(sim.errorString()));
        Client first;
        QVERIFY(first.connectTo(sim.linkPath()));
        first.send(readRequest(1, 0x0028, 2).first(4));
        Client second;
        QVERIFY(second.connectTo(sim.linkPath()));
        second.send(readRequest(1, 0x0028, 2));
        // The second client is connected and its request is sent, yet nothing may come while the
        // first holds the line.
        QVERIFY(second.receive(1, 100).isEmpty());
        first.socket.abort();
        // Answers the request sent before the drop, without sending it again. Had the first
        // client's 4 bytes been kept, they would stand before this request and spoil its frame.
        QCOMPARE(second.receive(9), tenthsReply(1));
    }

    void rawFaults()
    {
        SimProcess garbage;
        QVERIFY2(garbage.start({"--tcp", "0", "--garbage"}), qPrintable(garbage.errorString()));
        Client client;
        QVERIFY(client.connectTo(garbage.linkPath()));
        client.send(readRequest(1, 0x0028, 2));
        const QByteArray noise = client.receive(9);
        // Checked before the CRC, so that an empty or short reply cannot pass as garbage.
        QCOMPARE(noise.size(), 9);
        QVERIFY(!CheckCRC(noise, int16_t(noise.size())));
    }

    // After its last reply the module closes the connection and exits.
    void unplugAfter_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        // Two requests go out but one reply is expected, so the limit of 1 must cut off the
        // second.
        QTest::newRow("raw") << "--tcp" << readRequest(1, 0x0028, 2) + readRequest(1, 0x0028, 2) << tenthsReply(1);
        QTest::newRow("modbus") << "--modbus-tcp" << mbap(1, 1, kReadTenths) + mbap(2, 1, kReadTenths)
                                << tenthsResponse(1, 1);
    }

    void unplugAfter()
    {
        QFETCH(QString, option);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{option, "0", "--unplug-after", "1"} + kSteady), qPrintable(sim.errorString()));
        Client client;
        QVERIFY(client.connectTo(sim.linkPath()));
        client.send(request);
        QCOMPARE(client.receive(reply.size()), reply);
        QVERIFY(client.closedByPeer(3000));
        // Looks for a second reply, including bytes closedByPeer() picked up while it waited.
        QCOMPARE(client.receive(1, 10), QByteArray());
        QVERIFY(sim.waitForExit(3000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
    }

    // Pipelined in one segment: each answered in order under its own transaction
    // id; a unit no module answers gets exception 0x0B.
    void modbusPipelined()
    {
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--modbus-tcp", "0", "--gateway-wait", "100"} + kSteady),
                 qPrintable(sim.errorString()));
        Client client;
        QVERIFY(client.connectTo(sim.linkPath()));
        // The failing request stands in the middle, so the third answer must not overtake its
        // exception. The ids 0x0000 and 0xFFFF check that the extremes are echoed like any other.
        client.send(mbap(0x1234, 1, kReadTenths) + mbap(0x0000, 5, kReadTenths) +
                    mbap(0xFFFF, 1, QByteArray::fromHex("0300010001")));
        const QByteArray expected =
            tenthsResponse(0x1234, 1) + failedResponse(0x0000, 5) + mbap(0xFFFF, 1, QByteArray::fromHex("03020001"));
        QCOMPARE(client.receive(expected.size()), expected);
    }

    void modbusSplitRequest()
    {
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--modbus-tcp", "0"} + kSteady), qPrintable(sim.errorString()));
        Client client;
        QVERIFY(client.connectTo(sim.linkPath()));
        const QByteArray request = mbap(0xA55A, 1, kReadTenths);
        // Five bytes end between the two halves of the length field, so the request's size is not
        // yet known.
        client.send(request.first(5));
        QVERIFY(client.receive(1, 50).isEmpty());
        client.send(request.sliced(5));
        QCOMPARE(client.receive(13), tenthsResponse(0xA55A, 1));
    }

    void modbusGateway_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("answered");
        // `answered` chooses between the temperatures and exception 0x0B. In the last row the
        // reply takes 150 ms against a gateway wait of 100 ms; garbage counts as no answer too.
        QTest::newRow("paced leg") << QStringList{"--paced"} << 1 << true;
        QTest::newRow("USB leg") << SimProcess::usbAdapter(16) << 1 << true;
        QTest::newRow("station 7 of 3,7") << QStringList{"--stations", "3,7"} << 7 << true;
        QTest::newRow("station 1 not on 3,7") << QStringList{"--stations", "3,7"} << 1 << false;
        QTest::newRow("silent module") << QStringList{"--silent"} << 1 << false;
        QTest::newRow("garbage") << QStringList{"--garbage"} << 1 << false;
        QTest::newRow("later than the wait") << QStringList{"--reply-delay", "150"} << 1 << false;
    }

    void modbusGateway()
    {
        QFETCH(QStringList, args);
        QFETCH(int, unit);
        QFETCH(bool, answered);
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--modbus-tcp", "0", "--gateway-wait", "100"} + kSteady + args),
                 qPrintable(sim.errorString()));
        Client client;
        QVERIFY(client.connectTo(sim.linkPath()));
        client.send(mbap(77, uint8_t(unit), kReadTenths));
        const QByteArray expected = answered ? tenthsResponse(77, uint8_t(unit)) : failedResponse(77, uint8_t(unit));
        QCOMPARE(client.receive(expected.size()), expected);
    }

    void modbusNextClientAfterADrop()
    {
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--modbus-tcp", "0"} + kSteady), qPrintable(sim.errorString()));
        {
            Client first;
            QVERIFY(first.connectTo(sim.linkPath()));
            // Nine of the 12 bytes: the whole header and the first two of the PDU, so the request
            // is cut off inside its body.
            first.send(mbap(1, 1, kReadTenths).first(9));
            first.socket.abort();
        }
        Client second;
        QVERIFY(second.connectTo(sim.linkPath()));
        second.send(mbap(2, 1, kReadTenths));
        QCOMPARE(second.receive(13), tenthsResponse(2, 1));
    }

    // A header no ADU can have: the stream cannot be followed, the gateway closes.
    void modbusBrokenHeader()
    {
        SimProcess sim;
        QVERIFY2(sim.start(QStringList{"--modbus-tcp", "0"} + kSteady), qPrintable(sim.errorString()));
        Client client;
        QVERIFY(client.connectTo(sim.linkPath()));
        // The length field says 0xFFFF, 65535 bytes, where a Modbus TCP frame allows at most 254
        // for unit and PDU.
        client.send(QByteArray::fromHex("00010000FFFF01"));
        QVERIFY(client.closedByPeer(3000));
        // Only the broken connection may end: the same process must still serve a new client.
        Client next;
        QVERIFY(next.connectTo(sim.linkPath()));
        next.send(mbap(3, 1, kReadTenths));
        QCOMPARE(next.receive(13), tenthsResponse(3, 1));
    }
};

QTEST_GUILESS_MAIN(SimTcpTest)
#include "tst_simtcp.moc"
