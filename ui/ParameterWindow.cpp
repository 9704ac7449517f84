/*
 * Builds the parameter fields, lists and buttons and moves data both ways between them and the
 * request cycle. A click ends in Press, which takes a snapshot of the widgets, lets PlanRequest
 * turn it into a message or a request, and hands the request to SendCommand. DecodeReply goes the
 * other way: it turns ReplyBytes into field updates and shows them through Apply. PendingCmd links
 * the two, since the code left there by a press decides how the reply bytes are read.
 */
#include "ParameterWindow.h"

#include "ModuleLists.h"
#include "Prompt.h"
#include "ReplyDecoder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QEvent>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <functional>

namespace {

// Runs a handler when its object loses the keyboard focus.
class FocusLeaveFilter final : public QObject
{
public:
    // The parent owns the filter and deletes it. The handler must stay callable for as long as the
    // filter is installed.
    FocusLeaveFilter(QObject* parent, std::function<void()> onLeave) : QObject(parent), onLeave(std::move(onLeave)) {}

    // Qt calls a filter before the watched object gets the event, so the handler runs while the
    // widget has not yet dealt with its loss of focus. Returning the base result, which is false,
    // lets the event travel on; returning true would swallow it and the widget would never learn
    // that it lost the focus.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            onLeave();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onLeave;
};

// Fills a list and leaves it without a selection. Adding the first entry to an empty QComboBox
// selects index 0, so the index is put back to -1 afterwards; otherwise a value nobody chose or
// read from the module would look like a real setting.
void FillList(QComboBox* list, const QStringList& entries)
{
    list->addItems(entries);
    list->setCurrentIndex(-1);
}

// The parent given to the new widget owns it, so the pointers kept in the members need no delete.
// W needs a constructor that takes a QWidget parent.
template <typename W>
W* makeChild(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

ParameterWindow::ParameterWindow(Seams s, QWidget* parent) : RequestCycleWindow(std::move(s), parent)
{
    // Pairs a pointer to member with the object name, so one loop can create the boxes and store
    // each in its own member. A new text box needs a row here, or its member is never set by this
    // loop.
    struct EditSpec { QLineEdit* ParameterWindow::*member; const char* name; };
    static constexpr EditSpec edits[] = {
        {&ParameterWindow::Slaveaddr, "Slaveaddr"}, {&ParameterWindow::CH1, "CH1"},
        {&ParameterWindow::CH2, "CH2"}, {&ParameterWindow::RES0, "RES0"}, {&ParameterWindow::RES1, "RES1"},
        {&ParameterWindow::NtcTemp, "NtcTemp"}, {&ParameterWindow::random_ID, "random_ID"},
        {&ParameterWindow::fhGPRSaddr, "fhGPRSaddr"}, {&ParameterWindow::just1, "just1"},
        {&ParameterWindow::just2, "just2"}, {&ParameterWindow::Array_type_CH1, "Array_type_CH1"},
        {&ParameterWindow::Array_type_CH2, "Array_type_CH2"},
    };
    for (const EditSpec& e : edits)
        this->*e.member = makeChild<QLineEdit>(this, e.name);

    bt = makeChild<QComboBox>(this, "bt");
    usart_stop = makeChild<QComboBox>(this, "usart_stop");
    usart_PS = makeChild<QComboBox>(this, "usart_PS");
    temp_High = makeChild<QCheckBox>(this, "temp_High");
    FillList(bt, kBaudEntries);
    FillList(usart_stop, kStopBitEntries);
    FillList(usart_PS, kParityEntries);
    // Connected only after FillList, so the index changes made while filling do not run the guard.
    // The activated signal comes from the operator's choice alone, while currentIndexChanged also
    // follows changes made by code.
    connect(bt, &QComboBox::activated, this, &ParameterWindow::bt_Click);
    connect(bt, &QComboBox::currentIndexChanged, this, &ParameterWindow::bt_Change);
    // Leaving the list emits no signal of its own, so an event filter reports it. The filter is a
    // child of bt and lives as long as the list does, which is why the destructor has to take it
    // off by hand.
    baudFocusFilter = new FocusLeaveFilter(bt, [this] { bt_Validate(); });
    bt->installEventFilter(baudFocusFilter);

    // Ties member, object name and click handler together in one row. The three must name the same
    // button, because a mixed row would still compile and send another button's request.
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
        // The list keeps the order of the table, and RequestButtons hands it out in that order.
        requestButtons.append(button);
        connect(button, &QPushButton::clicked, this, b.click);
    }
}

ParameterWindow::~ParameterWindow()
{
    // The lists outlive this part of the window while QWidget deletes its children;
    // a focus change or index change then must not reach the guard.
    bt->removeEventFilter(baudFocusFilter);
    // The null signal stands for every signal of bt, so this one call drops both guard connections
    // made in the constructor.
    disconnect(bt, nullptr, this, nullptr);
}

QList<QPushButton*> ParameterWindow::RequestButtons() const { return requestButtons; }

// The click handlers differ only in the identifier they pass on; what a button does is decided by
// PlanRequest, called from Press.
void ParameterWindow::Command8_Click() { Press(RequestButton::Command8); }
void ParameterWindow::Command9_Click() { Press(RequestButton::Command9); }
void ParameterWindow::Command12_Click() { Press(RequestButton::Command12); }
void ParameterWindow::Command70_Click() { Press(RequestButton::Command70); }
void ParameterWindow::Command69_Click() { Press(RequestButton::Command69); }
void ParameterWindow::Command66_Click() { Press(RequestButton::Command66); }
void ParameterWindow::Command25_Click() { Press(RequestButton::Command25); }
void ParameterWindow::Command58_Click() { Press(RequestButton::Command58); }
void ParameterWindow::Command20_Click() { Press(RequestButton::Command20); }
void ParameterWindow::Command21_Click() { Press(RequestButton::Command21); }
void ParameterWindow::Command7_Click() { Press(RequestButton::Command7); }
void ParameterWindow::Command6_Click() { Press(RequestButton::Command6); }
void ParameterWindow::Command65_Click() { Press(RequestButton::Command65); }
void ParameterWindow::Command64_Click() { Press(RequestButton::Command64); }
void ParameterWindow::Command57_Click() { Press(RequestButton::Command57); }
void ParameterWindow::Command60_Click() { Press(RequestButton::Command60); }
void ParameterWindow::Command2_Click() { Press(RequestButton::Command2); }
void ParameterWindow::Command14_Click() { Press(RequestButton::Command14); }
void ParameterWindow::Command22_Click() { Press(RequestButton::Command22); }
void ParameterWindow::Command3_Click() { Press(RequestButton::Command3); }
void ParameterWindow::Command13_Click() { Press(RequestButton::Command13); }
void ParameterWindow::Command19_Click() { Press(RequestButton::Command19); }
void ParameterWindow::Command24_Click() { Press(RequestButton::Command24); }
void ParameterWindow::Command27_Click() { Press(RequestButton::Command27); }
void ParameterWindow::Command40_Click() { Press(RequestButton::Command40); }
void ParameterWindow::Command54_Click() { Press(RequestButton::Command54); }
void ParameterWindow::Command26_Click() { Press(RequestButton::Command26); }
void ParameterWindow::Command41_Click() { Press(RequestButton::Command41); }
void ParameterWindow::Command55_Click() { Press(RequestButton::Command55); }
void ParameterWindow::Command56_Click() { Press(RequestButton::Command56); }
void ParameterWindow::bt_Click() { GuardBaudSelection(); }
void ParameterWindow::bt_Change() { GuardBaudSelection(); }
void ParameterWindow::bt_Validate() { GuardBaudSelection(); }

// Replaces the unsupported entry by its substitute and leaves any other index alone, including -1
// for no selection. setCurrentIndex emits currentIndexChanged, so the guard is entered again
// through bt_Change; that second pass finds the substitute and stops, as long as the two constants
// differ.
void ParameterWindow::GuardBaudSelection()
{
    if (bt->currentIndex() == kUnsupportedBaudIndex)
        bt->setCurrentIndex(kBaudReplacementIndex);
}

// Copies the widget states into a plain value, so planning a request needs no access to widgets. A
// list without a selection gives -1, which the receiver of the snapshot has to expect. The texts
// are taken as typed, with no trimming or check here.
FieldTexts ParameterWindow::CurrentFieldTexts() const
{
    FieldTexts t;
    t.Slaveaddr = Slaveaddr->text();
    t.fhGPRSaddr = fhGPRSaddr->text();
    t.just1 = just1->text();
    t.just2 = just2->text();
    t.Array_type_CH1 = Array_type_CH1->text();
    t.Array_type_CH2 = Array_type_CH2->text();
    t.bt = bt->currentIndex();
    t.usart_stop = usart_stop->currentIndex();
    t.usart_PS = usart_PS->currentIndex();
    t.temp_High = temp_High->isChecked();
    return t;
}

// Maps a field to its text box. Null tells Apply that the field has no box, and Apply then drops
// the update.
QLineEdit* ParameterWindow::TextBoxFor(Field field) const
{
    switch (field) {
    case Field::Slaveaddr: return Slaveaddr;
    case Field::CH1: return CH1;
    case Field::CH2: return CH2;
    case Field::RES0: return RES0;
    case Field::RES1: return RES1;
    case Field::NtcTemp: return NtcTemp;
    case Field::random_ID: return random_ID;
    case Field::fhGPRSaddr: return fhGPRSaddr;
    case Field::just1: return just1;
    case Field::just2: return just2;
    case Field::Array_type_CH1: return Array_type_CH1;
    case Field::Array_type_CH2: return Array_type_CH2;
    default: return nullptr;
    }
}

QComboBox* ParameterWindow::ListFor(Field field) const
{
    switch (field) {
    case Field::bt: return bt;
    case Field::usart_stop: return usart_stop;
    case Field::usart_PS: return usart_PS;
    default: return nullptr;
    }
}

// Carries out the plan for one button: a message ends the press, otherwise the pending code, the
// field updates and the request follow in this order. The snapshot is taken once, before any
// update is applied, so the request is built from what the fields held at the moment of the click.
void ParameterWindow::Press(RequestButton button)
{
    const RequestPlan plan = PlanRequest(button, CurrentFieldTexts());
    // Returning here leaves PendingCmd and the fields as they were, and nothing is sent.
    if (plan.message) {
        seams.prompt->Show(plan.message->text, kAppTitle, plan.message->icon);
        return;
    }
    // Set before SendCommand, so that the reply to this request is decoded under its own code. A
    // plan without a code keeps the earlier one.
    if (plan.pendingCmd)
        PendingCmd = *plan.pendingCmd;
    for (const FieldUpdate& update : plan.fieldUpdates)
        Apply(update);
    // An empty request means the plan only changes fields, so the port is not used.
    if (!plan.request.isEmpty())
        SendCommand(plan.request);
}

// The type held in the value picks the kind of widget: an int is a list index, a QString is the
// content of a text box. An update whose field has no widget of that kind is ignored.
void ParameterWindow::Apply(const FieldUpdate& update)
{
    if (const int* index = std::get_if<int>(&update.value)) {
        if (QComboBox* list = ListFor(update.field)) {
            // A module that reports 43000 is shown as such: the guard is for the operator's picks.
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(*index);
        }
        return;
    }
    QLineEdit* box = TextBoxFor(update.field);
    if (!box)
        return;
    box->setText(std::get<QString>(update.value));
    // Unchanged keeps whatever colour an earlier update left, so a box stays red until an update
    // asks for another colour.
    if (update.colour != TextColour::Unchanged) {
        // palette() gives read-only access, so a copy is changed and set back. Only the text role
        // differs; the rest of the box keeps its look.
        QPalette palette = box->palette();
        // Alarm is pure red. The other case takes the application's button text colour instead of
        // a fixed black, so it follows the palette in use.
        palette.setColor(QPalette::Text, update.colour == TextColour::Alarm
                                             ? QColor(255, 0, 0)
                                             : QApplication::palette().color(QPalette::ButtonText));
        box->setPalette(palette);
    }
}

// Reads the reply under the code currently in PendingCmd, so it has to run before another press
// replaces that code. The temp_High state is the one at decoding time, not the one at the time of
// the click.
void ParameterWindow::DecodeReply()
{
    for (const FieldUpdate& update : DecodeReplyFields(PendingCmd, ReplyBytes, temp_High->isChecked()))
        Apply(update);
}
