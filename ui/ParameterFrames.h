#pragma once
// The main window's parameter frames: the module's fields, the buttons that read
// and write them, and the decode step that shows an accepted reply in them. What
// a button sends and what a reply shows are plain functions (RequestCatalogue,
// ReplyDecoder); the handlers here only wire them to the widgets and to the
// request cycle. The controls are made as children of the given client widget,
// whose layout puts them into their frames.

#include "FieldUpdate.h"
#include "RequestCatalogue.h"

#include <QList>
#include <QObject>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class Prompt;
class RequestCycle;

class ParameterFrames final : public QObject
{
    Q_OBJECT
public:
    // Sends through the cycle and decodes what it accepts; messages go to prompt.
    ParameterFrames(RequestCycle& cycle, Prompt* prompt, QWidget* client, QObject* parent = nullptr);
    ~ParameterFrames() override;

    // Text boxes.
    QLineEdit* Slaveaddr = nullptr;
    QLineEdit* CH1 = nullptr;
    QLineEdit* CH2 = nullptr;
    QLineEdit* RES0 = nullptr;
    QLineEdit* RES1 = nullptr;
    QLineEdit* NtcTemp = nullptr;
    QLineEdit* random_ID = nullptr;
    QLineEdit* fhGPRSaddr = nullptr;
    QLineEdit* just1 = nullptr;
    QLineEdit* just2 = nullptr;
    QLineEdit* Array_type_CH1 = nullptr;
    QLineEdit* Array_type_CH2 = nullptr;
    // Lists whose index is the module's code.
    QComboBox* bt = nullptr;
    QComboBox* usart_stop = nullptr;
    QComboBox* usart_PS = nullptr;
    QCheckBox* temp_High = nullptr;

    // clang-format off
    // Buttons, by frame.
    QPushButton *Command8 = nullptr, *Command9 = nullptr, *Command12 = nullptr;           // 实时温度
    QPushButton *Command70 = nullptr, *Command69 = nullptr, *Command66 = nullptr;         // NTC阻值
    QPushButton *Command25 = nullptr;                                                     // 模块温度
    QPushButton *Command58 = nullptr;                                                     // ID
    QPushButton *Command20 = nullptr, *Command21 = nullptr;                               // 站地址设置
    QPushButton *Command7 = nullptr, *Command6 = nullptr;                                 // 波特率
    QPushButton *Command65 = nullptr, *Command64 = nullptr;                               // 停止位
    QPushButton *Command57 = nullptr, *Command60 = nullptr;                               // 校验
    QPushButton *Command2 = nullptr, *Command14 = nullptr, *Command22 = nullptr,          // 偏移值设置
                *Command3 = nullptr, *Command13 = nullptr, *Command19 = nullptr, *Command24 = nullptr;
    QPushButton *Command27 = nullptr, *Command40 = nullptr, *Command54 = nullptr,         // 传感器B值设置
                *Command26 = nullptr, *Command41 = nullptr, *Command55 = nullptr, *Command56 = nullptr;
    // clang-format on

    // Every button of these frames (the request and Reset buttons).
    QList<QPushButton*> RequestButtons() const;
    // Disables (or enables again) every button while the auto-search holds the port.
    void LockForSearch(bool locked);
    // What the start of an auto-search empties: CH1, just1, fhGPRSaddr and bt's selection.
    void ClearForSearch();

    void Command8_Click();
    void Command9_Click();
    void Command12_Click();
    void Command70_Click();
    void Command69_Click();
    void Command66_Click();
    void Command25_Click();
    void Command58_Click();
    void Command20_Click();
    void Command21_Click();
    void Command7_Click();
    void Command6_Click();
    void Command65_Click();
    void Command64_Click();
    void Command57_Click();
    void Command60_Click();
    void Command2_Click();
    void Command14_Click();
    void Command22_Click();
    void Command3_Click();
    void Command13_Click();
    void Command19_Click();
    void Command24_Click();
    void Command27_Click();
    void Command40_Click();
    void Command54_Click();
    void Command26_Click();
    void Command41_Click();
    void Command55_Click();
    void Command56_Click();

    // The selection guard of bt: index 8 ("43000") becomes index 5 ("9600").
    // Click runs on the operator's pick, Change on every change of the index,
    // Validate when the focus leaves the list.
    void bt_Click();
    void bt_Change();
    void bt_Validate();

    // The texts, selections and temp_High state that the buttons read.
    FieldTexts CurrentFieldTexts() const;

    // The decode step: shows a reply accepted under the request code.
    void DecodeReply(int32_t code, const QByteArray& reply);

private:
    RequestCycle& cycle;
    Prompt* const prompt;
    QList<QPushButton*> requestButtons; // wherever the layout puts them
    QObject* baudFocusFilter = nullptr;
    QLineEdit* TextBoxFor(Field field) const; // null for a list
    QComboBox* ListFor(Field field) const;    // null for a text box
    void Press(RequestButton button);
    void Apply(const FieldUpdate& update);
    void GuardBaudSelection();
};
