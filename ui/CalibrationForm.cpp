/*
 * Builds two group boxes of captioned rows, one for input and one for results, with a status label
 * below them. Rows are created with blank captions, and the translate function then finds each
 * caption through its field, so the same code serves the first display and later language changes.
 * The rows must therefore exist before translation runs. The group boxes' form layouts are
 * returned with the controls because the captions are looked up through them.
 */
#include "CalibrationForm.h"

#include "CalibrationRun.h"
#include "FittingLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The form's texts keep the window's translation context.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(CalibrationWindow)
};

template <typename W>
W* Named(const char* name)
{
    auto* w = new W;
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The text can be selected with the mouse, so a result can be copied. Labels whose text may run
// long are made as FittingLabel with word wrap; the others stay on a single line.
QLabel* ValueLabel(const char* name, bool wraps = false)
{
    QLabel* label = wraps ? Named<FittingLabel>(name) : Named<QLabel>(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (wraps)
        label->setWordWrap(true);
    return label;
}

// A row whose caption (set with the other fixed texts) names the field, as QFormLayout makes one from a text.
void AddRow(QFormLayout* form, QWidget* field)
{
    // Made by hand because QFormLayout creates no label for an empty text, and SetRowLabel would
    // then find nothing to fill. The buddy link is what addRow sets up itself when it is given a
    // text.
    auto* caption = new QLabel;
    caption->setBuddy(field);
    form->addRow(caption, field);
}

// Finds the caption through its field, so rows can be reordered without touching the translations.
// A field without a QLabel caption in this layout is passed over silently.
void SetRowLabel(QFormLayout* form, QWidget* field, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
        label->setText(text);
}

} // namespace

CalibrationForm BuildCalibrationForm(QWidget* window)
{
    CalibrationForm f;
    f.modeBox = Named<QComboBox>("modeBox");
    // Added without text; the translate function fills in the items by index, so mode 1 must stay
    // at index 0 and mode 2 at index 1. The item data carries the mode whatever the language.
    f.modeBox->addItem(QString(), 1);
    f.modeBox->addItem(QString(), 2);
    f.channelBox = Named<QComboBox>("channelBox");
    // The channel names are the same in every language, so they are set here once and not in the
    // translate function.
    f.channelBox->addItem(QStringLiteral("CH1"), 1);
    f.channelBox->addItem(QStringLiteral("CH2"), 2);
    f.referenceEdit = Named<QLineEdit>("referenceEdit");
    f.firstEdit = Named<QLineEdit>("firstEdit");
    f.secondEdit = Named<QLineEdit>("secondEdit");
    f.readingsBox = Named<QSpinBox>("readingsBox");
    // At least one reading, so a mean has something to be taken from.
    f.readingsBox->setRange(1, 20);
    f.readingsBox->setValue(CalibrationRun::kDefaultReadings);
    f.startButton = Named<QPushButton>("startButton");
    f.firstPointButton = Named<QPushButton>("firstPointButton");
    f.secondPointButton = Named<QPushButton>("secondPointButton");
    f.cancelButton = Named<QPushButton>("cancelButton");
    // Starts disabled, as nothing is running yet that could be cancelled.
    f.cancelButton->setEnabled(false);
    f.checkAfterBox = Named<QCheckBox>("checkAfterBox");
    f.toleranceBox = Named<QDoubleSpinBox>("toleranceBox");
    f.toleranceBox->setDecimals(2);
    // With two decimals, 0.01 is the smallest step above zero, so the tolerance cannot be set to
    // 0.
    f.toleranceBox->setRange(0.01, 10.0);
    f.toleranceBox->setSingleStep(0.05);
    f.toleranceBox->setValue(0.10);

    f.offsetLabel = ValueLabel("offsetLabel");
    f.readingsLabel = ValueLabel("readingsLabel", true);
    f.meanLabel = ValueLabel("meanLabel");
    f.spreadLabel = ValueLabel("spreadLabel");
    f.newOffsetLabel = ValueLabel("newOffsetLabel");
    f.afterLabel = ValueLabel("afterLabel");
    f.ohms1Label = ValueLabel("ohms1Label", true);
    f.ohms2Label = ValueLabel("ohms2Label", true);
    f.bBeforeLabel = ValueLabel("bBeforeLabel");
    f.newBLabel = ValueLabel("newBLabel");
    f.checkLabel = ValueLabel("checkLabel", true);
    f.statusLabel = ValueLabel("statusLabel", true);

    f.input = Named<QGroupBox>("referenceGroup");
    f.inputForm = new QFormLayout(f.input);
    // The order here is the order of the rows on screen. The list's type is spelled out because
    // the fields are of different widget classes and no common type could be deduced.
    for (QWidget* field : std::initializer_list<QWidget*>{f.modeBox, f.channelBox, f.referenceEdit, f.firstEdit,
                                                          f.secondEdit, f.readingsBox})
        AddRow(f.inputForm, field);
    f.toleranceLabel = Named<QLabel>("toleranceLabel");
    auto* tolerance = new QHBoxLayout;
    tolerance->addWidget(f.toleranceLabel);
    tolerance->addWidget(f.toleranceBox);
    tolerance->addStretch();
    // The check box takes the caption's place in this row, with the tolerance and its label beside
    // it. Its text is therefore set directly and not through SetRowLabel.
    f.inputForm->addRow(f.checkAfterBox, tolerance);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(f.startButton);
    buttons->addWidget(f.firstPointButton);
    buttons->addWidget(f.secondPointButton);
    buttons->addWidget(f.cancelButton);
    buttons->addStretch();
    // Added without a caption, so the buttons span both columns.
    f.inputForm->addRow(buttons);

    f.result = Named<QGroupBox>("resultGroup");
    f.resultForm = new QFormLayout(f.result);
    // Results appear in this order: resistances and B values of the two-point mode first, then the
    // offset, the readings and what follows from them.
    for (QLabel* field : {f.ohms1Label, f.ohms2Label, f.bBeforeLabel, f.newBLabel, f.offsetLabel, f.readingsLabel,
                          f.meanLabel, f.spreadLabel, f.newOffsetLabel, f.afterLabel, f.checkLabel})
        AddRow(f.resultForm, field);

    // Needs the rows added above: SetRowLabel looks captions up through the form layouts, and a
    // row added later would keep a blank caption.
    TranslateCalibrationForm(window, f);

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(f.input);
    layout->addWidget(f.result);
    layout->addWidget(f.statusLabel);
    // Takes up spare height below the status, so the groups keep their natural size when the
    // window grows.
    layout->addStretch();
    window->resize(440, 520);
    return f;
}

void TranslateCalibrationForm(QWidget* window, const CalibrationForm& f)
{
    window->setWindowTitle(Texts::tr("校准"));
    f.modeBox->setItemText(0, Texts::tr("一点校准（偏移值）"));
    f.modeBox->setItemText(1, Texts::tr("两点校准（B值和偏移值）"));
    f.referenceEdit->setPlaceholderText(Texts::tr("例如 25.00"));
    f.firstEdit->setPlaceholderText(Texts::tr("例如 0.00（冰水浴）"));
    f.secondEdit->setPlaceholderText(Texts::tr("例如 60.00（温水浴）"));
    // The four button texts are set before the loop below measures them. Each minimum width is the
    // text's width plus twice the font's height: 60 pixels of text in a 16 pixel font gives 92. It
    // is worked out again for each language, so it can shrink as well as grow.
    f.startButton->setText(Texts::tr("开始校准"));
    f.firstPointButton->setText(Texts::tr("取第一点"));
    f.secondPointButton->setText(Texts::tr("取第二点并写入"));
    f.cancelButton->setText(Texts::tr("取消"));
    // Room around each caption, whatever its language: the style's own margin is
    // too narrow for the longer ones.
    for (QPushButton* b : {f.startButton, f.firstPointButton, f.secondPointButton, f.cancelButton})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 2 * b->fontMetrics().height());
    f.checkAfterBox->setText(Texts::tr("校准后检查"));
    f.checkAfterBox->setToolTip(Texts::tr("校准完成后读取两个通道：传感器正常、电阻合理、温度在参考温度的容差以内"));
    f.input->setTitle(Texts::tr("参考"));
    f.result->setTitle(Texts::tr("结果"));
    // Captions are set row by row for both modes, including rows that may be hidden at the time,
    // so switching the mode needs no new translation.
    SetRowLabel(f.inputForm, f.modeBox, Texts::tr("方式"));
    SetRowLabel(f.inputForm, f.channelBox, Texts::tr("通道"));
    SetRowLabel(f.inputForm, f.referenceEdit, Texts::tr("参考温度(℃)"));
    SetRowLabel(f.inputForm, f.firstEdit, Texts::tr("第一参考温度(℃)"));
    SetRowLabel(f.inputForm, f.secondEdit, Texts::tr("第二参考温度(℃)"));
    SetRowLabel(f.inputForm, f.readingsBox, Texts::tr("读取次数"));
    f.toleranceLabel->setText(Texts::tr("容差(℃)"));
    SetRowLabel(f.resultForm, f.ohms1Label, Texts::tr("第一点电阻(Ω)"));
    SetRowLabel(f.resultForm, f.ohms2Label, Texts::tr("第二点电阻(Ω)"));
    SetRowLabel(f.resultForm, f.bBeforeLabel, Texts::tr("原B值"));
    SetRowLabel(f.resultForm, f.newBLabel, Texts::tr("新B值"));
    SetRowLabel(f.resultForm, f.offsetLabel, Texts::tr("当前偏移值"));
    SetRowLabel(f.resultForm, f.readingsLabel, Texts::tr("读数"));
    SetRowLabel(f.resultForm, f.meanLabel, Texts::tr("平均值"));
    SetRowLabel(f.resultForm, f.spreadLabel, Texts::tr("波动(最大-最小)"));
    SetRowLabel(f.resultForm, f.newOffsetLabel, Texts::tr("新偏移值"));
    SetRowLabel(f.resultForm, f.afterLabel, Texts::tr("校准后读数"));
    SetRowLabel(f.resultForm, f.checkLabel, Texts::tr("检查结果"));
}
