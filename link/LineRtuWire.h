#pragma once
// Any line of the one line interface as RtuMaster's wire: the master's waits run
// the event loop until bytes come, the line goes or the time is up, so a network
// line (whose sockets live in the event loop) serves the command line as a
// serial port does.

#include "Line.h"
#include "RtuWire.h"

#include <memory>

class LineRtuWire final : public RtuWire
{
public:
    explicit LineRtuWire(std::unique_ptr<ILine> line);
    ~LineRtuWire() override;

    // Opens the device the line stands for.
    SerialError Open(const QString& device);

    SerialError Configure(int baud, QSerialPort::Parity parity, QSerialPort::StopBits stopBits) override;
    void DropInput() override;
    bool Send(const QByteArray& frame, int timeoutMs, QString& detail) override;
    WireArrival Wait(int64_t waitUs) override;
    int64_t NowUs() override;
    void Pause(int64_t us) override;
    bool FramesBySilence() const override { return line->Adapter().framesBySilence; }
    int HandOverMs() const override { return line->Adapter().handOverMs; }
    bool HandOverTold() const override { return line->Adapter().handOverTold; }
    bool AnswersForSilentStations() const override { return line->Adapter().gateway; }

private:
    // Runs the event loop until something arrives (when wanted) or untilUs.
    void RunUntil(int64_t untilUs, bool untilBytes);

    std::unique_ptr<ILine> line;
    QString device;
    QByteArray received;
    bool vanished = false;
    QString vanishedText;
};
