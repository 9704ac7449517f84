#pragma once
// The main window's request cycle: a request text becomes a frame with its CRC
// and goes out through oComm; the reply is taken 300 ms after the port object
// reports it, accepted by length and CRC, decoded by the code in PendingCmd and
// echoed, like every frame sent, into the monitor log.
//
// The main window is built in floors: this class holds the cycle, the parameter
// floor adds the fields and buttons, the auto-search floor the scan, and frmMain
// lays it all out.

#include "TimeSeams.h"
#include "cComm.h"

#include <QByteArray>
#include <QWidget>
#include <memory>

class QPlainTextEdit;
class Prompt;

class RequestCycleWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RequestCycleWindow(Seams seams, QWidget* parent = nullptr);
    ~RequestCycleWindow() override;

    void SendCommand(const QString& text);
    void AddMonitorLine(const QString& text);
    void oComm_OnComm();
    void Timer1_Timer();
    void ParseReply();

    // The whole log text, lines ended by CR LF.
    QString MonitorText() const;
    // Replaces the whole log text.
    void SetMonitorText(const QString& text);

    // Makes oComm, hands it timerPCComm and connects its events; releases it.
    void CreatePortObject();
    void ReleasePortObject();

    QPlainTextEdit* txtMonitor = nullptr;
    std::unique_ptr<ITimer> Timer1;
    std::unique_ptr<ITimer> timerPCComm;
    std::unique_ptr<cComm> oComm;
    int32_t PendingCmd = 0;
    QByteArray ReplyBytes;
    bool AllowMonitor = false;

    static inline const QString SentLabel = QStringLiteral("发送: ");
    static inline const QString ReceivedLabel = QStringLiteral("接收: ");
    static inline const QString PortClosedMessage = QT_TRANSLATE_NOOP("Messages", "串口未打开!");

protected:
    // The decode step: shows ReplyBytes under PendingCmd. Nothing at this floor.
    virtual void DecodeReply() {}

    const Seams seams;
};
