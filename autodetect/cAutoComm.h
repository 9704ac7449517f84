#pragma once
// The auto-detect engine: finds the COM port (1 to 16) and the baud rate at which
// a single connected module answers a probe frame. It owns nothing it drives: the
// owner lends it a port object and a timer and keeps receiving their events too.
// The engine's setting of the shared timer must be the last one on every tick:
// the request cycle lends its settle timer as a LentTimer, whose ticks reach the
// engine after the cycle's own handler.

#include "TimeSeams.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class cComm;

class cAutoComm : public QObject
{
    Q_OBJECT
public:
    static constexpr int32_t FirstPort = 1;
    static constexpr int32_t LastPort = 16;
    static constexpr int PauseMs = 10;   // from the end of one attempt to the next
    static constexpr int SettleMs = 300; // from a reported reply to taking it
    static constexpr int MinReplyWindowMs = 100;
    // The port object reports a frame only after more than 100 ms of silence, seen by
    // polls every 50 ms; the wait after a probe adds that delay and a margin of 50 ms
    // for the module's own reply time, so that a reply is credited to its attempt.
    static constexpr int ReportDelayMs = 100 + 50 + 50;

    // doEvents lets pending window events run once.
    explicit cAutoComm(std::function<void()> doEvents, QObject* parent = nullptr);
    ~cAutoComm() override;

    void InitComm(cComm* oFrmComm, ITimer* oFrmTimer, const QByteArray& arrSendBuff);
    void StartAutoDetect();

    int32_t ComPort() const { return CurPort; }
    // The rate of the current attempt; defined inside StartDetect, EndDetect and RecvData.
    int32_t Baudrate() const;
    // From StartAutoDetect until AllOK.
    bool Running() const { return running; }

    // round(bytes × 10 bits / rate × 4.5 s), at least 100 ms.
    static int ReplyWindowMs(qsizetype probeBytes, int32_t rate);
    // How long an attempt waits after its probe: the window plus the port object's report delay.
    static int ReplyWaitMs(qsizetype probeBytes, int32_t rate);

    // The frame codec, offered to the owner.
    static void GetCRC(const QByteArray& Data, int16_t Nums, uint8_t& crcL, uint8_t& crcH);
    static bool CheckCRC(const QByteArray& Data, int16_t Nums);
    static QString GetHEXString(const QByteArray& bData);
    static std::optional<QByteArray> GetByteArrForHexString(const QString& inHexString, const QString& Delimiter);

signals:
    // A reply arrived; set isContinue (False on entry) to have the scan go on. Direct connections only.
    void RecvData(QByteArray& outData, bool& isContinue);
    void StartDetect(int32_t CurCommPort, int32_t CurBaudrate);
    void EndDetect(int32_t CurCommPort, int32_t CurBaudrate, bool isOK);
    // The scan is over; the owner may release the engine in its handler.
    void AllOK();

private:
    void oTimer_Timer();
    void oComm_OnComm();

    void NextAttempt();
    void WindowRanOut();
    void TakeReply();
    void Restart(int intervalMs);
    void Finish();

    std::function<void()> DoEvents;

    int32_t DetectState = 0;
    QList<int32_t> BaudList;
    int32_t CurPort = 0;
    int32_t BaudIdx = -1;
    QByteArray ProbeFrame;
    QByteArray ReplyData;
    bool ContinueFlag = false;
    cComm* oComm = nullptr;
    ITimer* oTimer = nullptr;
    bool running = false;
};
