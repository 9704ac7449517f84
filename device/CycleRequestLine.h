#pragma once
// The main window's request cycle as the request line of its tool windows.
// What the replies taught of the line's echo holds for the port's opening it
// was learnt on: a port opened again may have another adapter behind it.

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
    void Send(int32_t code, const QString& request) override;
    bool GiveUpReply(int listenOutMs) override;

private:
    RequestCycle& cycle;
    PortOpening echoesLearntOn; // the opening whose replies taught LineEchoes
};
