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
//
// Its controls are made and laid out by BuildCalibrationForm (CalibrationForm.h)
// and kept to itself; the tests and the screenshot programs find them by object
// name. What it says of a failure is in ToolFailureText.h.

#include "CalibrationForm.h"
#include "CalibrationRecord.h"
#include "CalibrationRun.h"
#include "ModuleCheckRun.h"
#include "RecordKeeper.h"
#include "ToolSources.h"
#include "TwoPointRun.h"

#include <QWidget>
#include <functional>
#include <memory>

class CalibrationWindow : public QWidget
{
    Q_OBJECT
public:
    // Where a calibration's record goes; what became of it comes back.
    using RecordSink = std::function<KeepOutcome(const ProductionRecord&)>;
    // The same for a sink that takes its time (a database on the network): it
    // returns at once and calls done later, on the window's thread; until then
    // the window says the record is being saved, and it never waits.
    using LaterRecordSink = std::function<void(const ProductionRecord&, std::function<void(const KeepOutcome&)> done)>;

    explicit CalibrationWindow(const ToolSources& sources, QWidget* parent = nullptr);
    ~CalibrationWindow() override;

    CalibrationRun& Run() { return *run; }
    TwoPointRun& TwoPoint() { return *twoPoint; }

    // Every calibration that reaches the module (one point, or the second bath of
    // two) then leaves a record through the sink; empty: none. With a sink each
    // run reads the module's ID first, for the record.
    void SetRecordSink(RecordSink sink);
    void SetRecordSink(LaterRecordSink sink);
    // The line settings the record names ("9600 8N1").
    void SetLineText(std::function<QString()> lineText);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the buttons and lists do, and what the window shows of each run.
    void ConnectControls();
    void ConnectOnePoint(); // alone, or the offset after B
    void ConnectTwoPoints();
    void ConnectCheck(); // the check after a calibration
    bool TwoPointMode() const;
    void ShowMode();
    void Start();
    void TakeFirstPoint();
    void TakeSecondPoint();
    void Busy();
    void Finish();
    void ShowFailure(CalibrationRun::Failure failure, const CalibrationResult& result);
    QString StepText(CalibrationRun::Step step) const;
    QString TwoPointStepText(TwoPointRun::Step step) const;
    QString CheckText(const ChannelCheck& channel1, const ChannelCheck& channel2) const;
    // The status, line by line, each set again from its text whenever the language
    // changes: a problem in red, anything else in the window's text colour.
    struct StatusLine
    {
        std::function<QString()> text;
        bool problem = false;
    };
    void SetStatus(std::function<QString()> text, bool problem);
    void SetStatus(QList<StatusLine> lines);
    void ShowStatus();
    void ShowReadings();
    void ClearResults();

    // A calibration ended: the check if asked for after a success, then the record.
    void CalibrationEnded(bool passed, const QString& reason, int64_t bathHundredths);
    void CheckEnded(bool passed, const QString& reason);
    void KeepRecord();
    void ShowKept(const KeepOutcome& kept, const QList<StatusLine>& previous);

    std::unique_ptr<CalibrationRun> run;
    std::unique_ptr<TwoPointRun> twoPoint;
    std::unique_ptr<ModuleCheckRun> check;
    QList<Reading> readings;
    QList<StatusLine> status;
    std::function<QString()> stationText;
    std::function<bool()> aloneOnLine;
    // False, and the status says why, when the write would reach every module on the line.
    bool MayWrite();
    std::function<QString()> lineText;
    LaterRecordSink sink;
    int statusSerial = 0; // counts the statuses shown, so that a late outcome never hides a newer one
    CalibrationForm form;

    // What the record of the calibration under way holds so far.
    CalibrationFacts facts;
    CalibrationRun::Step offsetStep = CalibrationRun::Step::Idle; // the one-point stage's last step
    std::function<QString()> checkText;
    std::optional<QList<StatusLine>> beforeCheck; // the calibration's status while the check runs
    bool recordable = false;                      // the run under way leaves a record
};
