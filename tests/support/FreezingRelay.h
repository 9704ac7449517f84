#pragma once
// A TCP relay on 127.0.0.1 in front of a server on a Unix socket (a test's own
// PostgreSQL), in a thread of its own, that passes bytes both ways until the
// client sends the trigger (a statement's text): from then on it passes nothing
// more, on any connection, while every connection stays open. To its client it
// is a server that stopped answering after the connection was made: the kernel
// still acknowledges what is sent, and no reply ever comes. A client that hangs
// up has its server side closed, without what was held back.

#include <QLocalSocket>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <memory>

class FreezingRelay
{
public:
    FreezingRelay(const QString& socketPath, const QByteArray& trigger) : socketPath(socketPath), trigger(trigger)
    {
        context.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            &context,
            [this] {
                server = new QTcpServer(&context);
                server->listen(QHostAddress::LocalHost, 0);
                port = server->serverPort();
                QObject::connect(server, &QTcpServer::newConnection, &context, [this] { Accept(); });
            },
            Qt::BlockingQueuedConnection);
    }
    ~FreezingRelay()
    {
        QMetaObject::invokeMethod(
            &context, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    int Port() const { return port; }
    // Waits up to ms for the trigger; true once the relay has frozen.
    bool WaitFrozen(int ms)
    {
        if (!froze.tryAcquire(1, ms))
            return false;
        froze.release();
        return true;
    }

private:
    void Accept()
    {
        while (QTcpSocket* client = server->nextPendingConnection()) {
            auto* upstream = new QLocalSocket(client);
            upstream->connectToServer(socketPath);
            upstream->waitForConnected(2000);
            auto seen = std::make_shared<QByteArray>(); // the client's latest bytes, for a trigger split in two
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, upstream, seen] {
                const QByteArray bytes = client->readAll();
                if (frozen)
                    return;
                *seen += bytes;
                if (seen->contains(trigger)) {
                    frozen = true;
                    froze.release();
                    return;
                }
                *seen = seen->right(trigger.size());
                upstream->write(bytes);
            });
            QObject::connect(upstream, &QLocalSocket::readyRead, client, [this, client, upstream] {
                const QByteArray bytes = upstream->readAll();
                if (!frozen)
                    client->write(bytes);
            });
            QObject::connect(client, &QTcpSocket::disconnected, client, [client, upstream] {
                upstream->abort();
                client->deleteLater();
            });
        }
    }

    QThread thread;
    QObject context;
    QTcpServer* server = nullptr;
    const QString socketPath;
    const QByteArray trigger;
    std::atomic<int> port = 0;
    bool frozen = false; // the relay's thread only
    QSemaphore froze;
};
