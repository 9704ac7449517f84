#include "CalibrationWindow.h"

#include "CalibrationReasons.h"
#include "DecimalText.h"
#include "FieldEncoding.h"
#include "LanguageChangeHook.h"
#include "ReadingText.h"

#include <QCheckBox>
#include <QCloseEvent>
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

#include <utility>

namespace {

QString Degrees(int64_t hundredths) { return QString::number(static_cast<double>(hundredths) / 100.0, 'f', 2); }

QString SignedDegrees(int64_t hundredths)
{
    return (hundredths >= 0 ? QStringLiteral("+") : QString()) + Degrees(hundredths);
}

QString Ohms(double ohms) { return QString::number(ohms, 'f', 1); }

QLabel* ValueLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLineEdit* Edit(const char* name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton* Button(const char* name)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A failure that sends nothing: such a run leaves no record unless the module answered before.
bool NothingSent(ToolRequests::Problem p)
{
    return p != ToolRequests::Problem::NoReply && p != ToolRequests::Problem::BadReply &&
           p != ToolRequests::Problem::Interrupted;
}

bool NothingSent(CalibrationRun::Failure f)
{
    using F = CalibrationRun::Failure;
    return f != F::NoReply && f != F::BadReply && f != F::Interrupted && f != F::ReadBackMismatch;
}

// "9600 8N1"; with a parity bit whose kind the shape does not say, "9600 8?1".
QString LineShapeText(const LineShape& line)
{
    const QString stop = line.stopBits == LineCode::StopBits::Two          ? QStringLiteral("2")
                         : line.stopBits == LineCode::StopBits::OneAndHalf ? QStringLiteral("1.5")
                                                                           : QStringLiteral("1");
    return QStringLiteral("%1 8%2%3").arg(line.baud).arg(line.parityBit ? u'?' : u'N').arg(stop);
}

// A record of a calibration starting now, at the station and line of the moment.
CalibrationFacts NewFacts(const QString& station, const QString& line, int channel, bool twoPoint)
{
    CalibrationFacts f;
    f.tool = QStringLiteral("zrv7716 %1").arg(QCoreApplication::applicationVersion());
    f.station = station.trimmed().toInt();
    f.line = line;
    f.channel = channel;
    f.twoPoint = twoPoint;
    return f;
}

} // namespace

CalibrationWindow::CalibrationWindow(const ToolSources& sources, QWidget* parent)
    : QWidget(parent, Qt::Window), stationText(sources.stationText)
{
    setObjectName(QStringLiteral("CalibrationWindow"));
    setWindowTitle(tr("校准"));
    run = std::make_unique<CalibrationRun>(sources);
    twoPoint = std::make_unique<TwoPointRun>(sources);
    check = std::make_unique<ModuleCheckRun>(sources);
    // The record's line settings, until the main window gives its own words for them.
    if (sources.lineShape)
        lineText = [shape = sources.lineShape] { return LineShapeText(shape()); };

    modeBox = new QComboBox;
    modeBox->setObjectName(QStringLiteral("modeBox"));
    modeBox->addItem(tr("一点校准（偏移值）"), 1);
    modeBox->addItem(tr("两点校准（B值和偏移值）"), 2);
    channelBox = new QComboBox;
    channelBox->setObjectName(QStringLiteral("channelBox"));
    channelBox->addItem(QStringLiteral("CH1"), 1);
    channelBox->addItem(QStringLiteral("CH2"), 2);
    referenceEdit = Edit("referenceEdit");
    referenceEdit->setPlaceholderText(tr("例如 25.00"));
    firstEdit = Edit("firstEdit");
    secondEdit = Edit("secondEdit");
    readingsBox = new QSpinBox;
    readingsBox->setObjectName(QStringLiteral("readingsBox"));
    readingsBox->setRange(1, 20);
    readingsBox->setValue(CalibrationRun::kDefaultReadings);
    startButton = new QPushButton(tr("开始校准"));
    startButton->setObjectName(QStringLiteral("startButton"));
    firstPointButton = Button("firstPointButton");
    secondPointButton = Button("secondPointButton");
    cancelButton = new QPushButton(tr("取消"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setEnabled(false);
    checkAfterBox = new QCheckBox;
    checkAfterBox->setObjectName(QStringLiteral("checkAfterBox"));
    toleranceBox = new QDoubleSpinBox;
    toleranceBox->setObjectName(QStringLiteral("toleranceBox"));
    toleranceBox->setDecimals(2);
    toleranceBox->setRange(0.01, 10.0);
    toleranceBox->setSingleStep(0.05);
    toleranceBox->setValue(0.10);

    offsetLabel = ValueLabel("offsetLabel");
    readingsLabel = ValueLabel("readingsLabel");
    readingsLabel->setWordWrap(true);
    meanLabel = ValueLabel("meanLabel");
    spreadLabel = ValueLabel("spreadLabel");
    newOffsetLabel = ValueLabel("newOffsetLabel");
    afterLabel = ValueLabel("afterLabel");
    ohms1Label = ValueLabel("ohms1Label");
    ohms1Label->setWordWrap(true);
    ohms2Label = ValueLabel("ohms2Label");
    ohms2Label->setWordWrap(true);
    bBeforeLabel = ValueLabel("bBeforeLabel");
    newBLabel = ValueLabel("newBLabel");
    checkLabel = ValueLabel("checkLabel");
    checkLabel->setWordWrap(true);
    statusLabel = ValueLabel("statusLabel");
    statusLabel->setWordWrap(true);

    auto* input = new QGroupBox(tr("参考"));
    inputForm = new QFormLayout(input);
    inputForm->addRow(tr("方式"), modeBox);
    inputForm->addRow(tr("通道"), channelBox);
    inputForm->addRow(tr("参考温度(℃)"), referenceEdit);
    inputForm->addRow(tr("第一参考温度(℃)"), firstEdit);
    inputForm->addRow(tr("第二参考温度(℃)"), secondEdit);
    inputForm->addRow(tr("读取次数"), readingsBox);
    auto* toleranceLabel = new QLabel(tr("容差(℃)"));
    auto* tolerance = new QHBoxLayout;
    tolerance->addWidget(toleranceLabel);
    tolerance->addWidget(toleranceBox);
    tolerance->addStretch();
    inputForm->addRow(checkAfterBox, tolerance);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(firstPointButton);
    buttons->addWidget(secondPointButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    inputForm->addRow(buttons);

    auto* result = new QGroupBox(tr("结果"));
    resultForm = new QFormLayout(result);
    resultForm->addRow(tr("第一点电阻(Ω)"), ohms1Label);
    resultForm->addRow(tr("第二点电阻(Ω)"), ohms2Label);
    resultForm->addRow(tr("原B值"), bBeforeLabel);
    resultForm->addRow(tr("新B值"), newBLabel);
    resultForm->addRow(tr("当前偏移值"), offsetLabel);
    resultForm->addRow(tr("读数"), readingsLabel);
    resultForm->addRow(tr("平均值"), meanLabel);
    resultForm->addRow(tr("波动(最大-最小)"), spreadLabel);
    resultForm->addRow(tr("新偏移值"), newOffsetLabel);
    resultForm->addRow(tr("校准后读数"), afterLabel);
    resultForm->addRow(tr("检查结果"), checkLabel);

    // The fixed texts, again in the new language on every language change.
    OnLanguageChange(this, [this, input, result, toleranceLabel] {
        setWindowTitle(tr("校准"));
        modeBox->setItemText(0, tr("一点校准（偏移值）"));
        modeBox->setItemText(1, tr("两点校准（B值和偏移值）"));
        referenceEdit->setPlaceholderText(tr("例如 25.00"));
        firstEdit->setPlaceholderText(tr("例如 0.00（冰水浴）"));
        secondEdit->setPlaceholderText(tr("例如 60.00（温水浴）"));
        startButton->setText(tr("开始校准"));
        firstPointButton->setText(tr("取第一点"));
        secondPointButton->setText(tr("取第二点并写入"));
        cancelButton->setText(tr("取消"));
        checkAfterBox->setText(tr("校准后检查"));
        checkAfterBox->setToolTip(tr("校准完成后读取两个通道：传感器正常、电阻合理、温度在参考温度的容差以内"));
        input->setTitle(tr("参考"));
        result->setTitle(tr("结果"));
        auto rowLabel = [](QFormLayout* form, QWidget* field, const QString& text) {
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
                label->setText(text);
        };
        rowLabel(inputForm, modeBox, tr("方式"));
        rowLabel(inputForm, channelBox, tr("通道"));
        rowLabel(inputForm, referenceEdit, tr("参考温度(℃)"));
        rowLabel(inputForm, firstEdit, tr("第一参考温度(℃)"));
        rowLabel(inputForm, secondEdit, tr("第二参考温度(℃)"));
        rowLabel(inputForm, readingsBox, tr("读取次数"));
        toleranceLabel->setText(tr("容差(℃)"));
        rowLabel(resultForm, ohms1Label, tr("第一点电阻(Ω)"));
        rowLabel(resultForm, ohms2Label, tr("第二点电阻(Ω)"));
        rowLabel(resultForm, bBeforeLabel, tr("原B值"));
        rowLabel(resultForm, newBLabel, tr("新B值"));
        rowLabel(resultForm, offsetLabel, tr("当前偏移值"));
        rowLabel(resultForm, readingsLabel, tr("读数"));
        rowLabel(resultForm, meanLabel, tr("平均值"));
        rowLabel(resultForm, spreadLabel, tr("波动(最大-最小)"));
        rowLabel(resultForm, newOffsetLabel, tr("新偏移值"));
        rowLabel(resultForm, afterLabel, tr("校准后读数"));
        rowLabel(resultForm, checkLabel, tr("检查结果"));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(input);
    layout->addWidget(result);
    layout->addWidget(statusLabel);
    layout->addStretch();

    connect(modeBox, &QComboBox::currentIndexChanged, this, &CalibrationWindow::ShowMode);
    connect(channelBox, &QComboBox::currentIndexChanged, this, [this] {
        // A first bath belongs to its channel.
        twoPoint->ForgetFirstPoint();
        ohms1Label->clear();
        Finish();
    });
    connect(startButton, &QPushButton::clicked, this, &CalibrationWindow::Start);
    connect(referenceEdit, &QLineEdit::returnPressed, this, &CalibrationWindow::Start);
    connect(firstPointButton, &QPushButton::clicked, this, &CalibrationWindow::TakeFirstPoint);
    connect(secondPointButton, &QPushButton::clicked, this, &CalibrationWindow::TakeSecondPoint);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        const bool checking = check->Running();
        run->Cancel();
        twoPoint->Cancel();
        check->Cancel();
        SetStatus([] { return tr("已取消"); }, true);
        // A calibration that reached the module and was stopped is a FAIL on record.
        if (recordable && (facts.moduleId || facts.offsetBefore || checking)) {
            facts.passed = false;
            facts.reason = checking ? QStringLiteral("check: cancelled by the operator")
                                    : QStringLiteral("cancelled by the operator");
            KeepRecord();
        }
        facts = {};
        recordable = false;
        beforeCheck = nullptr;
        Finish();
    });

    // The one-point stage shows its way alike whether it runs alone or after B.
    for (CalibrationRun* r : {run.get(), &twoPoint->OffsetRun()}) {
        connect(r, &CalibrationRun::StepStarted, this, [this](CalibrationRun::Step step) {
            offsetStep = step;
            SetStatus([this, step] { return StepText(step); }, false);
        });
        connect(r, &CalibrationRun::IdRead, this, [this](int id) { facts.moduleId = id; });
        connect(r, &CalibrationRun::OffsetRead, this, [this](const QString& text) {
            offsetLabel->setText(text);
            facts.offsetBefore = OffsetRegister(text);
            facts.offsetAfter = facts.offsetBefore;
        });
        connect(r, &CalibrationRun::ReadingTaken, this, [this](int, const Reading& reading) {
            readings << reading;
            ShowReadings();
        });
        connect(r, &CalibrationRun::Calculated, this, [this](const CalibrationResult& c) {
            meanLabel->setText(Degrees(c.mean));
            spreadLabel->setText(Degrees(c.spread));
            newOffsetLabel->setText(ComputedOffsetText(c));
        });
    }
    connect(run.get(), &CalibrationRun::Done, this, [this](const QString& offset, const Reading& after) {
        afterLabel->setText(ShownText(after));
        SetStatus([offset] { return tr("校准完成：新偏移值 %1 已写入并读回确认").arg(offset); }, false);
        facts.offsetAfter = OffsetRegister(offset);
        CalibrationEnded(true, QString(), facts.reference2.value_or(0));
    });
    connect(run.get(), &CalibrationRun::Failed, this, &CalibrationWindow::ShowFailure);

    // Two points.
    connect(twoPoint.get(), &TwoPointRun::StepStarted, this, [this](TwoPointRun::Step step) {
        if (step != TwoPointRun::Step::Offset)
            SetStatus([this, step] { return TwoPointStepText(step); }, false);
        if (step == TwoPointRun::Step::WriteB)
            facts.bAfter.reset(); // unknown until read back
    });
    connect(twoPoint.get(), &TwoPointRun::IdRead, this, [this](int id) { facts.moduleId = id; });
    connect(twoPoint.get(), &TwoPointRun::ResistanceTaken, this, [this](int index, int ohms) {
        QLabel* label = twoPoint->First() ? ohms2Label : ohms1Label;
        label->setText(index == 1 ? QString::number(ohms)
                                  : label->text() + QStringLiteral(", ") + QString::number(ohms));
    });
    connect(twoPoint.get(), &TwoPointRun::FirstPointTaken, this, [this](double ohms) {
        ohms1Label->setText(Ohms(ohms));
        const QString bath = Degrees(twoPoint->First()->hundredths);
        SetStatus(
            [bath] {
                return tr("第一点已取（%1 "
                          "℃）。请把传感器放入第二参考温度的浴槽，等温度稳定后输入温度并点击“取第二点并写入”")
                    .arg(bath);
            },
            false);
        Finish();
    });
    connect(twoPoint.get(), &TwoPointRun::Calculated, this, [this](const TwoPointResult& r) {
        ohms2Label->setText(Ohms(r.meanOhms2));
        facts.ohms2 = r.meanOhms2;
        newBLabel->setText(r.error == TwoPointError::None ? QString::number(r.bRegister)
                                                          : QString::number(qRound64(r.bValue)));
    });
    connect(twoPoint.get(), &TwoPointRun::BValueRead, this, [this](int before) {
        bBeforeLabel->setText(QString::number(before));
        facts.bBefore = facts.bAfter = before;
    });
    connect(twoPoint.get(), &TwoPointRun::Done, this, [this](int b, const QString& offset, const Reading& after) {
        afterLabel->setText(ShownText(after));
        SetStatus([b, offset] { return tr("两点校准完成：B值 %1、偏移值 %2 已写入并读回确认").arg(b).arg(offset); },
                  false);
        facts.bAfter = b;
        facts.offsetAfter = OffsetRegister(offset);
        CalibrationEnded(true, QString(), facts.reference2.value_or(0));
    });
    connect(twoPoint.get(), &TwoPointRun::Failed, this, [this](TwoPointRun::Failure f, const TwoPointResult& r) {
        const TwoPointRun::Outcome outcome = twoPoint->LastOutcome();
        const TwoPointRun::Step at = twoPoint->FailedStep();
        SetStatus([this, f, r] { return TwoPointFailureText(f, r); }, true);
        const bool firstBath = !facts.twoPoint || !facts.reference1;
        if (f == TwoPointRun::Failure::Offset) {
            facts.bAfter = outcome.bAfter;
            if (offsetStep == CalibrationRun::Step::WriteOffset || offsetStep == CalibrationRun::Step::ReadBack)
                facts.offsetAfter.reset(); // written, not confirmed
            else if (offsetStep == CalibrationRun::Step::ReadAfter)
                facts.offsetAfter = outcome.offsetResult.newOffset;
        } else if (at == TwoPointRun::Step::ReadBackB) {
            facts.bAfter = outcome.bAfter;
        }
        const bool reached =
            facts.moduleId || (f == TwoPointRun::Failure::Line && !NothingSent(twoPoint->LastProblem()));
        if (firstBath || !reached) {
            facts = {};
            recordable = false;
            Finish();
            return;
        }
        CalibrationEnded(false, TwoPointReason(f, outcome, twoPoint->LastProblem()), 0);
    });

    // The check after a calibration.
    connect(check.get(), &ModuleCheckRun::Done, this, [this](const ChannelCheck& c1, const ChannelCheck& c2) {
        checkText = [this, c1, c2] { return CheckText(c1, c2); };
        checkLabel->setText(checkText());
        const bool passed = c1.verdict == ChannelVerdict::Pass && c2.verdict == ChannelVerdict::Pass;
        checkLabel->setStyleSheet(passed ? QString() : QStringLiteral("color: #b00000;"));
        CheckEnded(passed, CheckReason(c1, c2, facts.reference2.value_or(0)));
    });
    connect(check.get(), &ModuleCheckRun::Failed, this, [this](ToolRequests::Problem p) {
        checkText = [this, p] { return tr("检查未完成：%1").arg(ProblemText(p)); };
        checkLabel->setText(checkText());
        checkLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
        CheckEnded(false, QStringLiteral("check: ") + RequestProblemReason(p));
    });

    ShowMode();
    resize(440, 520);
}

CalibrationWindow::~CalibrationWindow() = default;

void CalibrationWindow::SetRecordSink(RecordSink s)
{
    sink = std::move(s);
    // The record names the module: each run starts by reading its ID.
    run->SetReadsIdFirst(static_cast<bool>(sink));
}

void CalibrationWindow::SetLineText(std::function<QString()> text) { lineText = std::move(text); }

QString ComputedOffsetText(const CalibrationResult& result)
{
    // Out of range the register cannot hold it: the value worked out is shown as it is.
    if (result.error == CalibrationError::OutOfRange)
        return QString::number(static_cast<double>(result.newOffset) / 100.0, 'f', 2);
    return OffsetText(result.newOffset);
}

bool CalibrationWindow::TwoPointMode() const { return modeBox->currentData().toInt() == 2; }

void CalibrationWindow::ShowMode()
{
    const bool two = TwoPointMode();
    inputForm->setRowVisible(referenceEdit, !two);
    inputForm->setRowVisible(firstEdit, two);
    inputForm->setRowVisible(secondEdit, two);
    for (QLabel* l : {ohms1Label, ohms2Label, bBeforeLabel, newBLabel})
        resultForm->setRowVisible(l, two);
    startButton->setVisible(!two);
    firstPointButton->setVisible(two);
    secondPointButton->setVisible(two);
    twoPoint->ForgetFirstPoint();
    ClearResults();
    ohms1Label->clear();
    Finish();
}

void CalibrationWindow::ShowReadings()
{
    QStringList texts;
    for (const Reading& r : readings)
        texts << ShownText(r);
    readingsLabel->setText(texts.join(QStringLiteral(", ")));
}

void CalibrationWindow::ClearResults()
{
    readings.clear();
    for (QLabel* l : {offsetLabel, readingsLabel, meanLabel, spreadLabel, newOffsetLabel, afterLabel, ohms2Label,
                      bBeforeLabel, newBLabel, checkLabel})
        l->clear();
    checkText = nullptr;
    offsetStep = CalibrationRun::Step::Idle;
}

void CalibrationWindow::Start()
{
    if (run->Running() || twoPoint->Running() || check->Running() || TwoPointMode())
        return;
    ClearResults();
    Busy();
    facts = NewFacts(stationText(), lineText ? lineText() : QString(), channelBox->currentData().toInt(), false);
    facts.reference2 = ScaledDecimal(referenceEdit->text(), 2);
    recordable = true;
    run->Start(channelBox->currentData().toInt(), referenceEdit->text(), readingsBox->value());
}

void CalibrationWindow::TakeFirstPoint()
{
    if (run->Running() || twoPoint->Running() || check->Running())
        return;
    ClearResults();
    ohms1Label->clear();
    Busy();
    facts = {};
    recordable = false; // the first bath writes nothing: no record
    twoPoint->TakeFirstPoint(channelBox->currentData().toInt(), firstEdit->text(), readingsBox->value());
}

void CalibrationWindow::TakeSecondPoint()
{
    if (run->Running() || twoPoint->Running() || check->Running())
        return;
    ClearResults();
    Busy();
    facts = NewFacts(stationText(), lineText ? lineText() : QString(), channelBox->currentData().toInt(), true);
    if (const auto& first = twoPoint->First()) {
        facts.reference1 = first->hundredths;
        facts.ohms1 = MeanResistance(first->resistances);
        facts.moduleId.reset();
    }
    facts.reference2 = ScaledDecimal(secondEdit->text(), 2);
    recordable = true;
    twoPoint->TakeSecondPoint(secondEdit->text(), readingsBox->value());
}

void CalibrationWindow::Busy()
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{startButton, firstPointButton, secondPointButton, channelBox, modeBox})
        w->setEnabled(false);
    cancelButton->setEnabled(true);
}

void CalibrationWindow::Finish()
{
    startButton->setEnabled(true);
    firstPointButton->setEnabled(true);
    // The second bath needs the first.
    secondPointButton->setEnabled(twoPoint->First().has_value());
    cancelButton->setEnabled(false);
    channelBox->setEnabled(true);
    modeBox->setEnabled(true);
}

void CalibrationWindow::CalibrationEnded(bool passed, const QString& reason, int64_t bath)
{
    facts.passed = passed;
    facts.reason = reason;
    if (passed && checkAfterBox->isChecked()) {
        beforeCheck = statusText;
        const auto previous = statusText;
        SetStatus([previous] { return previous() + u'\n' + tr("正在检查…"); }, false);
        check->Start(bath, qRound64(toleranceBox->value() * 100.0), readingsBox->value());
        return;
    }
    KeepRecord();
    Finish();
}

void CalibrationWindow::CheckEnded(bool passed, const QString& reason)
{
    // The calibration's own status stays; the check's verdict is in its row.
    if (beforeCheck)
        SetStatus(std::exchange(beforeCheck, nullptr), !passed);
    if (!passed) {
        facts.passed = false;
        facts.reason = reason;
    }
    KeepRecord();
    Finish();
}

void CalibrationWindow::KeepRecord()
{
    if (!sink || !std::exchange(recordable, false))
        return;
    const KeepOutcome kept = sink(CalibrationRecord(facts));
    const auto previous = statusText;
    const bool problem = statusProblem || !kept.stored;
    std::function<QString()> said;
    if (kept.stored)
        said = [] { return tr("记录已保存"); };
    else if (kept.queued)
        said = [why = kept.why] { return tr("记录未保存（%1），已放入本地队列，下次保存记录时发送").arg(why); };
    else
        said = [why = kept.why] { return tr("记录未保存：%1").arg(why); };
    SetStatus([previous, said] { return previous ? previous() + u'\n' + said() : said(); }, problem);
}

QString CalibrationWindow::StepText(CalibrationRun::Step step) const
{
    switch (step) {
    case CalibrationRun::Step::ReadId: return tr("正在读取模块ID…");
    case CalibrationRun::Step::ReadOffset: return tr("正在读取偏移值…");
    case CalibrationRun::Step::ReadChannel: return tr("正在读取温度…");
    case CalibrationRun::Step::WriteOffset: return tr("正在写入新偏移值…");
    case CalibrationRun::Step::ReadBack: return tr("正在读回偏移值…");
    case CalibrationRun::Step::ReadAfter: return tr("正在读取校准后的温度…");
    case CalibrationRun::Step::Idle: break;
    }
    return QString();
}

QString CalibrationWindow::TwoPointStepText(TwoPointRun::Step step) const
{
    switch (step) {
    case TwoPointRun::Step::ReadId: return tr("正在读取模块ID…");
    case TwoPointRun::Step::ReadResistance: return tr("正在读取电阻…");
    case TwoPointRun::Step::ReadB: return tr("正在读取B值…");
    case TwoPointRun::Step::WriteB: return tr("正在写入新B值…");
    case TwoPointRun::Step::ReadBackB: return tr("正在读回B值…");
    case TwoPointRun::Step::Offset:
    case TwoPointRun::Step::Idle: break;
    }
    return QString();
}

void CalibrationWindow::ShowFailure(CalibrationRun::Failure failure, const CalibrationResult& result)
{
    SetStatus([this, failure, result] { return FailureText(failure, result); }, true);
    // What the module holds now: unchanged before the write, unknown once it went
    // out unconfirmed, the new offset once read back.
    if (offsetStep == CalibrationRun::Step::WriteOffset || offsetStep == CalibrationRun::Step::ReadBack)
        facts.offsetAfter.reset();
    else if (offsetStep == CalibrationRun::Step::ReadAfter)
        facts.offsetAfter = static_cast<int>(result.newOffset);
    if (!facts.moduleId && !facts.offsetBefore && NothingSent(failure)) {
        facts = {};
        recordable = false;
        Finish();
        return;
    }
    CalibrationEnded(false, OnePointReason(failure, result), 0);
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

QString CalibrationWindow::ProblemText(ToolRequests::Problem problem) const
{
    switch (problem) {
    case ToolRequests::Problem::BadStation: return tr("地址格式错误，应为0~255的整数");
    case ToolRequests::Problem::PortClosed: return tr("串口未打开");
    case ToolRequests::Problem::DeviceGone: return tr("设备已断开：请等它回来后再试");
    case ToolRequests::Problem::SearchRunning: return tr("自动查找进行中，请稍后再试");
    case ToolRequests::Problem::NoReply: return tr("模块没有回复");
    case ToolRequests::Problem::BadValue:
    case ToolRequests::Problem::BadReply: return tr("模块回复无效");
    case ToolRequests::Problem::Interrupted: return tr("被主窗口的请求打断，请重试");
    case ToolRequests::Problem::None: break;
    }
    return QString();
}

QString CalibrationWindow::TwoPointFailureText(TwoPointRun::Failure failure, const TwoPointResult& result) const
{
    const TwoPointRun::Outcome& outcome = twoPoint->LastOutcome();
    switch (failure) {
    case TwoPointRun::Failure::None: break;
    case TwoPointRun::Failure::Reference: return tr("参考温度格式错误，应为数值，例如 25.00");
    case TwoPointRun::Failure::NoFirstPoint: return tr("请先在第一参考温度取第一点");
    case TwoPointRun::Failure::OtherModule:
        return tr("这台模块（ID %1）不是取第一点的模块（ID %2），未写入")
            .arg(outcome.id.value_or(0))
            .arg(twoPoint->First() ? twoPoint->First()->id : 0);
    case TwoPointRun::Failure::Line: {
        const TwoPointRun::Step at = twoPoint->FailedStep();
        if (at == TwoPointRun::Step::WriteB || at == TwoPointRun::Step::ReadBackB)
            return tr("%1；新B值可能已写入，请读取B值确认").arg(ProblemText(twoPoint->LastProblem()));
        return tr("%1，未写入").arg(ProblemText(twoPoint->LastProblem()));
    }
    case TwoPointRun::Failure::ReadBackMismatch:
        return tr("读回的B值 %1 与写入的 %2 不一致").arg(outcome.bAfter.value_or(0)).arg(outcome.result.bRegister);
    case TwoPointRun::Failure::Offset:
        return tr("B值 %1 已写入并读回确认；偏移值未完成：%2")
            .arg(outcome.result.bRegister)
            .arg(FailureText(outcome.offsetFailure, outcome.offsetResult));
    case TwoPointRun::Failure::Calculation:
        switch (result.error) {
        case TwoPointError::None:
        case TwoPointError::NoReadings: return tr("没有读数，未写入");
        case TwoPointError::TemperatureNotPhysical: return tr("参考温度不能低于绝对零度（-273.15 ℃），未写入");
        case TwoPointError::SameTemperature:
            return tr("两个参考温度相同，未写入：两点校准需要相差至少 %1 ℃ 的两个浴槽").arg(kMinimumSeparationKelvin);
        case TwoPointError::PointsTooClose:
            return tr("两个参考温度相差不到 %1 ℃，算出的B值主要是读数噪声，未写入").arg(kMinimumSeparationKelvin);
        case TwoPointError::SensorFault: return tr("传感器错误（开路或超过 65534 Ω），未写入");
        case TwoPointError::ResistanceNotPositive: return tr("传感器短路（0 Ω），未写入");
        case TwoPointError::ResistanceUnchanged: return tr("两点的电阻相同，未写入：传感器是否在浴槽中？");
        case TwoPointError::OutOfRange:
            return tr("B值 %1 超出范围 %2~%3，未写入")
                .arg(qRound64(result.bValue))
                .arg(kBValueRegisterMin)
                .arg(kBValueRegisterMax);
        }
        break;
    }
    return QString();
}

QString CalibrationWindow::CheckText(const ChannelCheck& channel1, const ChannelCheck& channel2) const
{
    QStringList parts;
    bool passed = true;
    for (const auto& [name, c] :
         {std::pair{QStringLiteral("CH1"), channel1}, std::pair{QStringLiteral("CH2"), channel2}}) {
        switch (c.verdict) {
        case ChannelVerdict::Pass:
            parts << tr("%1 合格（%2 ℃，偏差 %3）")
                         .arg(name, Degrees(c.meanHundredths), SignedDegrees(c.deviationHundredths));
            continue;
        case ChannelVerdict::NoReadings: parts << tr("%1 没有读数").arg(name); break;
        case ChannelVerdict::SensorFault: parts << tr("%1 传感器错误").arg(name); break;
        case ChannelVerdict::ResistanceImplausible:
            parts << tr("%1 电阻不在 %2~%3 Ω 之间").arg(name).arg(kPlausibleOhmsMin).arg(kPlausibleOhmsMax);
            break;
        case ChannelVerdict::OutsideTolerance:
            parts << tr("%1 超出容差（%2 ℃，偏差 %3）")
                         .arg(name, Degrees(c.meanHundredths), SignedDegrees(c.deviationHundredths));
            break;
        }
        passed = false;
    }
    return (passed ? tr("PASS：") : tr("FAIL：")) + parts.join(tr("；"));
}

void CalibrationWindow::SetStatus(std::function<QString()> text, bool problem)
{
    statusText = std::move(text);
    statusProblem = problem;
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
        if (checkText)
            checkLabel->setText(checkText());
    }
    QWidget::changeEvent(event);
}

void CalibrationWindow::closeEvent(QCloseEvent* event)
{
    run->Cancel();
    twoPoint->Cancel();
    check->Cancel();
    Finish();
    QWidget::closeEvent(event);
}
