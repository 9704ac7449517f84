#pragma once
// The main window's auto-search floor: the hidden button Command1 runs the scan
// engine over the window's own port object and settle timer, logs every attempt
// and selects the found port and rate in the connection lists.

#include "ParameterWindow.h"
#include "cAutoComm.h"

#include <QByteArray>
#include <memory>

class QComboBox;
class QPushButton;

class AutoSearchWindow : public ParameterWindow
{
    Q_OBJECT
public:
    explicit AutoSearchWindow(Seams seams, QWidget* parent = nullptr);
    ~AutoSearchWindow() override;

    // The connection lists the search selects in, and its hidden start button.
    QComboBox* ComboPort = nullptr;
    QComboBox* Combt = nullptr;     // its twelve rates are filled here
    QPushButton* Command1 = nullptr;

    // The engine: one that is never started from the load on, a new one for each search.
    std::unique_ptr<cAutoComm> oAC;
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
    bool SearchRunning() const;

    // Station 0, function 03, five registers from register 0.
    static inline const QString ProbeText = QStringLiteral("00 03 00 00 00 05");
    static inline const QString DoneLine = QStringLiteral("检测完成!");

protected:
    // Disables (or enables again) every control that could put a frame on the
    // port while the engine holds it. frmMain adds the rest of the connection panel.
    virtual void LockForSearch(bool locked);

private:
    bool searchRunning = false;
};
