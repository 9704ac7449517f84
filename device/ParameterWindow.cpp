/*
 * Builds a parameter window's child widgets and ties its buttons to their handlers, working mostly
 * from tables of member pointers. The constructor hands the seams to the base class, then creates
 * the edits, combo boxes, check box and buttons as direct children, storing each one in its member
 * under an object name equal to the member's name. A click then runs the member function given in
 * that button's table row. RequestButtons reads the finished child tree, not the table, so its
 * result depends on the parent given to each button here.
 */
#include "ParameterWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Passing the parent to the constructor gives it ownership: Qt deletes the widget with its parent,
// so nobody may delete it separately while the member pointer is still in use. W needs a
// constructor that accepts just a QWidget pointer, and the name must be Latin-1 text.
template <typename W>
W* makeChild(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// The seams are moved into the base, so s must not be read in this body. While the base
// constructor runs, none of the widgets below exist yet.
ParameterWindow::ParameterWindow(Seams s, QWidget* parent) : RequestCycleWindow(std::move(s), parent)
{
    // A pointer to member lets one loop fill differently named members, and a row naming a member
    // of another widget type does not compile.
    struct EditSpec { QLineEdit* ParameterWindow::*member; const char* name; };
    static constexpr EditSpec edits[] = {
        {&ParameterWindow::Slaveaddr, "Slaveaddr"}, {&ParameterWindow::CH1, "CH1"},
        {&ParameterWindow::CH2, "CH2"}, {&ParameterWindow::RES0, "RES0"}, {&ParameterWindow::RES1, "RES1"},
        {&ParameterWindow::NtcTemp, "NtcTemp"}, {&ParameterWindow::random_ID, "random_ID"},
        {&ParameterWindow::fhGPRSaddr, "fhGPRSaddr"}, {&ParameterWindow::just1, "just1"},
        {&ParameterWindow::just2, "just2"}, {&ParameterWindow::Array_type_CH1, "Array_type_CH1"},
        {&ParameterWindow::Array_type_CH2, "Array_type_CH2"},
    };
    // For the first row this->*e.member is this->Slaveaddr, which receives a new edit named
    // "Slaveaddr".
    for (const EditSpec& e : edits)
        this->*e.member = makeChild<QLineEdit>(this, e.name);

    // These have other widget types than the edits, so they cannot share that table. No entries
    // are added to the combo boxes here.
    bt = makeChild<QComboBox>(this, "bt");
    usart_stop = makeChild<QComboBox>(this, "usart_stop");
    usart_PS = makeChild<QComboBox>(this, "usart_PS");
    temp_High = makeChild<QCheckBox>(this, "temp_High");

    // Each row binds a member, its object name and its click handler. The handlers all have the
    // same signature, so the compiler cannot notice a row that pairs a button with another
    // button's handler; keep the three in step when adding one.
    struct ButtonSpec { QPushButton* ParameterWindow::*member; const char* name; void (ParameterWindow::*click)(); };
    static constexpr ButtonSpec buttons[] = {
        {&ParameterWindow::Command8, "Command8", &ParameterWindow::Command8_Click},
        {&ParameterWindow::Command9, "Command9", &ParameterWindow::Command9_Click},
        {&ParameterWindow::Command12, "Command12", &ParameterWindow::Command12_Click},
        {&ParameterWindow::Command70, "Command70", &ParameterWindow::Command70_Click},
        {&ParameterWindow::Command69, "Command69", &ParameterWindow::Command69_Click},
        {&ParameterWindow::Command66, "Command66", &ParameterWindow::Command66_Click},
        {&ParameterWindow::Command25, "Command25", &ParameterWindow::Command25_Click},
        {&ParameterWindow::Command58, "Command58", &ParameterWindow::Command58_Click},
        {&ParameterWindow::Command20, "Command20", &ParameterWindow::Command20_Click},
        {&ParameterWindow::Command21, "Command21", &ParameterWindow::Command21_Click},
        {&ParameterWindow::Command7, "Command7", &ParameterWindow::Command7_Click},
        {&ParameterWindow::Command6, "Command6", &ParameterWindow::Command6_Click},
        {&ParameterWindow::Command65, "Command65", &ParameterWindow::Command65_Click},
        {&ParameterWindow::Command64, "Command64", &ParameterWindow::Command64_Click},
        {&ParameterWindow::Command57, "Command57", &ParameterWindow::Command57_Click},
        {&ParameterWindow::Command60, "Command60", &ParameterWindow::Command60_Click},
        {&ParameterWindow::Command2, "Command2", &ParameterWindow::Command2_Click},
        {&ParameterWindow::Command14, "Command14", &ParameterWindow::Command14_Click},
        {&ParameterWindow::Command22, "Command22", &ParameterWindow::Command22_Click},
        {&ParameterWindow::Command3, "Command3", &ParameterWindow::Command3_Click},
        {&ParameterWindow::Command13, "Command13", &ParameterWindow::Command13_Click},
        {&ParameterWindow::Command19, "Command19", &ParameterWindow::Command19_Click},
        {&ParameterWindow::Command24, "Command24", &ParameterWindow::Command24_Click},
        {&ParameterWindow::Command27, "Command27", &ParameterWindow::Command27_Click},
        {&ParameterWindow::Command40, "Command40", &ParameterWindow::Command40_Click},
        {&ParameterWindow::Command54, "Command54", &ParameterWindow::Command54_Click},
        {&ParameterWindow::Command26, "Command26", &ParameterWindow::Command26_Click},
        {&ParameterWindow::Command41, "Command41", &ParameterWindow::Command41_Click},
        {&ParameterWindow::Command55, "Command55", &ParameterWindow::Command55_Click},
        {&ParameterWindow::Command56, "Command56", &ParameterWindow::Command56_Click},
    };
    for (const ButtonSpec& b : buttons) {
        QPushButton* button = makeChild<QPushButton>(this, b.name);
        this->*b.member = button;
        // The clicked signal carries a bool that Qt drops, since the handlers take no argument.
        // With this as the receiver, the connection ends when the window is destroyed.
        connect(button, &QPushButton::clicked, this, b.click);
    }
}

// No widget is deleted by hand: the QWidget base destroys the remaining children.
ParameterWindow::~ParameterWindow() = default;

// The empty name matches every object name, so a button joins the list just by being a direct
// child of the window. One placed inside a nested container would be left out. The list is built
// anew on each call, and its pointers stay owned by the window.
QList<QPushButton*> ParameterWindow::RequestButtons() const
{
    return findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
}

// Handlers: filled by the request catalogue.
void ParameterWindow::Command8_Click() {}
void ParameterWindow::Command9_Click() {}
void ParameterWindow::Command12_Click() {}
void ParameterWindow::Command70_Click() {}
void ParameterWindow::Command69_Click() {}
void ParameterWindow::Command66_Click() {}
void ParameterWindow::Command25_Click() {}
void ParameterWindow::Command58_Click() {}
void ParameterWindow::Command20_Click() {}
void ParameterWindow::Command21_Click() {}
void ParameterWindow::Command7_Click() {}
void ParameterWindow::Command6_Click() {}
void ParameterWindow::Command65_Click() {}
void ParameterWindow::Command64_Click() {}
void ParameterWindow::Command57_Click() {}
void ParameterWindow::Command60_Click() {}
void ParameterWindow::Command2_Click() {}
void ParameterWindow::Command14_Click() {}
void ParameterWindow::Command22_Click() {}
void ParameterWindow::Command3_Click() {}
void ParameterWindow::Command13_Click() {}
void ParameterWindow::Command19_Click() {}
void ParameterWindow::Command24_Click() {}
void ParameterWindow::Command27_Click() {}
void ParameterWindow::Command40_Click() {}
void ParameterWindow::Command54_Click() {}
void ParameterWindow::Command26_Click() {}
void ParameterWindow::Command41_Click() {}
void ParameterWindow::Command55_Click() {}
void ParameterWindow::Command56_Click() {}
void ParameterWindow::bt_Click() {}
void ParameterWindow::bt_Change() {}
void ParameterWindow::bt_Validate() {}
void ParameterWindow::DecodeReply() {}
