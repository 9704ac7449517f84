#pragma once
// The main window's auto-search: the hidden button Command1 runs the scan engine
// over the request cycle's port object and its lent settle timer, and reports
// what the window shows by signals: the progress lines for the monitor log, the
// port and rate found for the connection panel, the lock of the controls that
// could put a frame on the port meanwhile.

#include "cAutoComm.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

class QPushButton;
class QWidget;
class RequestCycle;

class AutoSearch final : public QObject
{
    Q_OBJECT
public:
    // doEvents is handed to every engine; Command1 is made as a child of client.
    AutoSearch(RequestCycle& cycle, std::function<void()> doEvents, QWidget* client, QObject* parent = nullptr);
    ~AutoSearch() override;

    QPushButton* Command1 = nullptr;

    // The engine: one that is never started from the load on, a new one for each search.
    cAutoComm* oAC() const { return engine.get(); }
    // Makes a new engine in oAC, its events connected to the handlers below.
    void CreateAutoDetect();
    // Empties oAC. Safe from inside the engine's own events: the engine stops
    // receiving anything at once and is deleted once control is back in the event loop.
    void ReleaseAutoDetect();

    void Command1_Click();
    void oAC_StartDetect(int32_t CurCommPort, int32_t CurBaudrate);
    void oAC_EndDetect(int32_t CurCommPort, int32_t CurBaudrate, bool isOK);
    void oAC_RecvData(QByteArray& outData, bool& isContinue);
    void oAC_AllOK();

    // From the click of Command1 until the engine's AllOK.
    bool SearchRunning() const { return searchRunning; }

    // Station 0, function 03, five registers from register 0.
    static inline const QString ProbeText = QStringLiteral("00 03 00 00 00 05");
    static inline const QString DoneLine = QStringLiteral("检测完成!");

signals:
    // The click of Command1, before anything else: the probed fields are emptied.
    void Starting();
    // A progress line for the monitor log, shown whatever AllowMonitor says.
    void MonitorLine(const QString& text);
    // The module answered at this port and rate.
    void Found(int32_t port, int32_t rate);
    // True from the start of a search, false at its end.
    void LockForSearch(bool locked);

private:
    RequestCycle& cycle;
    const std::function<void()> doEvents;
    std::unique_ptr<cAutoComm> engine;
    bool searchRunning = false;
};
