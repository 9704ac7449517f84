#pragma once
// A request line that a test plays: it records what a tool sends, lets the test
// press a main-window button in between, and hands back replies or drops them.

#include "Module1.h"
#include "RequestLine.h"

#include <QList>

class FakeRequestLine final : public RequestLine
{
public:
    struct Sent
    {
        int32_t code;
        QString request;
    };

    bool open = true;
    bool searching = false;
    int32_t pendingCmd = 0;
    QList<Sent> sent; // the tool's requests only

    bool PortOpen() const override { return open; }
    bool SearchRunning() const override { return searching; }
    void Send(int32_t code, const QString& request) override
    {
        pendingCmd = code;
        sent.append({code, request});
        emit FrameSent(Frame(request));
    }

    // A main-window button: its code replaces PendingCmd and its frame goes out.
    void PressButton(int32_t code, const QString& request)
    {
        pendingCmd = code;
        emit FrameSent(Frame(request));
    }
    // The cycle accepts a reply (given without CRC) under the code PendingCmd holds.
    void Reply(const char* hexBody) { emit ReplyAccepted(pendingCmd, WithCRC(QByteArray::fromHex(hexBody))); }
    void Drop() { emit FrameDropped(QByteArray::fromHex("0103")); }

    static QByteArray Frame(const QString& request)
    {
        return WithCRC(GetByteArrForHexString(request, QStringLiteral(" ")).value_or(QByteArray()));
    }
};
