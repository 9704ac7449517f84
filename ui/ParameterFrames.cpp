/*
 * Creates the parameter fields and request buttons inside a given client widget and connects them
 * to the request cycle. A click goes through Press, which has PlanRequest turn the button and a
 * snapshot of the fields into either a refusal or a pending command, field updates and a request.
 * Accepted replies come back through DecodeReply. Both directions change the fields through Apply,
 * which shows a list value without setting off the guard on the baud list.
 */
#include "ParameterFrames.h"

#include "ReadingText.h"
#include "RequestMessages.h"

#include "ModuleLists.h"
#include "NamedChild.h"
#include "Prompt.h"
#include "ReplyDecoder.h"
#include "RequestCycle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <functional>

namespace {

// Runs a handler when its object loses the keyboard focus.
class FocusLeaveFilter final : public QObject
{
public:
    // The parent owns the filter; the handler is kept for as long as the filter lives, so whatever
    // it captures must last that long too.
    FocusLeaveFilter(QObject* parent, std::function<void()> onLeave) : QObject(parent), onLeave(std::move(onLeave)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The handler runs before the watched object sees the event, and the event is then passed
        // on as usual, not swallowed.
        if (event->type() == QEvent::FocusOut)
            onLeave();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onLeave;
};

void FillList(QComboBox* list, const QStringList& entries)
{
    list->addItems(entries);
    // QComboBox selects the first entry when an empty list is filled; -1 undoes that, so no
    // setting appears chosen before one is read or picked.
    list->setCurrentIndex(-1);
}

} // namespace

ParameterFrames::ParameterFrames(RequestCycle& cycle, Prompt* prompt, QWidget* client, QObject* parent)
    : QObject(parent), cycle(cycle), prompt(prompt)
{
    struct EditSpec
    {
        // Pointers to members let one loop create each box and store it in its own field.
        QLineEdit* ParameterFrames::*member;
        const char* name;
    };
    static constexpr EditSpec edits[] = {
        {&ParameterFrames::Slaveaddr, "Slaveaddr"},
        {&ParameterFrames::CH1, "CH1"},
        {&ParameterFrames::CH2, "CH2"},
        {&ParameterFrames::RES0, "RES0"},
        {&ParameterFrames::RES1, "RES1"},
        {&ParameterFrames::NtcTemp, "NtcTemp"},
        {&ParameterFrames::random_ID, "random_ID"},
        {&ParameterFrames::fhGPRSaddr, "fhGPRSaddr"},
        {&ParameterFrames::just1, "just1"},
        {&ParameterFrames::just2, "just2"},
        {&ParameterFrames::Array_type_CH1, "Array_type_CH1"},
        {&ParameterFrames::Array_type_CH2, "Array_type_CH2"},
    };
    for (const EditSpec& e : edits)
        this->*e.member = makeChild<QLineEdit>(client, e.name);

    bt = makeChild<QComboBox>(client, "bt");
    usart_stop = makeChild<QComboBox>(client, "usart_stop");
    usart_PS = makeChild<QComboBox>(client, "usart_PS");
    temp_High = makeChild<QCheckBox>(client, "temp_High");
    // The lists are filled before the signals below are connected, so filling them does not run
    // the baud guard.
    FillList(bt, kBaudEntries);
    FillList(usart_stop, kStopBitEntries);
    FillList(usart_PS, kParityEntries);
    // This signal comes only from the operator's own pick, while currentIndexChanged below also
    // follows changes made by code.
    connect(bt, &QComboBox::activated, this, &ParameterFrames::bt_Click);
    connect(bt, &QComboBox::currentIndexChanged, this, &ParameterFrames::bt_Change);
    // Owned by these frames: it ends with them, and the list no longer reaches the guard.
    baudFocusFilter = new FocusLeaveFilter(this, [this] { bt_Validate(); });
    bt->installEventFilter(baudFocusFilter);

    struct ButtonSpec
    {
        QPushButton* ParameterFrames::*member;
        const char* name;
        // The slot goes into the same row as the button, so a new button needs its row here, its
        // field and its handler.
        void (ParameterFrames::*click)();
    };
    static constexpr ButtonSpec buttons[] = {
        {&ParameterFrames::Command8, "Command8", &ParameterFrames::Command8_Click},
        {&ParameterFrames::Command9, "Command9", &ParameterFrames::Command9_Click},
        {&ParameterFrames::Command12, "Command12", &ParameterFrames::Command12_Click},
        {&ParameterFrames::Command70, "Command70", &ParameterFrames::Command70_Click},
        {&ParameterFrames::Command69, "Command69", &ParameterFrames::Command69_Click},
        {&ParameterFrames::Command66, "Command66", &ParameterFrames::Command66_Click},
        {&ParameterFrames::Command25, "Command25", &ParameterFrames::Command25_Click},
        {&ParameterFrames::Command58, "Command58", &ParameterFrames::Command58_Click},
        {&ParameterFrames::Command20, "Command20", &ParameterFrames::Command20_Click},
        {&ParameterFrames::Command21, "Command21", &ParameterFrames::Command21_Click},
        {&ParameterFrames::Command7, "Command7", &ParameterFrames::Command7_Click},
        {&ParameterFrames::Command6, "Command6", &ParameterFrames::Command6_Click},
        {&ParameterFrames::Command65, "Command65", &ParameterFrames::Command65_Click},
        {&ParameterFrames::Command64, "Command64", &ParameterFrames::Command64_Click},
        {&ParameterFrames::Command57, "Command57", &ParameterFrames::Command57_Click},
        {&ParameterFrames::Command60, "Command60", &ParameterFrames::Command60_Click},
        {&ParameterFrames::Command2, "Command2", &ParameterFrames::Command2_Click},
        {&ParameterFrames::Command14, "Command14", &ParameterFrames::Command14_Click},
        {&ParameterFrames::Command22, "Command22", &ParameterFrames::Command22_Click},
        {&ParameterFrames::Command3, "Command3", &ParameterFrames::Command3_Click},
        {&ParameterFrames::Command13, "Command13", &ParameterFrames::Command13_Click},
        {&ParameterFrames::Command19, "Command19", &ParameterFrames::Command19_Click},
        {&ParameterFrames::Command24, "Command24", &ParameterFrames::Command24_Click},
        {&ParameterFrames::Command27, "Command27", &ParameterFrames::Command27_Click},
        {&ParameterFrames::Command40, "Command40", &ParameterFrames::Command40_Click},
        {&ParameterFrames::Command54, "Command54", &ParameterFrames::Command54_Click},
        {&ParameterFrames::Command26, "Command26", &ParameterFrames::Command26_Click},
        {&ParameterFrames::Command41, "Command41", &ParameterFrames::Command41_Click},
        {&ParameterFrames::Command55, "Command55", &ParameterFrames::Command55_Click},
        {&ParameterFrames::Command56, "Command56", &ParameterFrames::Command56_Click},
    };
    for (const ButtonSpec& b : buttons) {
        QPushButton* button = makeChild<QPushButton>(client, b.name);
        this->*b.member = button;
        // The list that RequestButtons() returns and LockForSearch() walks; a button made outside
        // this loop would stay enabled during a search.
        requestButtons.append(button);
        connect(button, &QPushButton::clicked, this, b.click);
    }
    // Replies to all the buttons arrive through this one connection, and the code passed with them
    // tells DecodeReply how to read the bytes.
    connect(&cycle, &RequestCycle::ReplyAccepted, this, &ParameterFrames::DecodeReply);
}

ParameterFrames::~ParameterFrames() = default;

QList<QPushButton*> ParameterFrames::RequestButtons() const { return requestButtons; }

// Only the request buttons are locked; the boxes and lists stay open to editing.
void ParameterFrames::LockForSearch(bool locked)
{
    for (QPushButton* b : requestButtons)
        b->setEnabled(!locked);
}

// Puts a single space, not an empty text, in three boxes and selects the first baud entry. The
// other fields and the text colours keep what they had.
void ParameterFrames::ClearForSearch()
{
    CH1->setText(QStringLiteral(" "));
    bt->setCurrentIndex(0);
    just1->setText(QStringLiteral(" "));
    fhGPRSaddr->setText(QStringLiteral(" "));
}

// Each click handler only names its button to Press; what the button checks, sends or changes is
// decided by PlanRequest.
void ParameterFrames::Command8_Click() { Press(RequestButton::Command8); }
void ParameterFrames::Command9_Click() { Press(RequestButton::Command9); }
void ParameterFrames::Command12_Click() { Press(RequestButton::Command12); }
void ParameterFrames::Command70_Click() { Press(RequestButton::Command70); }
void ParameterFrames::Command69_Click() { Press(RequestButton::Command69); }
void ParameterFrames::Command66_Click() { Press(RequestButton::Command66); }
void ParameterFrames::Command25_Click() { Press(RequestButton::Command25); }
void ParameterFrames::Command58_Click() { Press(RequestButton::Command58); }
void ParameterFrames::Command20_Click() { Press(RequestButton::Command20); }
void ParameterFrames::Command21_Click() { Press(RequestButton::Command21); }
void ParameterFrames::Command7_Click() { Press(RequestButton::Command7); }
void ParameterFrames::Command6_Click() { Press(RequestButton::Command6); }
void ParameterFrames::Command65_Click() { Press(RequestButton::Command65); }
void ParameterFrames::Command64_Click() { Press(RequestButton::Command64); }
void ParameterFrames::Command57_Click() { Press(RequestButton::Command57); }
void ParameterFrames::Command60_Click() { Press(RequestButton::Command60); }
void ParameterFrames::Command2_Click() { Press(RequestButton::Command2); }
void ParameterFrames::Command14_Click() { Press(RequestButton::Command14); }
void ParameterFrames::Command22_Click() { Press(RequestButton::Command22); }
void ParameterFrames::Command3_Click() { Press(RequestButton::Command3); }
void ParameterFrames::Command13_Click() { Press(RequestButton::Command13); }
void ParameterFrames::Command19_Click() { Press(RequestButton::Command19); }
void ParameterFrames::Command24_Click() { Press(RequestButton::Command24); }
void ParameterFrames::Command27_Click() { Press(RequestButton::Command27); }
void ParameterFrames::Command40_Click() { Press(RequestButton::Command40); }
void ParameterFrames::Command54_Click() { Press(RequestButton::Command54); }
void ParameterFrames::Command26_Click() { Press(RequestButton::Command26); }
void ParameterFrames::Command41_Click() { Press(RequestButton::Command41); }
void ParameterFrames::Command55_Click() { Press(RequestButton::Command55); }
void ParameterFrames::Command56_Click() { Press(RequestButton::Command56); }
// The guard has three ways in: a pick, an index change, and the list losing the focus. The last
// also catches a rate that Apply put there with signals blocked: it stays on show until the
// operator enters the list and leaves it again.
void ParameterFrames::bt_Click() { GuardBaudSelection(); }
void ParameterFrames::bt_Change() { GuardBaudSelection(); }
void ParameterFrames::bt_Validate() { GuardBaudSelection(); }

void ParameterFrames::GuardBaudSelection()
{
    // Setting the index sends currentIndexChanged and so comes back here once more; that second
    // pass ends at this test, as the replacement is a different entry.
    if (bt->currentIndex() == kUnsupportedBaudIndex)
        bt->setCurrentIndex(kBaudReplacementIndex);
}

// A snapshot of the fields PlanRequest works from, so that planning never touches the widgets.
// Lists are passed by index, with -1 for no selection, and boxes such as CH1 or RES0 are not part
// of it.
FieldTexts ParameterFrames::CurrentFieldTexts() const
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

QLineEdit* ParameterFrames::TextBoxFor(Field field) const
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
    // A field shown by a list has no text box; Apply takes the null as nothing to do.
    default: return nullptr;
    }
}

QComboBox* ParameterFrames::ListFor(Field field) const
{
    switch (field) {
    case Field::bt: return bt;
    case Field::usart_stop: return usart_stop;
    case Field::usart_PS: return usart_PS;
    // The counterpart for text fields: null tells Apply that an index has no list to go to.
    default: return nullptr;
    }
}

// Plans first and acts afterwards, so a refused press changes no field, sets no command and sends
// nothing.
void ParameterFrames::Press(RequestButton button)
{
    const RequestPlan plan = PlanRequest(button, CurrentFieldTexts());
    if (plan.message) {
        // Without a prompt the refusal is silent, but the press still ends here.
        if (prompt)
            prompt->Show(RefusalText(*plan.message), kAppTitle, plan.message->icon);
        return;
    }
    // Set before the request goes out, so that the cycle already has the command when a reply can
    // arrive. A plan without one leaves the earlier command in place.
    if (plan.pendingCmd)
        cycle.SetPendingCmd(*plan.pendingCmd);
    // A plan may carry field updates and no request; these are then the whole effect of the
    // button.
    for (const FieldUpdate& update : plan.fieldUpdates)
        Apply(update);
    // The button's frame goes the way SendCommand sends its text's bytes.
    if (!plan.request.isEmpty())
        cycle.SendRequest(plan.request);
}

void ParameterFrames::Apply(const FieldUpdate& update)
{
    // The type of the value picks the widget: an index goes to a list, a reading or a text to a
    // box. An index for a field without a list is dropped.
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
    // A reading is turned into text by ShownText; what remains is a ready text, shown as it is.
    if (const Reading* reading = std::get_if<Reading>(&update.value))
        box->setText(ShownText(*reading));
    else
        box->setText(std::get<QString>(update.value));
    // Unchanged leaves the palette alone, so a box once turned red by an alarm stays red until an
    // update brings another colour.
    if (update.colour != TextColour::Unchanged) {
        QPalette palette = box->palette();
        // The normal colour comes from the application's palette and not from the box, whose own
        // text colour may be the alarm red at this point.
        palette.setColor(QPalette::Text, update.colour == TextColour::Alarm
                                             ? QColor(255, 0, 0)
                                             : QApplication::palette().color(QPalette::ButtonText));
        box->setPalette(palette);
    }
}

// The check box is read when the reply arrives, not when the request was sent, so ticking it in
// between affects how this reply is decoded.
void ParameterFrames::DecodeReply(int32_t code, const QByteArray& reply)
{
    for (const FieldUpdate& update : DecodeReplyFields(code, reply, temp_High->isChecked()))
        Apply(update);
}
