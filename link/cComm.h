#pragma once
// The serial port object: owns one COM port, writes frames to it, polls it every
// 50 ms and cuts the received bytes into frames by silence (more than FrameGap ms).

#include "TimeSeams.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <array>
#include <cstdint>
#include <functional>

class cComm : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReadBufSize = 1024;
    static constexpr int RecvBufSize = 20480;
    static constexpr int PollIntervalMs = 50;

    explicit cComm(std::function<uint32_t()> tickCount, QObject* parent = nullptr);
    ~cComm() override;

    // Takes the owner's timer over as the poll timer; it stays stopped until a port opens.
    void InitObject(ITimer* oFrmTimer);
    // Fills outComPortList (100 elements, more when the library has more ports) from index 0 with
    // the ports that open; returns their count.
    int32_t GetComPortList(QList<int32_t>& outComPortList);
    // 0 opened, 1 the library refused, 2 already open, 3 no library code for the rate.
    int32_t OpenComm(int32_t ComPort, int32_t Baudrate, int32_t StopBit, int32_t Parity);
    void CloseComm();
    void SendData(const QByteArray& arrData);
    // The bytes gathered since the last call (always at least one element).
    QByteArray GetData();

    bool PortOpen() const { return portOpen; }
    int32_t DataLen() const { return dataLen; }
    int32_t PortNo() const { return portNo; }
    // The silence in ms that ends a received frame.
    int32_t FrameGapMs() const { return FrameGap; }
    // The open port's device went away: the panel still shows the port open, but
    // nothing is read or written until ReopenLine brings it back.
    bool LineGone() const;
    // Opens the gone device again with the port's settings; true when it is back in use.
    bool ReopenLine();
    // How many times a port has been opened by OpenComm: another opening may put
    // another adapter, or another line, behind the same number.
    uint32_t Openings() const { return openings; }
    // The open port's rate as the library reports it; 0 while closed or unknown.
    int32_t LineRate() const;
    // Polls would do nothing until the port reports activity, which rouses the
    // poll timer: no frame is being gathered, and the port is closed, gone, or
    // tells when bytes arrive. The owner of the timer decides whether it dozes.
    bool PollIdle() const;

signals:
    void OnComm();
    void OnSend(const QByteArray& SendBytes);
    // Each piece of bytes a poll read, with the tick count of the read.
    void BytesRead(const QByteArray& bytes, uint32_t tick);
    // The open port's device has just gone away (once until it is back).
    void LineLost();

private:
    void oTimer_Timer();
    bool ApplySettings();

    std::function<uint32_t()> GetTickCount;
    ITimer* oTimer = nullptr;
    QMetaObject::Connection tickConnection;

    std::array<char, ReadBufSize> ReadBuf{};
    uint32_t LastRecvTick = 0;
    bool RecvIdle = true;
    int32_t FrameGap = 100;
    std::array<char, RecvBufSize> RecvBuf{};
    int32_t dataLen = 0;

    bool portOpen = false;
    bool lineLost = false;
    bool activityWatched = false; // the open port rouses the poll timer when bytes arrive
    uint32_t openings = 0;
    int32_t portNo = 1;
    int16_t BaudCode = 12;
    int16_t ParityCode = 0;
    int16_t DataBitCode = 3;
    int16_t StopBitCode = 0;
    int16_t HwFlow = 0;
    int16_t SwFlow = 0;
    int16_t DtrOn = 1;
    int16_t RtsOn = 1;
};

// Which opening of the port something was learnt on: tells when the port has
// been opened again since (another adapter may be behind it then).
class PortOpening
{
public:
    // True once for each new opening; false while there is no port object.
    bool IsNew(const cComm* port)
    {
        if (!port || port->Openings() == seen)
            return false;
        seen = port->Openings();
        return true;
    }

private:
    uint32_t seen = 0;
};
