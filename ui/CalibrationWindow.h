#pragma once
// "校准": one-point calibration of a channel against a reference thermometer.
// The operator picks the channel and types the reference temperature; the
// window reads the channel a few times, shows the mean and the spread, writes
// the new offset with the offset "设置" request and reads the channel again.

#include "CalibrationRun.h"
#include "ToolSources.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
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
    explicit CalibrationWindow(const ToolSources& sources, QWidget* parent = nullptr);
    ~CalibrationWindow() override;

    CalibrationRun& Run() { return *run; }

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

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Start();
    void Finish();
    void ShowFailure(CalibrationRun::Failure failure, const CalibrationResult& result);
    QString FailureText(CalibrationRun::Failure failure, const CalibrationResult& result) const;
    QString StepText(CalibrationRun::Step step) const;
    // The status line, set again from text whenever the language changes.
    void SetStatus(std::function<QString()> text, bool problem);
    void ShowReadings();

    std::unique_ptr<CalibrationRun> run;
    QList<Reading> readings;
    std::function<QString()> statusText;
};
