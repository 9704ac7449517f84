#pragma once
// The virtual module's main loop: waits for bytes on the line, frames them, lets
// the modules on the line answer, and applies the fault options. The line is a
// pseudo-terminal or a TCP connection carrying its bytes; with Modbus TCP a
// gateway stands between the connection and the line. Every wait is one for the
// line's bytes with a deadline (the end of a frame, the next byte or packet due
// to the tool, a delayed reply), see LineWait.h.

#include "AdapterHandOver.h"
#include "LinePacer.h"
#include "MbapFramer.h"
#include "ModbusGateway.h"
#include "ModuleBus.h"
#include "PtyLine.h"
#include "RequestFramer.h"
#include "SimOptions.h"
#include "TcpLine.h"

#include <cstdio>
#include <deque>
#include <random>

class SimServer
{
public:
    explicit SimServer(const SimOptions& options);

    // Returns the exit code. Expects the stop requests held (HoldStopRequests);
    // they are let in only while waiting, and stop the loop.
    int Run();

private:
    struct DueReply
    {
        int64_t dueNs;
        QByteArray bytes;
        LineSettings line;
    };

    bool SetUp();
    bool SetUpNetwork(std::string& error);
    // Where a network line listens, as its first line tells it.
    std::string NetworkUrl() const;
    bool IsNetwork() const { return options.transport != SimTransport::Pty; }
    const ToolLine& ActiveLine() const
    {
        return IsNetwork() ? static_cast<const ToolLine&>(network) : static_cast<const ToolLine&>(*line);
    }
    // The settings the tool's bytes come in at: the terminal's, or over the
    // network the ones fixed in the device server.
    std::optional<ObservedLine> ObserveTool() const;
    // What has come from the tool; none when nothing was there. Over the network
    // a client coming or going reads as nothing new but counts as something done.
    std::optional<QByteArray> ReadFromTool(bool& handled);
    void WriteToTool(const QByteArray& bytes);
    // A client has come or gone: nothing of the last one's requests and replies is left.
    void ForgetConnection();
    void TakeAdus(const QByteArray& bytes, int64_t nowNs);
    void AnswerThroughGateway(int64_t nowNs);
    // The modules' reply to one frame with the fault options applied; none: silence.
    std::optional<DueReply> Answer(const QByteArray& frame, const ObservedLine& seen, int64_t nowNs);
    void LogFrame(const QByteArray& frame);
    // Takes the bath temperature from the bath file, when one is given and readable.
    void ReadBathFile();
    void Serve();
    std::optional<int64_t> NextDeadlineNs() const;
    bool Receive(int64_t nowNs); // false when nothing was there to read
    void TakeFrames(int64_t nowNs);
    void Process(const QByteArray& frame, const std::optional<ObservedLine>& seen, int64_t nowNs);
    void SendDueReplies(int64_t nowNs);
    void HandOver(int64_t nowNs);
    bool FinishedUnplugging() const;
    // False when a stop request cut the wait short.
    bool WaitMs(int64_t ms);

    SimOptions options;
    ModuleBus bus;
    std::unique_ptr<PtyLine> line; // none over the network
    TcpLine network;
    MbapFramer mbap;                        // Modbus TCP: the requests in the client's byte stream
    ModbusGateway gateway{GatewayTiming{}}; // Modbus TCP: their way to the modules and back
    RequestFramer framer;                   // without pacing: frames as the pty delivers them
    SilenceFramer silenceFramer;            // paced: frames by the silence after them
    LinePacer wire;                         // paced: the one wire both sides share
    AdapterHandOver toTool;                 // the bytes on their way to the tool
    std::deque<DueReply> dueReplies;
    std::optional<ObservedLine> frameLine; // the settings the gathered bytes came in at
    std::string linkPath;
    int64_t startNs = 0;
    int replies = 0;
    std::mt19937 random;
    std::FILE* log = nullptr;
};
