#pragma once
// The module's end of a network line: a listening TCP socket and the one client
// it serves. A second client is not accepted while one is connected: it waits in
// the listen queue and is served once the first has gone.

#include "ToolLine.h"

#include <QByteArray>
#include <cstdint>
#include <string>

class TcpLine : public ToolLine
{
public:
    TcpLine() = default;
    TcpLine(const TcpLine&) = delete;
    TcpLine& operator=(const TcpLine&) = delete;
    ~TcpLine() override { Close(); }

    // host: a name or numeric address; port 0 lets the system pick a free one.
    bool Listen(const std::string& host, uint16_t port, std::string& error);
    void Close() override;

    // Where the line listens, as HOST:PORT (an IPv6 host in brackets).
    const std::string& Address() const { return address; }
    // What to wait on: the client, or the listener while there is none.
    LineWaitable WaitOn() const override { return {client >= 0 ? client : listener}; }
    bool HasClient() const { return client >= 0; }

    enum class Event { Nothing, Connected, Received, Dropped };
    // Accepts a client when there is none, else reads what the client has sent.
    Event Service(QByteArray& received);
    // Hands the bytes to the client at once (TCP_NODELAY); bytes it has no room
    // for are lost, as on a line nobody listens to.
    void Write(const QByteArray& bytes) override;
    // Closes the connection once what has been written is on its way.
    void DropClient();

private:
    int listener = -1;
    int client = -1;
    std::string address;
};
