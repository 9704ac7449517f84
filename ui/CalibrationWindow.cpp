/*
 * Drives a calibration from the operator's clicks to its record. Start, TakeFirstPoint and
 * TakeSecondPoint lock the controls with Busy, start a run object and return; the run's signals
 * then fill in the labels, the status and the shared facts. A success goes through
 * CalibrationEnded, optionally through the check and CheckEnded, and then to KeepRecord and
 * Finish; a failure skips the check, and leaves no record if the module was never reached. Text is
 * held as functions rather than strings, so that a language change can produce it again.
 */
#include "CalibrationWindow.h"

#include "AloneOnLine.h"
#include "CalibrationReasons.h"
#include "DecimalText.h"
#include "FieldEncoding.h"
#include "ReadingText.h"
#include "ToolFailureText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <utility>

namespace {

QString Degrees(int64_t hundredths) { return HundredthsText(hundredths); }

// Zero counts as positive, so a deviation of 0 also gets a plus sign; for 15 hundredths the result
// is "+0.15". A negative number gets nothing here and relies on HundredthsText for its sign.
QString SignedDegrees(int64_t hundredths)
{
    return (hundredths >= 0 ? QStringLiteral("+") : QString()) + Degrees(hundredths);
}

QString Ohms(double ohms) { return QString::number(ohms, 'f', 1); }

// A failure that sends nothing: such a run leaves no record unless the module answered before.
bool NothingSent(ToolRequests::Problem p)
{
    // The three problems excluded here mean that a request went out on the line, so the module may
    // have been reached even if no usable answer came back.
    return p != ToolRequests::Problem::NoReply && p != ToolRequests::Problem::BadReply &&
           p != ToolRequests::Problem::Interrupted;
}

// The same question for a one-point run. ReadBackMismatch is added to the exceptions, because
// there can be no mismatch until an offset has been written and read back.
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
    // For 9600 baud, no parity bit and two stop bits this gives "9600 8N2". The 8 data bits are
    // fixed text and do not come from the shape.
    return QStringLiteral("%1 8%2%3").arg(line.baud).arg(line.parityBit ? u'?' : u'N').arg(stop);
}

// A record of a calibration starting now, at the station and line of the moment.
CalibrationFacts NewFacts(const QString& station, const QString& line, int channel, bool twoPoint)
{
    CalibrationFacts f;
    f.tool = QStringLiteral("zrv7716 %1").arg(QCoreApplication::applicationVersion());
    // Text that is not a number becomes station 0, as toInt returns 0 when it cannot convert.
    f.station = station.trimmed().toInt();
    f.line = line;
    f.channel = channel;
    f.twoPoint = twoPoint;
    return f;
}

} // namespace

CalibrationWindow::CalibrationWindow(const ToolSources& sources, QWidget* parent)
    : QWidget(parent, Qt::Window), stationText(sources.stationText), aloneOnLine(sources.aloneOnLine)
{
    setObjectName(QStringLiteral("CalibrationWindow"));
    // The three runs and the form must exist before the Connect calls, which take pointers to
    // them, and before ShowMode, which uses both the two-point run and the form's widgets.
    run = std::make_unique<CalibrationRun>(sources);
    twoPoint = std::make_unique<TwoPointRun>(sources);
    check = std::make_unique<ModuleCheckRun>(sources);
    // The record's line settings, until the main window gives its own words for them.
    if (sources.lineShape)
        lineText = [shape = sources.lineShape] { return LineShapeText(shape()); };

    form = BuildCalibrationForm(this);
    ConnectControls();
    ConnectOnePoint();
    ConnectTwoPoints();
    ConnectCheck();
    // Called once by hand, because the mode box signals only changes: this hides the rows of the
    // other mode and sets which buttons are enabled at the start.
    ShowMode();
}

// Cancel is handled here in full and not in the runs' own signals: it stops all three, whichever
// is active, decides whether a record is due, and then clears the state they share.
void CalibrationWindow::ConnectControls()
{
    connect(form.modeBox, &QComboBox::currentIndexChanged, this, &CalibrationWindow::ShowMode);
    connect(form.channelBox, &QComboBox::currentIndexChanged, this, [this] {
        // A first bath belongs to its channel.
        twoPoint->ForgetFirstPoint();
        form.ohms1Label->clear();
        Finish();
    });
    connect(form.startButton, &QPushButton::clicked, this, &CalibrationWindow::Start);
    connect(form.referenceEdit, &QLineEdit::returnPressed, this, &CalibrationWindow::Start);
    connect(form.firstPointButton, &QPushButton::clicked, this, &CalibrationWindow::TakeFirstPoint);
    connect(form.secondPointButton, &QPushButton::clicked, this, &CalibrationWindow::TakeSecondPoint);
    connect(form.cancelButton, &QPushButton::clicked, this, [this] {
        // Asked before the cancels below, which end the check; the record's reason depends on
        // whether the calibration or the check after it was stopped.
        const bool checking = check->Running();
        run->Cancel();
        twoPoint->Cancel();
        check->Cancel();
        SetStatus([] { return tr("已取消"); }, true);
        // A calibration that reached the module and was stopped is a FAIL on record.
        if (recordable && (facts.moduleId || facts.offsetBefore || checking)) {
            // During the check the facts already say passed, so stopping it has to overwrite that.
            facts.passed = false;
            facts.reason = CancelledReason(checking);
            KeepRecord();
        }
        // Cleared only after KeepRecord, which builds its record from the facts. The saved status
        // goes too, since the cancelled check will not put it back.
        facts = {};
        recordable = false;
        beforeCheck.reset();
        Finish();
    });
}

// Done and Failed are connected for the run that works alone only. When the offset stage belongs
// to a two-point calibration, TwoPointRun reports the end, and a second handler here would end the
// calibration twice.
void CalibrationWindow::ConnectOnePoint()
{
    // The one-point stage shows its way alike whether it runs alone or after B.
    for (CalibrationRun* r : {run.get(), &twoPoint->OffsetRun()}) {
        connect(r, &CalibrationRun::StepStarted, this, [this](CalibrationRun::Step step) {
            // Kept beyond the status text: when a run fails, this step tells whether the offset
            // was still untouched, written but unconfirmed, or already confirmed.
            offsetStep = step;
            SetStatus([this, step] { return StepText(step); }, false);
        });
        connect(r, &CalibrationRun::IdRead, this, [this](int id) { facts.moduleId = id; });
        connect(r, &CalibrationRun::OffsetRead, this, [this](const QString& text) {
            form.offsetLabel->setText(text);
            // Before any write the module still holds the old offset, so both values start equal.
            // A failure before the write then leaves a correct "after" value without further work.
            facts.offsetBefore = OffsetRegister(text);
            facts.offsetAfter = facts.offsetBefore;
        });
        connect(r, &CalibrationRun::ReadingTaken, this, [this](int, const Reading& reading) {
            readings << reading;
            ShowReadings();
        });
        connect(r, &CalibrationRun::Calculated, this, [this](const CalibrationResult& c) {
            form.meanLabel->setText(Degrees(c.mean));
            form.spreadLabel->setText(Degrees(c.spread));
            form.newOffsetLabel->setText(ComputedOffsetText(c));
        });
    }
    connect(run.get(), &CalibrationRun::Done, this, [this](const QString& offset, const Reading& after) {
        form.afterLabel->setText(ToolText(after));
        SetStatus([offset] { return tr("校准完成：新偏移值 %1 已写入并读回确认").arg(offset); }, false);
        // The offset was read back before this signal, so the record takes the confirmed value and
        // no longer the one read at the start.
        facts.offsetAfter = OffsetRegister(offset);
        CalibrationEnded(true, QString(), facts.reference2.value_or(0));
    });
    connect(run.get(), &CalibrationRun::Failed, this, &CalibrationWindow::ShowFailure);
}

// The handlers here follow both baths. The offset stage's details arrive through ConnectOnePoint,
// so only what concerns the resistances, B and the final outcome is dealt with.
void CalibrationWindow::ConnectTwoPoints()
{
    connect(twoPoint.get(), &TwoPointRun::StepStarted, this, [this](TwoPointRun::Step step) {
        // The offset stage announces its own finer steps through the one-point run, so a status
        // set here would only get in their way.
        if (step != TwoPointRun::Step::Offset)
            SetStatus([this, step] { return TwoPointStepText(step); }, false);
        if (step == TwoPointRun::Step::WriteB)
            facts.bAfter.reset(); // unknown until read back
    });
    connect(twoPoint.get(), &TwoPointRun::IdRead, this, [this](int id) { facts.moduleId = id; });
    connect(twoPoint.get(), &TwoPointRun::ResistanceTaken, this, [this](int index, int ohms) {
        // Once a first point is held, new resistances belong to the second bath. Index 1 starts
        // the list afresh and later ones are appended, so 10000 and then 10012 show as "10000,
        // 10012".
        QLabel* label = twoPoint->First() ? form.ohms2Label : form.ohms1Label;
        label->setText(index == 1 ? QString::number(ohms)
                                  : label->text() + QStringLiteral(", ") + QString::number(ohms));
    });
    connect(twoPoint.get(), &TwoPointRun::FirstPointTaken, this, [this](double ohms) {
        form.ohms1Label->setText(Ohms(ohms));
        // Copied as text because the status function runs again at a language change, when the
        // first point may have been forgotten.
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
        form.ohms2Label->setText(Ohms(r.meanOhms2));
        facts.ohms2 = r.meanOhms2;
        // With an error there is no register value to show, so the operator sees the calculated B
        // rounded to a whole number instead.
        form.newBLabel->setText(r.error == TwoPointError::None ? QString::number(r.bRegister)
                                                               : QString::number(qRound64(r.bValue)));
    });
    connect(twoPoint.get(), &TwoPointRun::BValueRead, this, [this](int before) {
        form.bBeforeLabel->setText(QString::number(before));
        // As with the offset, before and after are equal until a write begins; StepStarted then
        // empties the second.
        facts.bBefore = facts.bAfter = before;
    });
    connect(twoPoint.get(), &TwoPointRun::Done, this, [this](int b, const QString& offset, const Reading& after) {
        form.afterLabel->setText(ToolText(after));
        SetStatus([b, offset] { return tr("两点校准完成：B值 %1、偏移值 %2 已写入并读回确认").arg(b).arg(offset); },
                  false);
        facts.bAfter = b;
        facts.offsetAfter = OffsetRegister(offset);
        CalibrationEnded(true, QString(), facts.reference2.value_or(0));
    });
    // Works out what the module holds now, then decides whether the failure deserves a record. The
    // run's outcome and failed step are copied first, before anything else is done with the
    // failure.
    connect(twoPoint.get(), &TwoPointRun::Failed, this, [this](TwoPointRun::Failure f, const TwoPointResult& r) {
        const TwoPointRun::Outcome outcome = twoPoint->LastOutcome();
        const TwoPointRun::Step at = twoPoint->FailedStep();
        SetStatus([this, f, r] { return TwoPointFailureText(f, r, *twoPoint); }, true);
        // TakeFirstPoint leaves the facts empty and TakeSecondPoint sets the first reference only
        // if a first point is held. So this is true for a failure in the first bath, and also for
        // a second bath without a first.
        const bool firstBath = !facts.twoPoint || !facts.reference1;
        // A failure in the offset stage comes after B was dealt with, so B is taken from the
        // outcome. The offset is unknown between its write and its read-back, and is the new one
        // if only the final reading failed.
        if (f == TwoPointRun::Failure::Offset) {
            facts.bAfter = outcome.bAfter;
            if (offsetStep == CalibrationRun::Step::WriteOffset || offsetStep == CalibrationRun::Step::ReadBack)
                facts.offsetAfter.reset(); // written, not confirmed
            else if (offsetStep == CalibrationRun::Step::ReadAfter)
                facts.offsetAfter = outcome.offsetResult.newOffset;
        } else if (at == TwoPointRun::Step::ReadBackB) {
            facts.bAfter = outcome.bAfter;
        }
        // Either an ID was read, which proves the module answered, or the line failed after a
        // request had gone out. Otherwise the failure shows in the status alone.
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
}

void CalibrationWindow::ConnectCheck()
{
    connect(check.get(), &ModuleCheckRun::Done, this, [this](const ChannelCheck& c1, const ChannelCheck& c2) {
        // The function is kept as well as its text, so that changeEvent can word the same verdict
        // in another language.
        checkText = [this, c1, c2] { return CheckText(c1, c2); };
        form.checkLabel->setText(checkText());
        // One channel outside its limits fails the whole check, even if it is not the channel that
        // was calibrated.
        const bool passed = c1.verdict == ChannelVerdict::Pass && c2.verdict == ChannelVerdict::Pass;
        form.checkLabel->setStyleSheet(passed ? QString() : QStringLiteral("color: #b00000;"));
        CheckEnded(passed, CheckReason(c1, c2, facts.reference2.value_or(0)));
    });
    connect(check.get(), &ModuleCheckRun::Failed, this, [this](ToolRequests::Problem p) {
        checkText = [p] { return CheckNotFinishedText(p); };
        form.checkLabel->setText(checkText());
        form.checkLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
        CheckEnded(false, CheckProblemReason(p));
    });
}

CalibrationWindow::~CalibrationWindow() = default;

void CalibrationWindow::SetRecordSink(RecordSink s)
{
    // An empty sink is passed on as an empty one. Wrapped in the lambda below it would count as
    // present, and the first record would make the call throw.
    if (!s) {
        SetRecordSink(LaterRecordSink());
        return;
    }
    // Adapts a sink that answers at once to the one that answers later: done is called before the
    // sink returns, so the "saving" line is replaced straight away.
    SetRecordSink([s = std::move(s)](const ProductionRecord& record,
                                     const std::function<void(const KeepOutcome&)>& done) { done(s(record)); });
}

void CalibrationWindow::SetRecordSink(LaterRecordSink s)
{
    sink = std::move(s);
    // The record names the module: each run starts by reading its ID.
    run->SetReadsIdFirst(static_cast<bool>(sink));
}

void CalibrationWindow::SetLineText(std::function<QString()> text) { lineText = std::move(text); }

bool CalibrationWindow::TwoPointMode() const { return form.modeBox->currentData().toInt() == 2; }

// Also drops a first point already taken, since the steps of the two modes must not mix. Finish
// comes last because it enables the second-point button according to whether that point is still
// held.
void CalibrationWindow::ShowMode()
{
    const bool two = TwoPointMode();
    form.inputForm->setRowVisible(form.referenceEdit, !two);
    form.inputForm->setRowVisible(form.firstEdit, two);
    form.inputForm->setRowVisible(form.secondEdit, two);
    for (QLabel* l : {form.ohms1Label, form.ohms2Label, form.bBeforeLabel, form.newBLabel})
        form.resultForm->setRowVisible(l, two);
    form.startButton->setVisible(!two);
    form.firstPointButton->setVisible(two);
    form.secondPointButton->setVisible(two);
    twoPoint->ForgetFirstPoint();
    ClearResults();
    form.ohms1Label->clear();
    Finish();
}

void CalibrationWindow::ShowReadings()
{
    QStringList texts;
    for (const Reading& r : readings)
        texts << ToolText(r);
    form.readingsLabel->setText(texts.join(QStringLiteral(", ")));
}

// The first bath's resistance is deliberately left out: it must stay visible while the second bath
// is measured. Callers that drop or retake the first point clear that label themselves.
void CalibrationWindow::ClearResults()
{
    readings.clear();
    for (QLabel* l : {form.offsetLabel, form.readingsLabel, form.meanLabel, form.spreadLabel, form.newOffsetLabel,
                      form.afterLabel, form.ohms2Label, form.bBeforeLabel, form.newBLabel, form.checkLabel})
        l->clear();
    checkText = nullptr;
    // Without this, a run that fails before its first step would be judged by the last step of the
    // run before it.
    offsetStep = CalibrationRun::Step::Idle;
}

void CalibrationWindow::Start()
{
    // Return in the reference field also lands here, even while the start button is disabled, so
    // the running checks cannot be left to the button. MayWrite stands last because it replaces
    // the status when it refuses.
    if (run->Running() || twoPoint->Running() || check->Running() || TwoPointMode() || !MayWrite())
        return;
    ClearResults();
    Busy();
    // The facts are ready before the run starts, as its signals add to them and its end turns them
    // into a record.
    facts = NewFacts(stationText(), lineText ? lineText() : QString(), form.channelBox->currentData().toInt(), false);
    // Kept in hundredths of a degree, so 25.3 typed becomes 2530.
    facts.reference2 = ScaledDecimal(form.referenceEdit->text(), 2);
    recordable = true;
    run->Start(form.channelBox->currentData().toInt(), form.referenceEdit->text(), form.readingsBox->value());
}

// MayWrite is not asked here because this bath only reads the module; the second bath, which
// writes, does ask.
void CalibrationWindow::TakeFirstPoint()
{
    if (run->Running() || twoPoint->Running() || check->Running())
        return;
    ClearResults();
    form.ohms1Label->clear();
    Busy();
    facts = {};
    recordable = false; // the first bath writes nothing: no record
    twoPoint->TakeFirstPoint(form.channelBox->currentData().toInt(), form.firstEdit->text(), form.readingsBox->value());
}

void CalibrationWindow::TakeSecondPoint()
{
    if (run->Running() || twoPoint->Running() || check->Running() || !MayWrite())
        return;
    ClearResults();
    Busy();
    facts = NewFacts(stationText(), lineText ? lineText() : QString(), form.channelBox->currentData().toInt(), true);
    // The first bath's temperature and mean resistance come from the point the run holds, because
    // the facts were emptied when that bath was taken.
    if (const auto& first = twoPoint->First()) {
        facts.reference1 = first->hundredths;
        facts.ohms1 = MeanResistance(first->resistances);
        facts.moduleId.reset();
    }
    facts.reference2 = ScaledDecimal(form.secondEdit->text(), 2);
    recordable = true;
    twoPoint->TakeSecondPoint(form.secondEdit->text(), form.readingsBox->value());
}

// Has a side effect on refusal: the status is replaced by the reason, so callers simply return.
bool CalibrationWindow::MayWrite()
{
    if (MayWriteAt(stationText ? stationText() : QString(), aloneOnLine))
        return true;
    SetStatus([] { return NotAloneText(); }, true);
    return false;
}

// Locks what could start another run or change its channel or mode. Each path that ends a run must
// reach Finish, or the window stays locked.
void CalibrationWindow::Busy()
{
    for (QWidget* w : std::initializer_list<QWidget*>{form.startButton, form.firstPointButton, form.secondPointButton,
                                                      form.channelBox, form.modeBox})
        w->setEnabled(false);
    form.cancelButton->setEnabled(true);
}

void CalibrationWindow::Finish()
{
    form.startButton->setEnabled(true);
    form.firstPointButton->setEnabled(true);
    // The second bath needs the first.
    form.secondPointButton->setEnabled(twoPoint->First().has_value());
    form.cancelButton->setEnabled(false);
    form.channelBox->setEnabled(true);
    form.modeBox->setEnabled(true);
}

// The bath is used only for the check after a success, which is why the failure handlers pass 0.
void CalibrationWindow::CalibrationEnded(bool passed, const QString& reason, int64_t bath)
{
    facts.passed = passed;
    facts.reason = reason;
    if (passed && form.checkAfterBox->isChecked()) {
        // Saved before the "checking" line is added, so that CheckEnded can restore the status
        // without it. Returning below leaves the controls locked and the record unkept until the
        // check ends.
        beforeCheck = status;
        SetStatus(status + QList<StatusLine>{{[] { return tr("正在检查…"); }, false}});
        // The tolerance goes over in hundredths. Rounding matters: 0.29 times 100 is slightly
        // under 29 in floating point, and cutting it off would give 28.
        check->Start(bath, qRound64(form.toleranceBox->value() * 100.0), form.readingsBox->value());
        return;
    }
    KeepRecord();
    Finish();
}

// A failed check turns a successful calibration into a failed record with the check's reason; a
// passed check leaves the facts as they were. The saved status is taken out as it is restored, so
// it cannot be used twice.
void CalibrationWindow::CheckEnded(bool passed, const QString& reason)
{
    // The calibration's own status stays; the check's verdict is in its row.
    if (beforeCheck)
        SetStatus(*std::exchange(beforeCheck, std::nullopt));
    if (!passed) {
        facts.passed = false;
        facts.reason = reason;
    }
    KeepRecord();
    Finish();
}

void CalibrationWindow::KeepRecord()
{
    // Reading the flag also clears it, so one calibration leaves at most one record whichever path
    // asks for it.
    if (!sink || !std::exchange(recordable, false))
        return;
    const QList<StatusLine> previous = status;
    SetStatus(previous + QList<StatusLine>{{[] { return tr("正在保存记录…"); }, false}});
    // Taken after the "saving" status was set, so it is that status's own number. If it is 7 and a
    // new run shows a status before the sink answers, the count is 8 and the late answer is not
    // shown.
    const int saving = statusSerial;
    sink(CalibrationRecord(facts), [this, saving, previous](const KeepOutcome& kept) {
        // A newer run's status stays; the record was kept all the same.
        if (statusSerial == saving)
            ShowKept(kept, previous);
    });
}

void CalibrationWindow::ShowKept(const KeepOutcome& kept, const QList<StatusLine>& previous)
{
    StatusLine said;
    if (kept.stored)
        said = {[] { return tr("记录已保存"); }, false};
    else
        said = {[kept] { return RecordNotKeptText(kept); }, true};
    // Built on the status from before the save, so the outcome takes the place of the "saving"
    // line and does not pile up under it.
    SetStatus(previous + QList<StatusLine>{said});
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

// Offset has no text of its own, as the one-point run describes that stage step by step.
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
    SetStatus([failure, result] { return OnePointFailureText(failure, result); }, true);
    // What the module holds now: unchanged before the write, unknown once it went
    // out unconfirmed, the new offset once read back.
    if (offsetStep == CalibrationRun::Step::WriteOffset || offsetStep == CalibrationRun::Step::ReadBack)
        facts.offsetAfter.reset();
    else if (offsetStep == CalibrationRun::Step::ReadAfter)
        facts.offsetAfter = static_cast<int>(result.newOffset);
    // No ID, no offset and nothing sent means the module was never involved, for example when the
    // input was refused. The facts are dropped and the controls released without a record.
    if (!facts.moduleId && !facts.offsetBefore && NothingSent(failure)) {
        facts = {};
        recordable = false;
        Finish();
        return;
    }
    CalibrationEnded(false, OnePointReason(failure, result), 0);
}

// Both channels are always described, even if the first fails. With CH1 at 25.05 against 25.00 and
// CH2 without readings, the text starts with FAIL, gives CH1 as passed at +0.05 and then names
// CH2's fault.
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
            // Skips the line after the switch that marks the whole check as failed; the other
            // verdicts break out of the switch and reach it.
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
    SetStatus(QList<StatusLine>{{std::move(text), problem}});
}

void CalibrationWindow::SetStatus(QList<StatusLine> lines)
{
    status = std::move(lines);
    // Counted here and not in ShowStatus, so that drawing the same status again in another
    // language does not make a pending save look out of date.
    ++statusSerial;
    ShowStatus();
}

void CalibrationWindow::ShowStatus()
{
    bool problems = false, successes = false;
    QStringList plain, marked;
    for (const StatusLine& line : status) {
        const QString text = line.text();
        (line.problem ? problems : successes) = true;
        plain << text;
        // Escaping comes before the line breaks are put in; the other way round, the break tags
        // would be escaped too and appear as text.
        const QString html = text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
        marked << (line.problem ? QStringLiteral("<span style=\"color: #b00000;\">%1</span>").arg(html) : html);
    }
    // One kind of line: plain text in one colour; both: each line in its own.
    const bool mixed = problems && successes;
    // Rich text is used only when colours must differ within the label. Otherwise the format is
    // plain, so characters such as < in a message need no escaping.
    form.statusLabel->setTextFormat(mixed ? Qt::RichText : Qt::PlainText);
    form.statusLabel->setText(mixed ? marked.join(QStringLiteral("<br>")) : plain.join(u'\n'));
    // Colours the whole label when each line is a problem. The empty sheet otherwise removes the
    // red of an earlier status.
    form.statusLabel->setStyleSheet(problems && !successes ? QStringLiteral("color: #b00000;") : QString());
}

void CalibrationWindow::changeEvent(QEvent* event)
{
    // The captions, the status and the readings are set again in the new language.
    if (event->type() == QEvent::LanguageChange) {
        TranslateCalibrationForm(this, form);
        if (!status.isEmpty())
            ShowStatus();
        if (!readings.isEmpty())
            ShowReadings();
        if (checkText)
            form.checkLabel->setText(checkText());
    }
    QWidget::changeEvent(event);
}

// Cancels all three runs without asking which is active, then has Finish release the controls, so
// that the window is usable if it is shown again.
void CalibrationWindow::closeEvent(QCloseEvent* event)
{
    run->Cancel();
    twoPoint->Cancel();
    check->Cancel();
    Finish();
    QWidget::closeEvent(event);
}
