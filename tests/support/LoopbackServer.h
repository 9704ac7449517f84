#pragma once
// A TCP server on 127.0.0.1 in a thread of its own, so that a line under test
// may block in its own waits while the server answers. Each piece of bytes a
// client sends goes to the handler (in the server's thread), which answers with
// bytes to send back, and may close the connection.

#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>

class LoopbackServer
{
public:
    struct Answer
    {
        QByteArray bytes;
        bool close = false;
    };
    // Gets the bytes the connection has sent and not yet been taken; takes what
    // it answers from the front of pending, and leaves the rest for later.
    using Handler = std::function<Answer(QByteArray& pending)>;

    explicit LoopbackServer(Handler h) : handler(std::move(h))
    {
        context.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            &context,
            [this] {
                server = new QTcpServer(&context);
                server->listen(QHostAddress::LocalHost, 0);
                QObject::connect(server, &QTcpServer::newConnection, &context, [this] { Accept(); });
                QMutexLocker lock(&mutex);
                port = server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~LoopbackServer()
    {
        QMetaObject::invokeMethod(
            &context, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    int Port() const
    {
        QMutexLocker lock(&mutex);
        return port;
    }
    int Connections() const
    {
        QMutexLocker lock(&mutex);
        return connections;
    }

private:
    void Accept()
    {
        while (QTcpSocket* s = server->nextPendingConnection()) {
            {
                QMutexLocker lock(&mutex);
                ++connections;
            }
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, pending] {
                *pending += s->readAll();
                const Answer a = handler(*pending);
                if (!a.bytes.isEmpty()) {
                    s->write(a.bytes);
                    s->flush();
                }
                if (a.close)
                    s->disconnectFromHost();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }

    Handler handler;
    QThread thread;
    QObject context; // lives in the server's thread
    QTcpServer* server = nullptr;
    mutable QMutex mutex;
    int port = 0;
    int connections = 0;
};
