#pragma once
// A request line that a test plays: it records what a tool sends, lets the test
// press a main-window button in between, and hands back replies or drops them.
// A request awaits its reply until the test answers or drops it, or, given a
// timer, until kReplyWaitMs have passed.

#include "Module1.h"
#include "RequestLine.h"
#include "TimeSeams.h"

#include <QList>
#include <memory>

// A request as a test writes it, hex text without CRC, as the bytes a sender hands the line.
inline QByteArray HexBody(const QString& text)
{
    return GetByteArrForHexString(text, QStringLiteral(" ")).value_or(QByteArray());
}
inline QByteArray HexBody(const char* text) { return HexBody(QString::fromLatin1(text)); }

class FakeRequestLine final : public RequestLine
{
public:
    static constexpr int kReplyWaitMs = 1500;

    struct Sent
    {
        int32_t code;
        QByteArray request; // without CRC
    };

    explicit FakeRequestLine(std::unique_ptr<ITimer> waitTimer = nullptr) : wait(std::move(waitTimer))
    {
        if (wait) {
            wait->setInterval(kReplyWaitMs);
            QObject::connect(wait.get(), &ITimer::Timer, this, [this] {
                EndWait();
                emit ReplyOverdue();
            });
        }
    }

    bool open = true;
    bool searching = false;
    bool awaiting = false;
    int32_t pendingCmd = 0;
    QList<Sent> sent; // the tool's requests only

    bool PortOpen() const override { return open; }
    bool SearchRunning() const override { return searching; }
    bool ReplyAwaited() const override { return awaiting; }
    void Send(int32_t code, const QByteArray& requestWithoutCrc) override
    {
        pendingCmd = code;
        sent.append({code, requestWithoutCrc});
        Out(requestWithoutCrc);
    }

    // A main-window button that does not wait for the tool's reply: its code
    // replaces PendingCmd and its frame goes out.
    void PressButton(int32_t code, const QString& request)
    {
        pendingCmd = code;
        Out(HexBody(request));
    }
    // The cycle accepts a reply (given without CRC) under the code PendingCmd holds.
    void Reply(const char* hexBody)
    {
        EndWait();
        emit ReplyAccepted(pendingCmd, WithCRC(QByteArray::fromHex(hexBody)));
    }
    // A whole reply body (without CRC) accepted under PendingCmd.
    void ReplyBody(const QByteArray& body)
    {
        EndWait();
        emit ReplyAccepted(pendingCmd, WithCRC(body));
    }
    // Bytes accepted as they are (no CRC added) under PendingCmd.
    void ReplyFrame(const QByteArray& frame)
    {
        EndWait();
        emit ReplyAccepted(pendingCmd, frame);
    }
    void Drop()
    {
        EndWait();
        emit FrameDropped(QByteArray::fromHex("0103"));
    }

    static QByteArray Frame(const QString& request) { return WithCRC(HexBody(request)); }

private:
    void Out(const QByteArray& requestWithoutCrc)
    {
        awaiting = true;
        if (wait)
            wait->start();
        emit FrameSent(WithCRC(requestWithoutCrc));
    }
    void EndWait()
    {
        awaiting = false;
        if (wait)
            wait->stop();
    }
    std::unique_ptr<ITimer> wait;
};
