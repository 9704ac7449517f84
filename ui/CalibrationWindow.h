#pragma once
// "校准": calibration of a channel against reference baths, in two modes.
// One point (the offset): the operator picks the channel and types the reference
// temperature; the window reads the channel a few times, shows the mean and the
// spread, writes the new offset with the offset "设置" request and reads the
// channel again. Two points (the B value, then the offset): the resistance in a
// first bath and in a second, B worked out, written and read back, then the
// offset by the one-point method in the second bath. After either, the window
// can check both channels against the bath (校准后检查), and it hands the
// calibration's record to a sink when one is given.

#include "CalibrationRecord.h"
#include "CalibrationRun.h"
#include "ModuleCheckRun.h"
#include "RecordKeeper.h"
#include "ToolSources.h"
#include "TwoPointRun.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The new offset as the window shows it: as the register will hold it, or, when it
// does not fit the register, as worked out ("375.00"), as the message says.
QString ComputedOffsetText(const CalibrationResult& result);

class CalibrationWindow : public QWidget
{
    Q_OBJECT
public:
    // Where a calibration's record goes; what became of it comes back.
    using RecordSink = std::function<KeepOutcome(const ProductionRecord&)>;

    explicit CalibrationWindow(const ToolSources& sources, QWidget* parent = nullptr);
    ~CalibrationWindow() override;

    CalibrationRun& Run() { return *run; }
    TwoPointRun& TwoPoint() { return *twoPoint; }

    // Every calibration that reaches the module (one point, or the second bath of
    // two) then leaves a record through the sink; empty: none. With a sink each
    // run reads the module's ID first, for the record.
    void SetRecordSink(RecordSink sink);
    // The line settings the record names ("9600 8N1").
    void SetLineText(std::function<QString()> lineText);

    QComboBox* modeBox = nullptr; // 一点校准 / 两点校准
    QComboBox* channelBox = nullptr;
    QLineEdit* referenceEdit = nullptr;
    QSpinBox* readingsBox = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* offsetLabel = nullptr;   // the offset before
    QLabel* readingsLabel = nullptr; // the readings so far
    QLabel* meanLabel = nullptr;
    QLabel* spreadLabel = nullptr;
    QLabel* newOffsetLabel = nullptr;
    QLabel* afterLabel = nullptr; // the reading after the write
    QLabel* statusLabel = nullptr;

    // Two points.
    QLineEdit* firstEdit = nullptr;  // the first bath's temperature
    QLineEdit* secondEdit = nullptr; // the second bath's
    QPushButton* firstPointButton = nullptr;
    QPushButton* secondPointButton = nullptr;
    QLabel* ohms1Label = nullptr; // the mean resistance in each bath
    QLabel* ohms2Label = nullptr;
    QLabel* bBeforeLabel = nullptr;
    QLabel* newBLabel = nullptr;

    // The check after a calibration.
    QCheckBox* checkAfterBox = nullptr;
    QDoubleSpinBox* toleranceBox = nullptr;
    QLabel* checkLabel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool TwoPointMode() const;
    void ShowMode();
    void Start();
    void TakeFirstPoint();
    void TakeSecondPoint();
    void Busy();
    void Finish();
    void ShowFailure(CalibrationRun::Failure failure, const CalibrationResult& result);
    QString FailureText(CalibrationRun::Failure failure, const CalibrationResult& result) const;
    QString TwoPointFailureText(TwoPointRun::Failure failure, const TwoPointResult& result) const;
    QString ProblemText(ToolRequests::Problem problem) const;
    QString StepText(CalibrationRun::Step step) const;
    QString TwoPointStepText(TwoPointRun::Step step) const;
    QString CheckText(const ChannelCheck& channel1, const ChannelCheck& channel2) const;
    // The status line, set again from text whenever the language changes.
    void SetStatus(std::function<QString()> text, bool problem);
    void ShowReadings();
    void ClearResults();

    // A calibration ended: the check if asked for after a success, then the record.
    void CalibrationEnded(bool passed, const QString& reason, int64_t bathHundredths);
    void CheckEnded(bool passed, const QString& reason);
    void KeepRecord();

    std::unique_ptr<CalibrationRun> run;
    std::unique_ptr<TwoPointRun> twoPoint;
    std::unique_ptr<ModuleCheckRun> check;
    QList<Reading> readings;
    std::function<QString()> statusText;
    bool statusProblem = false;
    std::function<QString()> stationText;
    std::function<QString()> lineText;
    RecordSink sink;
    QFormLayout* inputForm = nullptr;
    QFormLayout* resultForm = nullptr;

    // What the record of the calibration under way holds so far.
    CalibrationFacts facts;
    CalibrationRun::Step offsetStep = CalibrationRun::Step::Idle; // the one-point stage's last step
    std::function<QString()> checkText;
    std::function<QString()> beforeCheck; // the calibration's status while the check runs
    bool recordable = false;              // the run under way leaves a record
};
