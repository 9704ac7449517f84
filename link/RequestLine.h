#pragma once
// What a tool window needs of the main window's request cycle: a way to send a
// request under a code, to know whether a reply is awaited, and to hear of every
// frame sent, every reply taken or dropped and every wait that ran out, whoever
// sent the request. The main window's cycle implements it; tests play it.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

class RequestLine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The port is open, so a request would go out.
    virtual bool PortOpen() const = 0;
    // An auto-search holds the line: nothing else may send.
    virtual bool SearchRunning() const = 0;
    // The port is open but its device has gone away: a request would reach nothing.
    virtual bool DeviceGone() const { return false; }
    // A request awaits its reply (ours or another sender's): nothing else may send.
    virtual bool ReplyAwaited() const = 0;
    // Leaves the code in PendingCmd and sends the request (the frame without its
    // CRC) as a tool's request: buttons pressed meanwhile wait for its reply.
    virtual void Send(int32_t code, const QByteArray& requestWithoutCrc) = 0;
    // Gives the reply of the tool's request up when no byte of it has come: the
    // line stays held for listenOutMs more, a reply that comes meanwhile is dropped
    // (LateReplyDropped), and else the line is free again with ReplyOverdue. False,
    // and the wait goes on, where the line cannot give a reply up.
    virtual bool GiveUpReply(int listenOutMs)
    {
        Q_UNUSED(listenOutMs);
        return false;
    }

    // What the tools' replies have shown of the line: whether its adapter hands
    // every request back before the reply (none: not known yet).
    std::optional<bool> LineEchoes() const { return lineEchoes; }
    void NoteLineEchoes(bool echoes) { lineEchoes = echoes; }
    void ForgetLineEchoes() { lineEchoes.reset(); }

signals:
    void FrameSent(const QByteArray& frame);
    void ReplyAccepted(int32_t code, const QByteArray& reply);
    void FrameDropped(const QByteArray& bytes);
    // The awaited request got no reply within the line's wait.
    void ReplyOverdue();
    // The reply of a request given up came late and was dropped; the line is free again.
    void LateReplyDropped(const QByteArray& bytes);
    // Each piece of bytes the port read, with its read tick.
    void BytesArrived(const QByteArray& bytes, uint32_t tick);

private:
    std::optional<bool> lineEchoes;
};
