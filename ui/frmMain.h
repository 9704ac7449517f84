#pragma once
// The tool's working window: lays out every control of the floors below and
// holds the connection panel (load, unload, open, close).

#include "AutoSearchWindow.h"

#include <QStringList>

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

    static inline const QStringList InitialMonitorLines = {
        QT_TR_NOOP("本软件不支持43000波特率"), QT_TR_NOOP("自动查找功能只能接一个设备"),
        QT_TR_NOOP("传感器B值可随便设置正负温测量，"), QT_TR_NOOP("温度精确到一位小数点")};
    static inline const QString InitialMonitorText =
        InitialMonitorLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    static inline const QString NoPortMessage = QT_TRANSLATE_NOOP("Messages", "未发现串口!");
    static inline const QString NoPortTitle = QT_TRANSLATE_NOOP("Messages", "警告");

protected:
    void LockForSearch(bool locked) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The caption, and the log's first text while nothing else has been logged,
    // in the current language; the layout's texts follow by themselves.
    void TranslateTexts();
    QString shownInitialText;
};
