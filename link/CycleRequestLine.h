#pragma once
// The main window's request cycle as the request line of its tool windows.
// The cycle takes an echo of the request off before it tests the reply, and
// learns whether the line echoes for the port's opening: the line shows what the
// cycle knows (LineEchoes), forgotten when the port is opened again.

#include "RequestCycle.h"
#include "RequestLine.h"

class CycleRequestLine final : public RequestLine
{
public:
    explicit CycleRequestLine(RequestCycle& cycle, QObject* parent = nullptr);

    bool PortOpen() const override;
    bool SearchRunning() const override;
    bool ReplyAwaited() const override;
    bool DeviceGone() const override;
    void Send(int32_t code, const QByteArray& requestWithoutCrc) override;
    bool GiveUpReply(int listenOutMs) override;

private:
    void ShowLineEchoes(std::optional<bool> echoes);

    RequestCycle& cycle;
};
