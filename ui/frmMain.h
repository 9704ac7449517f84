#pragma once
// The tool's working window: lays out every control of the floors below and
// holds the connection panel (load, unload, open, close).

#include "AutoSearchWindow.h"

class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class frmMain : public AutoSearchWindow
{
    Q_OBJECT
public:
    explicit frmMain(Seams seams, QWidget* parent = nullptr);
    ~frmMain() override;

    // The connection panel's own controls (ComboPort, Combt and Command1 come from the floor below).
    QComboBox* StopBit = nullptr;
    QComboBox* Parity = nullptr;
    QPushButton* cmdOpenPort = nullptr;
    QPushButton* cmdClosePort = nullptr;

    QLabel* Label5 = nullptr;
    QPushButton* Command23 = nullptr; // CLR

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr, *Frame5 = nullptr,
              *Frame6 = nullptr, *Frame7 = nullptr, *Frame8 = nullptr, *Frame11 = nullptr, *Frame15 = nullptr,
              *Frame23 = nullptr, *Frame24 = nullptr;

    void Form_Load();
    void Form_Unload();
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void SetButtonState();
    void Command23_Click();

    static inline const QString InitialMonitorText = QStringLiteral(
        "本软件不支持43000波特率\r\n自动查找功能只能接一个设备\r\n传感器B值可随便设置正负温测量，\r\n温度精确到一位小数点\r\n");
    static inline const QString NoPortMessage = QStringLiteral("未发现串口!");
    static inline const QString NoPortTitle = QStringLiteral("警告");

protected:
    void LockForSearch(bool locked) override;
    void closeEvent(QCloseEvent* event) override;
};
