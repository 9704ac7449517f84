#include "cAutoComm.h"

#include "Module1.h"
#include "cComm.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kBaudList = QStringLiteral("300,600,1200,2400,4800,9600,19200,38400,56000,57600,115200");

// OpenComm's answer for a rate that has no line code; the port was not touched.
constexpr int32_t kNoLineCode = 3;

} // namespace

cAutoComm::cAutoComm(std::function<void()> doEvents, QObject* parent)
    : QObject(parent), DoEvents(std::move(doEvents)), BaudList(initArr_Long(kBaudList).value_or(QList<int32_t>{}))
{
    if (!DoEvents)
        DoEvents = [] {};
}

// Connections to the borrowed port object and timer end with this object; nothing else is owned.
cAutoComm::~cAutoComm() = default;

void cAutoComm::InitComm(cComm* oFrmComm, ITimer* oFrmTimer, const QByteArray& arrSendBuff)
{
    if (oFrmComm)
        oFrmComm->CloseComm();
    if (oFrmTimer) {
        oFrmTimer->stop();
        oFrmTimer->setInterval(SettleMs);
    }
    if (oComm)
        disconnect(oComm, nullptr, this, nullptr);
    if (oTimer)
        disconnect(oTimer, nullptr, this, nullptr);
    oComm = oFrmComm;
    oTimer = oFrmTimer;
    if (oComm)
        connect(oComm, &cComm::OnComm, this, &cAutoComm::oComm_OnComm, Qt::DirectConnection);
    if (oTimer)
        connect(oTimer, &ITimer::Timer, this, &cAutoComm::oTimer_Timer, Qt::DirectConnection);
    ProbeFrame = arrSendBuff;
    DetectState = 0;
    CurPort = 0;
    BaudIdx = -1;
    running = false;
}

void cAutoComm::StartAutoDetect()
{
    DetectState = 1;
    CurPort = 0;
    BaudIdx = -1;
    running = oComm && oTimer;
    if (oTimer)
        oTimer->start();
}

int32_t cAutoComm::Baudrate() const { return BaudList.value(BaudIdx, 0); }

int cAutoComm::ReplyWindowMs(qsizetype probeBytes, int32_t rate)
{
    if (rate <= 0)
        return MinReplyWindowMs;
    const double ms = static_cast<double>(probeBytes) * 10.0 / rate * 4.5 * 1000.0;
    return std::max(static_cast<int>(std::lrint(ms)), MinReplyWindowMs);
}

int cAutoComm::ReplyWaitMs(qsizetype probeBytes, int32_t rate)
{
    return ReplyWindowMs(probeBytes, rate) + ReportDelayMs;
}

void cAutoComm::oTimer_Timer()
{
    oTimer->stop();
    if (!running)
        return; // after AllOK the shared timer belongs to the owner alone
    switch (DetectState) {
    case 1: NextAttempt(); break;
    case 2: WindowRanOut(); break;
    case 3: TakeReply(); break;
    default: break;
    }
}

void cAutoComm::oComm_OnComm()
{
    // Only a frame that can answer an attempt counts: none before the first attempt,
    // and none whose bytes were dropped as left over before this attempt's probe.
    if (!running || CurPort < FirstPort || oComm->DataLen() == 0)
        return;
    Restart(SettleMs);
    DetectState = 3;
}

void cAutoComm::NextAttempt()
{
    if (BaudIdx == BaudList.size() - 1 || CurPort == 0) {
        BaudIdx = -1;
        ++CurPort;
        if (CurPort > LastPort) {
            Finish();
            return;
        }
    }
    ++BaudIdx;
    const int32_t rate = Baudrate();
    emit StartDetect(CurPort, rate);

    oComm->CloseComm();
    DoEvents();
    const int32_t opened = oComm->OpenComm(CurPort, rate, 0, 0);
    if (oComm->PortOpen()) {
        oComm->GetData(); // bytes from an earlier attempt answer nothing here
        oComm->SendData(ProbeFrame);
        // State and wait are set before other handlers run, so a reply reported
        // meanwhile stays with this attempt.
        DetectState = 2;
        Restart(ReplyWaitMs(ProbeFrame.size(), rate));
        DoEvents();
    } else {
        emit EndDetect(CurPort, rate, false);
        // A port that does not open is left; a rate without a line code is only skipped.
        if (opened != kNoLineCode)
            BaudIdx = static_cast<int32_t>(BaudList.size() - 1);
        Restart(PauseMs);
        DetectState = 1;
    }
}

void cAutoComm::WindowRanOut()
{
    oComm->CloseComm();
    Restart(PauseMs);
    DetectState = 1;
    emit EndDetect(CurPort, Baudrate(), false);
}

void cAutoComm::TakeReply()
{
    ReplyData = oComm->GetData();
    ContinueFlag = false;
    oComm->CloseComm();
    emit RecvData(ReplyData, ContinueFlag);
    emit EndDetect(CurPort, Baudrate(), true);
    if (ContinueFlag) {
        Restart(PauseMs);
        DetectState = 1;
    } else {
        Finish();
    }
}

void cAutoComm::Restart(int intervalMs)
{
    oTimer->stop();
    oTimer->setInterval(intervalMs);
    oTimer->start();
}

// The owner may release this object inside AllOK: nothing is touched after it.
void cAutoComm::Finish()
{
    running = false;
    emit AllOK();
}

void cAutoComm::GetCRC(const QByteArray& Data, int16_t Nums, uint8_t& crcL, uint8_t& crcH)
{
    ::GetCRC(Data, Nums, crcL, crcH);
}

bool cAutoComm::CheckCRC(const QByteArray& Data, int16_t Nums) { return ::CheckCRC(Data, Nums); }

QString cAutoComm::GetHEXString(const QByteArray& bData) { return ::GetHEXString(bData); }

std::optional<QByteArray> cAutoComm::GetByteArrForHexString(const QString& inHexString, const QString& Delimiter)
{
    return ::GetByteArrForHexString(inHexString, Delimiter);
}
