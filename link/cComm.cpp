#include "cComm.h"

#include "Global.h"
#include "PComm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Milliseconds per bit at the line's reported rate; 0 when the rate is unknown.
double msPerBit(long rate) { return rate > 0 ? 1000.0 / static_cast<double>(rate) : 0.0; }

// Round to nearest, exact halves to the even neighbour.
long roundHalfEven(double v) { return std::lrint(v); }

} // namespace

cComm::cComm(std::function<uint32_t()> tickCount, QObject* parent) : QObject(parent), GetTickCount(std::move(tickCount))
{
    Global::InitCommTables();
}

cComm::~cComm()
{
    if (oTimer)
        oTimer->stop();
    CloseComm();
}

void cComm::InitObject(ITimer* oFrmTimer)
{
    QObject::disconnect(tickConnection);
    oTimer = oFrmTimer;
    oTimer->stop();
    oTimer->setInterval(PollIntervalMs);
    tickConnection = connect(oTimer, &ITimer::Timer, this, &cComm::oTimer_Timer);
}

int32_t cComm::GetComPortList(QList<int32_t>& outComPortList)
{
    // The serial library's port numbers (the port map's, which may pass 100) are the ones tried.
    const QList<int> candidates = PComm::CurrentBackend().PortNumbers();
    outComPortList = QList<int32_t>(std::max<qsizetype>(100, candidates.size()), 0);
    int32_t n = 0;
    for (const int p : candidates) {
        if (sio_open(p) == PComm::SIO_OK)
            outComPortList[n++] = p;
        sio_close(p);
    }
    return n;
}

int32_t cComm::OpenComm(int32_t ComPort, int32_t Baudrate, int32_t StopBit, int32_t Parity)
{
    if (portOpen)
        return 2;
    portNo = ComPort;
    BaudCode = static_cast<int16_t>(Global::GetBaudCode(Baudrate));
    DataBitCode = PComm::BIT_8;
    if (StopBit == 0)
        StopBitCode = PComm::STOP_1;
    else if (StopBit == 1)
        StopBitCode = PComm::STOP_2;
    if (Parity == 0)
        ParityCode = PComm::P_NONE;
    else if (Parity == 1)
        ParityCode = PComm::P_ODD;
    else if (Parity == 2)
        ParityCode = PComm::P_EVEN;
    if (BaudCode == -1)
        return 3;

    if (oTimer)
        oTimer->stop();
    if (sio_open(portNo) != PComm::SIO_OK) {
        sio_close(portNo);
        return 1;
    }
    if (!ApplySettings()) {
        sio_close(portNo);
        return 1;
    }
    portOpen = true;
    ++openings;
    lineLost = false;
    activityWatched = PComm::WatchActivity(portNo, [this] {
        if (oTimer)
            oTimer->Rouse();
    });
    if (oTimer)
        oTimer->start();
    return 0;
}

bool cComm::ApplySettings()
{
    if (sio_ioctl(portNo, BaudCode, ParityCode | DataBitCode | StopBitCode) != PComm::SIO_OK)
        return false;
    const int flow = (HwFlow == 1 ? PComm::F_HW : 0) | (SwFlow == 1 ? PComm::F_SW : 0);
    if (sio_flowctrl(portNo, flow) != PComm::SIO_OK)
        return false;
    if (sio_DTR(portNo, DtrOn) != PComm::SIO_OK)
        return false;
    if (HwFlow == 0 && sio_RTS(portNo, RtsOn) != PComm::SIO_OK)
        return false;

    // Three bit times, at least 1 ms each, with a floor of 100 ms; an unknown rate takes the floor.
    const long d = std::max(roundHalfEven(msPerBit(sio_getbaud(portNo))), 1L) * 3;
    sio_SetWriteTimeouts(portNo, static_cast<uint32_t>(std::max(d, 100L)));
    return true;
}

int32_t cComm::LineRate() const { return portOpen ? static_cast<int32_t>(std::max(0L, sio_getbaud(portNo))) : 0; }

bool cComm::LineGone() const { return portOpen && PComm::HungUp(portNo); }

bool cComm::PollIdle() const { return RecvIdle && (!portOpen || lineLost || activityWatched); }

bool cComm::ReopenLine()
{
    if (!portOpen || PComm::Reopen(portNo) != PComm::SIO_OK)
        return false;
    lineLost = false;
    // A gone line let the poll sleep; the device back may have bytes already.
    if (oTimer)
        oTimer->Rouse();
    return true;
}

void cComm::CloseComm()
{
    sio_close(portNo);
    portOpen = false;
    activityWatched = false;
}

void cComm::SendData(const QByteArray& arrData)
{
    uint32_t saved = 0;
    sio_GetWriteTimeouts(portNo, &saved);
    // Time for 512 bit times, at least 1 ms a bit (512 ms at 1200 bit/s and above).
    const double t = std::max(msPerBit(sio_getbaud(portNo)), 1.0) * 256 * 2;
    sio_SetWriteTimeouts(portNo, static_cast<uint32_t>(roundHalfEven(t)));
    sio_write(portNo, arrData.constData(), static_cast<int>(arrData.size()));
    sio_SetWriteTimeouts(portNo, saved);
    emit OnSend(arrData);
}

void cComm::oTimer_Timer()
{
    const int count = sio_read(portNo, ReadBuf.data(), ReadBufSize);
    if (count <= 0 && !lineLost && PComm::HungUp(portNo)) {
        lineLost = true;
        emit LineLost();
    }
    if (count > 0) {
        // Bytes beyond the buffer are dropped; the frame then fails its CRC like any bad frame.
        const int fits = std::min(count, RecvBufSize - dataLen);
        std::memcpy(RecvBuf.data() + dataLen, ReadBuf.data(), static_cast<size_t>(fits));
        dataLen += fits;
        RecvIdle = false;
        LastRecvTick = GetTickCount();
        emit BytesRead(QByteArray(ReadBuf.data(), fits), LastRecvTick);
    }
    // Unsigned difference: correct across the 32-bit counter's wrap.
    if (!RecvIdle && GetTickCount() - LastRecvTick > static_cast<uint32_t>(FrameGap)) {
        RecvIdle = true;
        emit OnComm();
    }
}

QByteArray cComm::GetData()
{
    QByteArray copy = dataLen > 0 ? QByteArray(RecvBuf.data(), dataLen) : QByteArray(RecvBuf.data(), 1);
    dataLen = 0;
    return copy;
}
