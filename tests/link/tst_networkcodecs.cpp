// What the network lines read and write, by tables: the URLs a user may give,
// the telnet stream of an RFC 2217 server (split anywhere) and Modbus TCP's
// framing (split, joined, refused).

#include "LineUrl.h"
#include "Mbap.h"
#include "Module1.h"
#include "TelnetStream.h"

#include <QTest>

// Needed for the kind column of the URL table; the enum has to be known to Qt's meta-type system
// to be stored and fetched.
Q_DECLARE_METATYPE(LineUrl::Kind)

class tst_networkcodecs : public QObject
{
    Q_OBJECT

private slots:
    // In refused rows kind, host and port are fillers that are not compared; only the problem text
    // is.
    void urls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<LineUrl::Kind>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("problem"); // a part of the sentence for a refusal

        using K = LineUrl::Kind;
        QTest::newRow("raw") << "tcp://line3-server:4001" << true << K::RawTcp << "line3-server" << 4001 << "";
        QTest::newRow("raw, IPv4") << "tcp://127.0.0.1:4001" << true << K::RawTcp << "127.0.0.1" << 4001 << "";
        // The brackets belong to the URL's notation, so the host comes out without them.
        QTest::newRow("raw, IPv6") << "tcp://[::1]:4001" << true << K::RawTcp << "::1" << 4001 << "";
        QTest::newRow("scheme in capitals") << "TCP://host:1" << true << K::RawTcp << "host" << 1 << "";
        QTest::newRow("rfc2217") << "rfc2217://10.1.2.3:2217" << true << K::Rfc2217 << "10.1.2.3" << 2217 << "";
        // Only modbus-tcp is shown with a default port, 502; a tcp URL without a port is refused
        // further down.
        QTest::newRow("modbus-tcp, default port") << "modbus-tcp://gw" << true << K::ModbusTcp << "gw" << 502 << "";
        QTest::newRow("modbus-tcp, port") << "modbus-tcp://gw:1502" << true << K::ModbusTcp << "gw" << 1502 << "";
        QTest::newRow("highest port") << "tcp://h:65535" << true << K::RawTcp << "h" << 65535 << "";
        QTest::newRow("no port") << "tcp://host" << false << K::RawTcp << "" << 0 << "needs a port";
        QTest::newRow("port 0") << "tcp://host:0" << false << K::RawTcp << "" << 0 << "1 to 65535";
        QTest::newRow("port too high") << "tcp://host:65536" << false << K::RawTcp << "" << 0 << "1 to 65535";
        QTest::newRow("port not a number") << "tcp://host:ab" << false << K::RawTcp << "" << 0 << "1 to 65535";
        QTest::newRow("negative port") << "tcp://host:-1" << false << K::RawTcp << "" << 0 << "1 to 65535";
        // A colon with nothing after it gets its own sentence, apart from a port that is absent
        // and one that is out of range.
        QTest::newRow("empty port") << "tcp://host:" << false << K::RawTcp << "" << 0 << "must follow";
        QTest::newRow("unknown scheme") << "udp://host:1" << false << K::RawTcp << "" << 0 << "no kind of line";
        QTest::newRow("no host") << "tcp://:4001" << false << K::RawTcp << "" << 0 << "no host";
        // User, path and query are refused with one shared sentence, so a URL cannot carry parts
        // that would be silently ignored.
        QTest::newRow("user") << "tcp://me@host:1" << false << K::RawTcp << "" << 0 << "no user";
        QTest::newRow("path") << "tcp://host:1/x" << false << K::RawTcp << "" << 0 << "no user";
        QTest::newRow("query") << "modbus-tcp://host?unit=1" << false << K::RawTcp << "" << 0 << "no user";
        QTest::newRow("shell text in host") << "tcp://h;rm -rf:1" << false << K::RawTcp << "" << 0 << "no host name";
        // Without brackets the colons of the address cannot be told from the one before the port.
        QTest::newRow("IPv6 without brackets") << "tcp://::1:4001" << false << K::RawTcp << "" << 0 << "brackets";
        QTest::newRow("unclosed bracket") << "tcp://[::1:4001" << false << K::RawTcp << "" << 0 << "closing";
        QTest::newRow("bracketed non-address") << "tcp://[host]:1" << false << K::RawTcp << "" << 0 << "no IPv6";
        // The text %1 is also a placeholder of QString::arg. This row and the next check that an
        // address holding it is refused with the right reason.
        QTest::newRow("IPv6 with a zone") << "modbus-tcp://[::%1]" << false << K::RawTcp << "" << 0 << "no IPv6";
        QTest::newRow("format-like host text") << "tcp://a%1:4001" << false << K::RawTcp << "" << 0 << "no host name";
        QTest::newRow("no scheme") << "/dev/ttyUSB0" << false << K::RawTcp << "" << 0 << "no network address";
    }
    void urls()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(LineUrl::Kind, kind);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, problem);
        QString said;
        const std::optional<LineUrl> url = ParseLineUrl(text, said);
        QCOMPARE(url.has_value(), ok);
        if (ok) {
            QCOMPARE(url->kind, kind);
            QCOMPARE(url->host, host);
            QCOMPARE(url->port, port);
            // Written back, it reads the same.
            QString again;
            // Text must put the brackets back around an IPv6 host, and a port taken from the
            // default must read back as 502. Comparing the optionals also fails if the second
            // parse is refused.
            QCOMPARE(ParseLineUrl(url->Text(), again), url);
        } else {
            // Each refused row names a non-empty part of the sentence, since contains would accept
            // an empty one whatever was said.
            QVERIFY2(said.contains(problem), qPrintable(said));
        }
    }

    void telnetStream_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("events");
        QTest::addColumn<QByteArray>("lastPayload"); // of the last subnegotiation, if any

        QTest::newRow("plain data") << QByteArray::fromHex("01030200fd") << QByteArray::fromHex("01030200fd") << 0
                                    << QByteArray();
        // 0xFF introduces a telnet command, so a data byte of that value travels doubled: four
        // bytes on the wire give three of data.
        QTest::newRow("doubled 0xFF is one data byte")
            << QByteArray::fromHex("01ffff02") << QByteArray::fromHex("01ff02") << 0 << QByteArray();
        // ff fd 2c is DO for option 2c, the com port option. It becomes one event and leaves no
        // trace in the data around it.
        QTest::newRow("negotiation between data")
            << QByteArray::fromHex("01fffd2c02") << QByteArray::fromHex("0102") << 1 << QByteArray();
        // ff fa opens the subnegotiation and ff f0 closes it. The payload starts after the option
        // byte 2c: 65 is the server's answer to command 1, and 00002580 is 9600.
        QTest::newRow("set-baudrate answer")
            << QByteArray::fromHex("fffa2c6500002580fff0") << QByteArray() << 1 << QByteArray::fromHex("6500002580");
        // Doubling applies inside a subnegotiation too, so ff ff is one payload byte and not the
        // start of the end mark. The aa after the end mark is data again.
        QTest::newRow("0xFF inside a subnegotiation")
            << QByteArray::fromHex("fffa2c65ffff00fff0aa") << QByteArray::fromHex("aa") << 1
            << QByteArray::fromHex("65ff00");
        QTest::newRow("NOP carries nothing")
            << QByteArray::fromHex("fff101") << QByteArray::fromHex("01") << 0 << QByteArray();
    }
    void telnetStream()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, data);
        QFETCH(int, events);
        // The cuts at 0 and at the full size feed an empty half, which must change nothing.
        QFETCH(QByteArray, lastPayload);
        // Whole, and split at every place: the same reading.
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            // A reader keeps an unfinished command between calls to Feed, so each cut needs a new
            // one. Feed appends to both outputs, which is why the two halves add up.
            Telnet::Reader reader;
            QByteArray gotData;
            QList<Telnet::Event> gotEvents;
            reader.Feed(stream.first(cut), gotData, gotEvents);
            reader.Feed(stream.sliced(cut), gotData, gotEvents);
            QCOMPARE(gotData, data);
            QCOMPARE(gotEvents.size(), events);
            // The size check above comes first, so last is not called on an empty list.
            if (!lastPayload.isEmpty())
                QCOMPARE(gotEvents.last().payload, lastPayload);
        }
    }

    void telnetWrites()
    {
        QCOMPARE(Telnet::EscapeData(QByteArray::fromHex("00ff01ff")), QByteArray::fromHex("00ffff01ffff"));
        QCOMPARE(Telnet::ComPortCommandFrame(Telnet::SetBaudRate, QByteArray::fromHex("00002580")),
                 QByteArray::fromHex("fffa2c0100002580fff0"));
        // A rate of 255 puts 0xFF into the value, which must be doubled, while the ff f0 that
        // closes the frame stays single.
        QCOMPARE(Telnet::ComPortCommandFrame(Telnet::SetBaudRate, QByteArray::fromHex("000000ff")),
                 QByteArray::fromHex("fffa2c01000000fffffff0"));
        QCOMPARE(Telnet::Negotiation(Telnet::WILL, Telnet::kComPort), QByteArray::fromHex("fffb2c"));
    }

    void mbapReads_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("adus");
        QTest::addColumn<bool>("readable");

        // The header holds the transaction id 0007, the protocol id 0000 and the length 0005. The
        // length counts the unit byte 01 and the four bytes after it.
        const QByteArray reply = QByteArray::fromHex("00070000000501030200fd");
        QTest::newRow("one reply") << reply << 1 << true;
        QTest::newRow("two joined") << reply + reply << 2 << true;
        // The half at the end is not an error: the reader holds it and waits for the rest.
        QTest::newRow("one and a half") << reply + reply.first(4) << 1 << true;
        QTest::newRow("exception") << QByteArray::fromHex("000800000003018302") << 1 << true;
        QTest::newRow("protocol id not 0") << QByteArray::fromHex("00070001000501030200fd") << 0 << false;
        QTest::newRow("length 0") << QByteArray::fromHex("00070000000001") << 0 << false;
        // The length reads 256, while Modbus allows at most 254: the unit byte and a PDU of 253.
        QTest::newRow("length past the longest") << QByteArray::fromHex("000700000100010300") << 0 << false;
    }
    void mbapReads()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, adus);
        QFETCH(bool, readable);
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            Mbap::Reader reader;
            QList<Mbap::Adu> got;
            const bool first = reader.Feed(stream.first(cut), got);
            const bool second = reader.Feed(stream.sliced(cut), got);
            // A bad header may be completed by either half, so one false is enough for an
            // unreadable stream. Both halves are fed first, which also shows that no ADU comes out
            // after a refusal.
            QCOMPARE(first && second, readable);
            QCOMPARE(got.size(), adus);
        }
    }

    // An RTU request goes out as an ADU and its reply comes back as an RTU frame,
    // CRC made anew; a frame that fails its CRC never goes out.
    void mbapFromAndToRtu()
    {
        const QByteArray request = WithCRC(QByteArray::fromHex("010300280002"));
        // RTU frames have no transaction id, so the caller supplies one. The CRC is left out of
        // the ADU: length 6 is the unit byte and five PDU bytes.
        const std::optional<Mbap::Adu> adu = Mbap::FromRtu(request, 0x1234);
        QVERIFY(adu);
        QCOMPARE(Mbap::Encode(*adu), QByteArray::fromHex("123400000006010300280002"));
        QCOMPARE(Mbap::ToRtu({0x1234, 1, QByteArray::fromHex("030400fa00fb")}),
                 WithCRC(QByteArray::fromHex("0103"
                                             "0400fa00fb")));
        QByteArray damaged = request;
        // Flips one bit of the register address and keeps the old CRC, so the two no longer agree.
        damaged[2] = char(damaged[2] ^ 1);
        QVERIFY(!Mbap::FromRtu(damaged, 1));
        // One byte is too short to hold even a CRC, so it must be refused before its end is read.
        QVERIFY(!Mbap::FromRtu(QByteArray::fromHex("01"), 1));
    }
};

QTEST_GUILESS_MAIN(tst_networkcodecs)
#include "tst_networkcodecs.moc"
