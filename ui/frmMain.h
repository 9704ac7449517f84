#pragma once
// The tool's working window. It owns its parts and wires them: the request cycle
// (oComm, Timer1, PendingCmd), the monitor log txtMonitor, the parameter frames,
// the connection panel and the auto-search; it lays out every control, loads and
// unloads. The described members and handlers stay here, as pointers to the parts'
// controls or as forwarders to the parts.
//
// Every described control sits in one client widget, ClientArea, whose origin is
// the window's content origin and whose size is the described client area: bars
// added around it make the window grow and move nothing inside.

#include "AutoSearch.h"
#include "ConnectionPanel.h"
#include "MonitorLog.h"
#include "MonitorLogSaving.h"
#include "ParameterFrames.h"
#include "PortWatch.h"
#include "RequestCycle.h"
#include "Seams.h"
#include "StatusBarCounters.h"
#include "ToolWindows.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class MainMenuBar;
class MainStatusBar;
class QPushButton;

class frmMain : public QWidget
{
    Q_OBJECT
public:
    explicit frmMain(Seams seams, QWidget* parent = nullptr);
    ~frmMain() override;

    // The parts, for the fronts and tools that build on the window.
    RequestCycle& Cycle() { return cycle; }
    ParameterFrames& Parameters() { return frames; }
    ConnectionPanel& Connection() { return panel; }
    AutoSearch& Search() { return search; }
    // The described client area, parent of every top-level control of the layout.
    QWidget* ClientArea() const { return client; }

    // The request cycle's state.
    cComm* oComm() const { return cycle.oComm(); }
    ITimer* Timer1() const { return cycle.Timer1(); }
    ITimer* timerPCComm() const { return cycle.timerPCComm(); }
    int32_t PendingCmd() const { return cycle.PendingCmd(); }
    const QByteArray& ReplyBytes() const { return cycle.ReplyBytes(); }
    bool AllowMonitor() const { return cycle.AllowMonitor(); }
    // The auto-detect engine; empty between searches once the window has loaded one.
    cAutoComm* oAC() const { return search.oAC(); }
    // The menu bar above the client area and the status bar below it, and the
    // parts that tell through them.
    MainMenuBar* MenuBar() const { return menuBar; }
    MainStatusBar* StatusBar() const { return statusBar; }
    LineCounters& Counters() { return counters.Counters(); }
    PortWatch& Ports() { return ports; }
    MonitorLogSaving& LogSaving() { return logSaving; }
    // The tool windows, what every tool takes from the window, and the records they keep.
    ToolWindows& Tools() { return tools; }

private:
    // Declared first: the parts below refer to it, and it outlives them.
    RequestCycle cycle;
    QWidget* const client;

public:
    MonitorLog* const txtMonitor;

private:
    ParameterFrames frames;
    ConnectionPanel panel;
    AutoSearch search;
    MainMenuBar* const menuBar;
    MainStatusBar* const statusBar;
    StatusBarCounters counters; // the line's counters and the no-reply hint
    PortWatch ports;            // why a port does not open, the port list and the open line
    MonitorLogSaving logSaving;
    ToolWindows tools; // 工具: the live trend and the calibration

public:
    // The controls, by their layout names.
    QLineEdit *const Slaveaddr, *const CH1, *const CH2, *const RES0, *const RES1, *const NtcTemp, *const random_ID,
        *const fhGPRSaddr, *const just1, *const just2, *const Array_type_CH1, *const Array_type_CH2;
    QComboBox *const bt, *const usart_stop, *const usart_PS;
    QCheckBox* const temp_High;
    QPushButton *const Command8, *const Command9, *const Command12, *const Command70, *const Command69,
        *const Command66, *const Command25, *const Command58, *const Command20, *const Command21, *const Command7,
        *const Command6, *const Command65, *const Command64, *const Command57, *const Command60, *const Command2,
        *const Command14, *const Command22, *const Command3, *const Command13, *const Command19, *const Command24,
        *const Command27, *const Command40, *const Command54, *const Command26, *const Command41, *const Command55,
        *const Command56;
    QComboBox *const ComboPort, *const Combt, *const StopBit, *const Parity;
    QPushButton *const cmdOpenPort, *const cmdClosePort, *const Command1;

    QLabel* Label5 = nullptr;
    QPushButton* Command23 = nullptr; // CLR
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr, *Frame5 = nullptr,
              *Frame6 = nullptr, *Frame7 = nullptr, *Frame8 = nullptr, *Frame11 = nullptr, *Frame15 = nullptr,
              *Frame23 = nullptr, *Frame24 = nullptr;

    // Load and unload, the connection panel.
    void Form_Load();
    void Form_Unload();
    void cmdOpenPort_Click() { panel.cmdOpenPort_Click(); }
    void cmdClosePort_Click() { panel.cmdClosePort_Click(); }
    void SetButtonState() { panel.SetButtonState(); }
    void Command23_Click();

    // The request cycle and the monitor log.
    void SendCommand(const QString& text) { cycle.SendCommand(text); }
    void oComm_OnComm() { cycle.oComm_OnComm(); }
    void Timer1_Timer() { cycle.Timer1_Timer(); }
    void ParseReply() { cycle.ParseReply(); }
    void AddMonitorLine(const QString& text) { txtMonitor->AddMonitorLine(text); }
    QString MonitorText() const { return txtMonitor->MonitorText(); }
    void SetMonitorText(const QString& text) { txtMonitor->SetMonitorText(text); }

    // The parameter frames' buttons and the baud list's guard.
    void Command8_Click() { frames.Command8_Click(); }
    void Command9_Click() { frames.Command9_Click(); }
    void Command12_Click() { frames.Command12_Click(); }
    void Command70_Click() { frames.Command70_Click(); }
    void Command69_Click() { frames.Command69_Click(); }
    void Command66_Click() { frames.Command66_Click(); }
    void Command25_Click() { frames.Command25_Click(); }
    void Command58_Click() { frames.Command58_Click(); }
    void Command20_Click() { frames.Command20_Click(); }
    void Command21_Click() { frames.Command21_Click(); }
    void Command7_Click() { frames.Command7_Click(); }
    void Command6_Click() { frames.Command6_Click(); }
    void Command65_Click() { frames.Command65_Click(); }
    void Command64_Click() { frames.Command64_Click(); }
    void Command57_Click() { frames.Command57_Click(); }
    void Command60_Click() { frames.Command60_Click(); }
    void Command2_Click() { frames.Command2_Click(); }
    void Command14_Click() { frames.Command14_Click(); }
    void Command22_Click() { frames.Command22_Click(); }
    void Command3_Click() { frames.Command3_Click(); }
    void Command13_Click() { frames.Command13_Click(); }
    void Command19_Click() { frames.Command19_Click(); }
    void Command24_Click() { frames.Command24_Click(); }
    void Command27_Click() { frames.Command27_Click(); }
    void Command40_Click() { frames.Command40_Click(); }
    void Command54_Click() { frames.Command54_Click(); }
    void Command26_Click() { frames.Command26_Click(); }
    void Command41_Click() { frames.Command41_Click(); }
    void Command55_Click() { frames.Command55_Click(); }
    void Command56_Click() { frames.Command56_Click(); }
    void bt_Click() { frames.bt_Click(); }
    void bt_Change() { frames.bt_Change(); }
    void bt_Validate() { frames.bt_Validate(); }

    // The auto-search.
    void Command1_Click() { search.Command1_Click(); }
    void oAC_StartDetect(int32_t CurCommPort, int32_t CurBaudrate) { search.oAC_StartDetect(CurCommPort, CurBaudrate); }
    void oAC_EndDetect(int32_t CurCommPort, int32_t CurBaudrate, bool isOK)
    {
        search.oAC_EndDetect(CurCommPort, CurBaudrate, isOK);
    }
    void oAC_RecvData(QByteArray& outData, bool& isContinue) { search.oAC_RecvData(outData, isContinue); }
    void oAC_AllOK() { search.oAC_AllOK(); }
    // From the click of Command1 until the engine's AllOK.
    bool SearchRunning() const { return search.SearchRunning(); }
    // Every button of the parameter frames, which a search locks.
    QList<QPushButton*> RequestButtons() const { return frames.RequestButtons(); }

    static inline const QStringList InitialMonitorLines = {
        QT_TR_NOOP("本软件不支持43000波特率"), QT_TR_NOOP("自动查找功能只能接一个设备"),
        QT_TR_NOOP("传感器B值可随便设置正负温测量，"), QT_TR_NOOP("温度精确到一位小数点")};
    static inline const QString InitialMonitorText =
        InitialMonitorLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Disables (or enables again) every control that could put a frame on the
    // port while the auto-search holds it.
    void LockForSearch(bool locked);
    // The menu bar above the client area, the status bar below; the window is as
    // high as the three together.
    void PlaceAroundClientArea();
    // The caption, and the log's first text while nothing else has been logged,
    // in the current language; the layout's texts follow by themselves.
    void TranslateTexts();
    QString shownInitialText;
};
