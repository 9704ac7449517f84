/*
 * Three kinds of line over a TCP connection, all giving out the signals of ILine. The raw one
 * passes bytes straight on, the RFC 2217 one takes telnet commands out of the stream and sends the
 * line's settings in it, and the Modbus TCP one changes RTU frames to ADUs and back. Each opens
 * through ConnectTo, and the latter two first forget what an earlier connection left half done.
 */
#include "NetworkLines.h"

#include <QElapsedTimer>

namespace {

// Opens the connection the URL names, once it has been checked to be of the line's kind.
SerialError ConnectTo(TcpConnection& connection, const QString& device, LineUrl::Kind kind, LineUrl& url)
{
    QString problem;
    const std::optional<LineUrl> parsed = ParseLineUrl(device, problem);
    if (!parsed)
        return SerialError::Other(device, problem);
    if (parsed->kind != kind)
        return SerialError::Other(device, QStringLiteral("not a line of this kind"));
    // Set before connecting, so url names the place even when the connection fails; a refused text
    // leaves the old one.
    url = *parsed;
    return connection.Connect(url);
}

// A device server's own serial port may be a USB adapter: its hand-over is not told.
AdapterFacts ThroughTheNetwork(int roundTripMs)
{
    AdapterFacts facts;
    // The round trip comes on top of the hand-over assumed by default, since the server's adapter
    // and the network each delay a reply.
    facts.handOverMs += roundTripMs;
    facts.framesBySilence = false;
    facts.roundTripMs = roundTripMs;
    return facts;
}

} // namespace

RawTcpLine::RawTcpLine(QObject* parent) : ILine(parent)
{
    connect(&connection, &TcpConnection::Received, this, &ILine::BytesArrived);
    connect(&connection, &TcpConnection::Lost, this, &ILine::Vanished);
}

SerialError RawTcpLine::Open(const QString& device)
{
    return ConnectTo(connection, device, LineUrl::Kind::RawTcp, url);
}

AdapterFacts RawTcpLine::Adapter() const
{
    AdapterFacts facts = ThroughTheNetwork(connection.RoundTripMs());
    // Raw mode carries bytes alone: the rate and parity have to be set at the server.
    facts.setsLine = false;
    return facts;
}

Rfc2217Line::Rfc2217Line(QObject* parent) : ILine(parent)
{
    connect(&connection, &TcpConnection::Received, this, &Rfc2217Line::OnReceived);
    connect(&connection, &TcpConnection::Lost, this, &ILine::Vanished);
}

SerialError Rfc2217Line::Open(const QString& device)
{
    comPortAgreed.reset();
    awaited.clear();
    // Half a telnet command left from the last connection would swallow the first bytes of this
    // one.
    reader = {};
    if (const SerialError e = ConnectTo(connection, device, LineUrl::Kind::Rfc2217, url); !e.ok())
        return e;
    using namespace Telnet;
    connection.Write(Negotiation(WILL, kComPort) + Negotiation(WILL, kBinary) + Negotiation(DO, kBinary));
    QElapsedTimer waited;
    waited.start();
    // The answer reaches comPortAgreed through OnReceived and Answer. Each turn waits only for the
    // time left, so other bytes trickling in do not lengthen the whole wait.
    while (!comPortAgreed && connection.IsOpen() && waited.elapsed() < kAnswerTimeoutMs)
        connection.WaitForBytes(int(kAnswerTimeoutMs - waited.elapsed()));
    // No answer at all is neither true nor false: it fails here too, but gets the other sentence.
    if (comPortAgreed != true) {
        connection.Close();
        return SerialError::Other(url.Text(), comPortAgreed == false
                                                  ? QStringLiteral("the server does not take line settings (RFC 2217)")
                                                  : QStringLiteral("the server did not answer the RFC 2217 option"));
    }
    // What the server's buffers hold from before belongs to no request of ours.
    connection.Write(ComPortCommandFrame(PurgeData, QByteArray(1, char(kPurgeBoth))));
    return {};
}

bool Rfc2217Line::Configure(const LineSettings& settings)
{
    using namespace Telnet;
    if (!connection.IsOpen())
        return false;
    const uint32_t baud = uint32_t(settings.baud);
    QByteArray rate;
    // Highest byte first: 9600 is 0x2580 and goes out as 00 00 25 80.
    for (int shift = 24; shift >= 0; shift -= 8)
        rate.append(char(baud >> shift & 0xFF));
    // These are RFC 2217's own codes for parity, and below for stop bits, where 2 is two and 3 is
    // one and a half.
    const uint8_t parity = settings.parity == LineCode::Parity::Odd    ? 2
                           : settings.parity == LineCode::Parity::Even ? 3
                                                                       : 1;
    const uint8_t stop = settings.stopBits == LineCode::StopBits::Two          ? 2
                         : settings.stopBits == LineCode::StopBits::OneAndHalf ? 3
                                                                               : 1;
    // Noted before the write, so that no answer can come before it is expected.
    awaited = {SetBaudRate, SetDataSize, SetParity, SetStopSize};
    connection.Write(ComPortCommandFrame(SetBaudRate, rate) + ComPortCommandFrame(SetDataSize, QByteArray(1, 8)) +
                     ComPortCommandFrame(SetParity, QByteArray(1, char(parity))) +
                     ComPortCommandFrame(SetStopSize, QByteArray(1, char(stop))));
    return AwaitAnswers();
}

bool Rfc2217Line::AwaitAnswers()
{
    // One time limit covers all four answers together.
    QElapsedTimer waited;
    waited.start();
    while (!awaited.isEmpty() && connection.IsOpen() && waited.elapsed() < kAnswerTimeoutMs)
        connection.WaitForBytes(int(kAnswerTimeoutMs - waited.elapsed()));
    const bool answered = awaited.isEmpty();
    // After a timeout the list must not stay: what is left would mix with the next Configure.
    awaited.clear();
    return answered;
}

void Rfc2217Line::OnReceived(const QByteArray& bytes, int64_t atUs)
{
    QByteArray data;
    QList<Telnet::Event> events;
    // An arrival may hold nothing but telnet commands; then data stays empty and no signal goes
    // out.
    reader.Feed(bytes, data, events);
    for (const Telnet::Event& e : events)
        Answer(e);
    if (!data.isEmpty())
        emit BytesArrived(data, atUs);
}

// Agrees to what a line needs (the COM-PORT-OPTION, binary data both ways,
// suppressed go-aheads) and refuses every other option, once each.
void Rfc2217Line::Answer(const Telnet::Event& e)
{
    using namespace Telnet;
    if (e.kind == Event::Kind::Subnegotiation) {
        // The server answers with the command's code plus kServerReply; taking that off gives the
        // command to strike from the list. A notice nobody awaits strikes nothing.
        if (e.option == kComPort && !e.payload.isEmpty())
            awaited.removeAll(uint8_t(uint8_t(e.payload[0]) - kServerReply));
        return;
    }
    // Binary gets no answer in either direction, since Open has already offered and asked for it;
    // answering again could set off a loop of replies.
    switch (e.verb) {
    case DO:
        if (e.option == kComPort)
            comPortAgreed = true;
        else if (e.option != kBinary)
            connection.Write(Negotiation(WONT, e.option));
        break;
    case DONT:
        if (e.option == kComPort)
            comPortAgreed = false;
        break;
    case WILL:
        if (e.option == kSuppressGoAhead)
            connection.Write(Negotiation(DO, e.option));
        else if (e.option != kBinary)
            connection.Write(Negotiation(DONT, e.option));
        break;
    default: break;
    }
}

AdapterFacts Rfc2217Line::Adapter() const { return ThroughTheNetwork(connection.RoundTripMs()); }

ModbusTcpLine::ModbusTcpLine(QObject* parent) : ILine(parent)
{
    connect(&connection, &TcpConnection::Received, this, &ModbusTcpLine::OnReceived);
    connect(&connection, &TcpConnection::Lost, this, &ILine::Vanished);
}

SerialError ModbusTcpLine::Open(const QString& device)
{
    awaited.reset();
    reader.Clear();
    return ConnectTo(connection, device, LineUrl::Kind::ModbusTcp, url);
}

// With the id forgotten, a reply still on its way is dropped when it comes.
void ModbusTcpLine::Discard() { awaited.reset(); }

void ModbusTcpLine::Write(const QByteArray& rtuFrame)
{
    const std::optional<Mbap::Adu> adu = Mbap::FromRtu(rtuFrame, nextTransaction);
    if (!adu)
        return; // no request of this protocol: nothing goes out
    // The id sent is the one awaited, and the counter moves only when a frame goes out. A further
    // Write replaces the id, so the earlier request's reply no longer counts.
    awaited = nextTransaction++;
    connection.Write(Mbap::Encode(*adu));
}

void ModbusTcpLine::Close()
{
    awaited.reset();
    connection.Close();
}

void ModbusTcpLine::OnReceived(const QByteArray& bytes, int64_t atUs)
{
    QList<Mbap::Adu> adus;
    // ADUs that came whole before an unreadable header are still handed on below, before the line
    // is closed.
    const bool readable = reader.Feed(bytes, adus);
    for (const Mbap::Adu& adu : adus) {
        // Only the reply to the request under way: a late one carries an older id.
        if (awaited && adu.transaction == *awaited) {
            // Reset before the signal: a receiver may write the next request from inside it, and a
            // later reset would erase the new id. A second reply with the same id finds nothing
            // awaited.
            awaited.reset();
            emit BytesArrived(Mbap::ToRtu(adu), atUs);
        }
    }
    if (!readable) {
        connection.Close();
        emit Vanished(SerialError::LineVanished(url.Text(), QStringLiteral("the gateway sent what is no Modbus TCP")));
    }
}

AdapterFacts ModbusTcpLine::Adapter() const
{
    AdapterFacts facts = ThroughTheNetwork(connection.RoundTripMs());
    // The gateway keeps the serial line's timing; to us only the network's counts.
    facts.handOverMs = connection.RoundTripMs() + LowLatency::kSchedulingMarginMs;
    // Replies arrive as ADUs matched by their id, so a request's echo has no place among them.
    facts.echoes = false;
    facts.setsLine = false;
    facts.gateway = true;
    return facts;
}
