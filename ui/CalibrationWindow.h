#pragma once
// "校准": one-point calibration of a channel against a reference thermometer.
// The operator picks the channel and types the reference temperature; the
// window reads the channel a few times, shows the mean and the spread, writes
// the new offset with the offset "设置" request and reads the channel again.

#include "CalibrationRun.h"
#include "ToolSources.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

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

private:
    void Start();
    void Finish();
    void ShowFailure(CalibrationRun::Failure failure, const CalibrationResult& result);
    QString StepText(CalibrationRun::Step step) const;
    void SetStatus(const QString& text, bool problem);

    std::unique_ptr<CalibrationRun> run;
    QStringList readings;
};
