#include "CalibrationWindow.h"

#include "LanguageChangeHook.h"
#include "ReadingText.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString Degrees(int64_t hundredths) { return QString::number(static_cast<double>(hundredths) / 100.0, 'f', 2); }

QLabel* ValueLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CalibrationWindow::CalibrationWindow(const ToolSources& sources, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CalibrationWindow"));
    setWindowTitle(tr("校准"));
    run = std::make_unique<CalibrationRun>(sources);

    channelBox = new QComboBox;
    channelBox->setObjectName(QStringLiteral("channelBox"));
    channelBox->addItem(QStringLiteral("CH1"), 1);
    channelBox->addItem(QStringLiteral("CH2"), 2);
    referenceEdit = new QLineEdit;
    referenceEdit->setObjectName(QStringLiteral("referenceEdit"));
    referenceEdit->setPlaceholderText(tr("例如 25.00"));
    readingsBox = new QSpinBox;
    readingsBox->setObjectName(QStringLiteral("readingsBox"));
    readingsBox->setRange(1, 20);
    readingsBox->setValue(CalibrationRun::kDefaultReadings);
    startButton = new QPushButton(tr("开始校准"));
    startButton->setObjectName(QStringLiteral("startButton"));
    cancelButton = new QPushButton(tr("取消"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setEnabled(false);

    offsetLabel = ValueLabel("offsetLabel");
    readingsLabel = ValueLabel("readingsLabel");
    readingsLabel->setWordWrap(true);
    meanLabel = ValueLabel("meanLabel");
    spreadLabel = ValueLabel("spreadLabel");
    newOffsetLabel = ValueLabel("newOffsetLabel");
    afterLabel = ValueLabel("afterLabel");
    statusLabel = ValueLabel("statusLabel");
    statusLabel->setWordWrap(true);

    auto* input = new QGroupBox(tr("参考"));
    auto* inputForm = new QFormLayout(input);
    inputForm->addRow(tr("通道"), channelBox);
    inputForm->addRow(tr("参考温度(℃)"), referenceEdit);
    inputForm->addRow(tr("读取次数"), readingsBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    inputForm->addRow(buttons);

    auto* result = new QGroupBox(tr("结果"));
    auto* resultForm = new QFormLayout(result);
    resultForm->addRow(tr("当前偏移值"), offsetLabel);
    resultForm->addRow(tr("读数"), readingsLabel);
    resultForm->addRow(tr("平均值"), meanLabel);
    resultForm->addRow(tr("波动(最大-最小)"), spreadLabel);
    resultForm->addRow(tr("新偏移值"), newOffsetLabel);
    resultForm->addRow(tr("校准后读数"), afterLabel);

    // The fixed texts, again in the new language on every language change.
    OnLanguageChange(this, [this, input, inputForm, result, resultForm] {
        setWindowTitle(tr("校准"));
        referenceEdit->setPlaceholderText(tr("例如 25.00"));
        startButton->setText(tr("开始校准"));
        cancelButton->setText(tr("取消"));
        input->setTitle(tr("参考"));
        result->setTitle(tr("结果"));
        auto rowLabel = [](QFormLayout* form, QWidget* field, const QString& text) {
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
                label->setText(text);
        };
        rowLabel(inputForm, channelBox, tr("通道"));
        rowLabel(inputForm, referenceEdit, tr("参考温度(℃)"));
        rowLabel(inputForm, readingsBox, tr("读取次数"));
        rowLabel(resultForm, offsetLabel, tr("当前偏移值"));
        rowLabel(resultForm, readingsLabel, tr("读数"));
        rowLabel(resultForm, meanLabel, tr("平均值"));
        rowLabel(resultForm, spreadLabel, tr("波动(最大-最小)"));
        rowLabel(resultForm, newOffsetLabel, tr("新偏移值"));
        rowLabel(resultForm, afterLabel, tr("校准后读数"));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(input);
    layout->addWidget(result);
    layout->addWidget(statusLabel);
    layout->addStretch();

    connect(startButton, &QPushButton::clicked, this, &CalibrationWindow::Start);
    connect(referenceEdit, &QLineEdit::returnPressed, this, &CalibrationWindow::Start);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        run->Cancel();
        SetStatus([] { return tr("已取消"); }, true);
        Finish();
    });
    connect(run.get(), &CalibrationRun::StepStarted, this,
            [this](CalibrationRun::Step step) { SetStatus([this, step] { return StepText(step); }, false); });
    connect(run.get(), &CalibrationRun::OffsetRead, offsetLabel, &QLabel::setText);
    connect(run.get(), &CalibrationRun::ReadingTaken, this, [this](int, const Reading& reading) {
        readings << reading;
        ShowReadings();
    });
    connect(run.get(), &CalibrationRun::Calculated, this, [this](const CalibrationResult& r) {
        meanLabel->setText(Degrees(r.mean));
        spreadLabel->setText(Degrees(r.spread));
        newOffsetLabel->setText(ComputedOffsetText(r));
    });
    connect(run.get(), &CalibrationRun::Done, this, [this](const QString& offset, const Reading& after) {
        afterLabel->setText(ShownText(after));
        SetStatus([offset] { return tr("校准完成：新偏移值 %1 已写入并读回确认").arg(offset); }, false);
        Finish();
    });
    connect(run.get(), &CalibrationRun::Failed, this, &CalibrationWindow::ShowFailure);
    resize(420, 380);
}

CalibrationWindow::~CalibrationWindow() = default;

QString ComputedOffsetText(const CalibrationResult& result)
{
    // Out of range the register cannot hold it: the value worked out is shown as it is.
    if (result.error == CalibrationError::OutOfRange)
        return QString::number(static_cast<double>(result.newOffset) / 100.0, 'f', 2);
    return OffsetText(result.newOffset);
}

void CalibrationWindow::ShowReadings()
{
    QStringList texts;
    for (const Reading& r : readings)
        texts << ShownText(r);
    readingsLabel->setText(texts.join(QStringLiteral(", ")));
}

void CalibrationWindow::Start()
{
    if (run->Running())
        return;
    readings.clear();
    for (QLabel* l : {offsetLabel, readingsLabel, meanLabel, spreadLabel, newOffsetLabel, afterLabel})
        l->clear();
    startButton->setEnabled(false);
    cancelButton->setEnabled(true);
    channelBox->setEnabled(false);
    run->Start(channelBox->currentData().toInt(), referenceEdit->text(), readingsBox->value());
}

void CalibrationWindow::Finish()
{
    startButton->setEnabled(true);
    cancelButton->setEnabled(false);
    channelBox->setEnabled(true);
}

QString CalibrationWindow::StepText(CalibrationRun::Step step) const
{
    switch (step) {
    case CalibrationRun::Step::ReadOffset: return tr("正在读取偏移值…");
    case CalibrationRun::Step::ReadChannel: return tr("正在读取温度…");
    case CalibrationRun::Step::WriteOffset: return tr("正在写入新偏移值…");
    case CalibrationRun::Step::ReadBack: return tr("正在读回偏移值…");
    case CalibrationRun::Step::ReadAfter: return tr("正在读取校准后的温度…");
    case CalibrationRun::Step::Idle: break;
    }
    return QString();
}

void CalibrationWindow::ShowFailure(CalibrationRun::Failure failure, const CalibrationResult& result)
{
    SetStatus([this, failure, result] { return FailureText(failure, result); }, true);
    Finish();
}

QString CalibrationWindow::FailureText(CalibrationRun::Failure failure, const CalibrationResult& result) const
{
    QString text;
    switch (failure) {
    case CalibrationRun::Failure::Calculation:
        switch (result.error) {
        case CalibrationError::ReferenceNotNumber: text = tr("参考温度格式错误，应为数值，例如 25.00"); break;
        case CalibrationError::SensorError: text = tr("传感器错误，未写入"); break;
        case CalibrationError::OutOfRange:
            text = tr("新偏移值 %1 超出范围 -327.68~327.67，未写入").arg(ComputedOffsetText(result));
            break;
        case CalibrationError::NoReadings:
        case CalibrationError::None: text = tr("没有读数，未写入"); break;
        }
        break;
    case CalibrationRun::Failure::BadStation: text = tr("地址格式错误，应为0~255的整数"); break;
    case CalibrationRun::Failure::PortClosed: text = tr("串口未打开"); break;
    case CalibrationRun::Failure::DeviceGone: text = tr("设备已断开：请等它回来后再试"); break;
    case CalibrationRun::Failure::SearchRunning: text = tr("自动查找进行中，请稍后再试"); break;
    case CalibrationRun::Failure::NoReply: text = tr("模块没有回复"); break;
    case CalibrationRun::Failure::BadReply: text = tr("模块回复无效"); break;
    case CalibrationRun::Failure::Interrupted: text = tr("被主窗口的请求打断，请重试"); break;
    case CalibrationRun::Failure::ReadBackMismatch: text = tr("读回的偏移值与写入的不一致"); break;
    case CalibrationRun::Failure::None: break;
    }
    return text;
}

void CalibrationWindow::SetStatus(std::function<QString()> text, bool problem)
{
    statusText = std::move(text);
    statusLabel->setText(statusText());
    statusLabel->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
}

void CalibrationWindow::changeEvent(QEvent* event)
{
    // The status and the readings are set again in the new language, like the window's captions.
    if (event->type() == QEvent::LanguageChange) {
        if (statusText)
            statusLabel->setText(statusText());
        if (!readings.isEmpty())
            ShowReadings();
    }
    QWidget::changeEvent(event);
}

void CalibrationWindow::closeEvent(QCloseEvent* event)
{
    run->Cancel();
    Finish();
    QWidget::closeEvent(event);
}
