#pragma once
// One TCP connection to a device server or gateway, as the network lines use it:
// connected within a time-out with the system's reason when it is not (name not
// found, refused, no route, no answer), small writes sent at once (TCP_NODELAY),
// kept alive, and lost exactly once when the far end goes.

#include "LineUrl.h"
#include "SerialError.h"

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

class TcpConnection final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 3000;

    explicit TcpConnection(QObject* parent = nullptr);
    ~TcpConnection() override;

    // Blocks until connected or timeoutMs have passed.
    SerialError Connect(const LineUrl& url, int timeoutMs = kConnectTimeoutMs);
    void Close();
    bool IsOpen() const { return open; }
    void Write(const QByteArray& bytes);
    // Waits for bytes up to timeoutMs (they come by Received); false when none came.
    bool WaitForBytes(int timeoutMs);
    // How long the connection took to come up: about one round trip.
    int RoundTripMs() const { return roundTripMs; }
    QString Where() const { return where; }

signals:
    void Received(const QByteArray& bytes, int64_t atUs);
    // The far end closed the connection or it broke; it is closed by then.
    void Lost(const SerialError& error);

private:
    void OnReadyRead();
    void OnBroken();

    QString where;
    bool open = false;
    int roundTripMs = 0;
    // Last, so that it goes first: a socket closing as it is destroyed reports to us.
    QTcpSocket socket;
};

// The reason a connection did not come up, in the system's words, with the kind
// a serial port's failure of the same sense has (a name not found is a device
// that is not there).
SerialError ConnectFailure(const QString& where, QAbstractSocket::SocketError error, const QString& text);
