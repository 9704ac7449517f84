#pragma once
// A TCP relay on 127.0.0.1 in front of a server on a Unix socket (a test's own
// PostgreSQL), in a thread of its own, that passes bytes both ways until the
// client first sends the trigger (a statement's text): from then on it passes
// nothing, on any connection, and every connection stays open, as a server
// process that was stopped (SIGSTOP) after the connection was made: the kernel
// still acknowledges what is sent, and no reply comes. Resume() lets the server
// go on: it gets what was held back, then the end of a client that hung up in
// between, as a stopped server would once woken.

#include <QLocalSocket>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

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
            &context,
            [this] {
                delete server;
                for (const std::shared_ptr<Connection>& c : connections)
                    delete c->upstream;
                connections.clear();
            },
            Qt::BlockingQueuedConnection);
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
    // Passes again, what was held back first; the trigger freezes no more.
    void Resume()
    {
        QMetaObject::invokeMethod(
            &context,
            [this] {
                frozen = false;
                for (const std::shared_ptr<Connection>& c : connections) {
                    c->upstream->write(c->held);
                    c->held.clear();
                    if (c->clientGone)
                        c->upstream->disconnectFromServer(); // after what was held is written
                }
            },
            Qt::BlockingQueuedConnection);
    }

private:
    struct Connection
    {
        QLocalSocket* upstream = nullptr;
        QByteArray seen; // the client's latest bytes, for a trigger split in two
        QByteArray held; // what the client sent while frozen
        bool clientGone = false;
    };

    void Accept()
    {
        while (QTcpSocket* client = server->nextPendingConnection()) {
            auto c = std::make_shared<Connection>();
            connections.push_back(c);
            c->upstream = new QLocalSocket(&context);
            c->upstream->connectToServer(socketPath);
            c->upstream->waitForConnected(2000);
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, c] {
                const QByteArray bytes = client->readAll();
                if (!frozen && !triggered) {
                    c->seen += bytes;
                    if (c->seen.contains(trigger)) {
                        frozen = triggered = true;
                        froze.release();
                    }
                    c->seen = c->seen.right(trigger.size());
                }
                if (frozen)
                    c->held += bytes;
                else
                    c->upstream->write(bytes);
            });
            QObject::connect(c->upstream, &QLocalSocket::readyRead, client, [this, client, c] {
                const QByteArray bytes = c->upstream->readAll();
                if (!frozen)
                    client->write(bytes);
            });
            QObject::connect(client, &QTcpSocket::disconnected, client, [this, client, c] {
                c->clientGone = true;
                if (!frozen)
                    c->upstream->disconnectFromServer();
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
    // The relay's thread only:
    bool frozen = false;
    bool triggered = false;
    std::vector<std::shared_ptr<Connection>> connections;
    QSemaphore froze;
};
