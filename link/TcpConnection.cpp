/*
 * Wraps a QTcpSocket: connects with a blocking wait, passes incoming bytes on with a time stamp
 * and reports a loss by signal. The open flag ties this together. It is set only once Connect has
 * succeeded and is false before each abort(), so the socket signals set off by a failed attempt or
 * a deliberate close end in OnBroken without a report.
 */
#include "TcpConnection.h"

#include "QtSerialLine.h"

#include <QElapsedTimer>

TcpConnection::TcpConnection(QObject* parent) : QObject(parent)
{
    connect(&socket, &QTcpSocket::readyRead, this, &TcpConnection::OnReadyRead);
    connect(&socket, &QTcpSocket::disconnected, this, &TcpConnection::OnBroken);
    connect(&socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A wait that runs out raises this error too, and a quiet line is not a broken one.
        if (e != QAbstractSocket::SocketTimeoutError)
            OnBroken();
    });
}

// Gone with its owner: nothing is reported any more.
TcpConnection::~TcpConnection()
{
    open = false;
    socket.disconnect(this);
    socket.abort();
}

SerialError ConnectFailure(const QString& where, QAbstractSocket::SocketError error, const QString& text)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError: return SerialError::Absent(where, text);
    case QAbstractSocket::SocketTimeoutError: return SerialError::Other(where, QStringLiteral("no answer in time"));
    default: return SerialError::Other(where, text);
    }
}

SerialError TcpConnection::Connect(const LineUrl& url, int timeoutMs)
{
    Close();
    where = url.Text();
    QElapsedTimer took;
    took.start();
    socket.connectToHost(url.host, quint16(url.port));
    if (!socket.waitForConnected(timeoutMs)) {
        const SerialError failure = ConnectFailure(where, socket.error(), socket.errorString());
        socket.abort();
        return failure;
    }
    // Whole milliseconds: a connection that is up in less than one gives 0.
    roundTripMs = int(took.elapsed());
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    open = true;
    return {};
}

void TcpConnection::Close()
{
    open = false;
    socket.abort();
}

void TcpConnection::Write(const QByteArray& bytes)
{
    if (open)
        socket.write(bytes);
}

bool TcpConnection::WaitForBytes(int timeoutMs) { return open && socket.waitForReadyRead(timeoutMs); }

void TcpConnection::OnReadyRead()
{
    const QByteArray bytes = socket.readAll();
    if (!bytes.isEmpty())
        emit Received(bytes, LineClockUs());
}

void TcpConnection::OnBroken()
{
    if (!open)
        return;
    // Cleared first, because one break can raise both errorOccurred and disconnected: the second
    // finds the flag down and returns. Receivers of Lost then see IsOpen() false as well. The
    // reason is read before abort() closes the socket.
    open = false;
    const QString why = socket.error() == QAbstractSocket::RemoteHostClosedError || socket.errorString().isEmpty()
                            ? QStringLiteral("the server closed the connection")
                            : socket.errorString();
    socket.abort();
    emit Lost(SerialError::LineVanished(where, why));
}
