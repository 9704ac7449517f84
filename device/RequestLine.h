#pragma once
// What a tool window needs of the main window's request cycle: a way to send a
// request under a code, and to hear of every frame sent and every reply taken or
// dropped, whoever sent it. The main window's cycle implements it; tests play it.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>

class RequestLine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The port is open, so a request would go out.
    virtual bool PortOpen() const = 0;
    // An auto-search holds the line (PendingCmd is -1): nothing else may send.
    virtual bool SearchRunning() const = 0;
    // Leaves the code in PendingCmd and sends the request text (hex, no CRC).
    virtual void Send(int32_t code, const QString& request) = 0;

signals:
    void FrameSent(const QByteArray& frame);
    void ReplyAccepted(int32_t code, const QByteArray& reply);
    void FrameDropped(const QByteArray& bytes);
};
