#pragma once
// "实时曲线": CH1 and CH2 (and, when ticked, the module temperature and the
// resistances) read every interval through the main window's request cycle,
// drawn against time over a moving span, with the minimum, maximum and mean of
// the span, and recorded row by row to a CSV file on request.

#include "TemperatureRow.h"
#include "ToolSources.h"
#include "TrendHistory.h"
#include "TrendSchedule.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QChart;
class QDateTime;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateTimeAxis;
class QDoubleSpinBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QTableWidget;
class QValueAxis;

class TrendWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TrendWindow(const ToolSources& sources, QWidget* parent = nullptr);
    ~TrendWindow() override;

    // Asks where to record; empty for no file. A file dialog unless a test sets another.
    std::function<QString()> chooseCsvPath;

    TrendSchedule& Schedule() { return *schedule; }
    // The name the CSV file dialog offers for a recording started at this moment.
    static QString CsvFileName(const QDateTime& at);
    const TrendHistory& History(int quantity) const { return histories[quantity]; }
    bool Recording() const { return writer.has_value(); }
    // The chart's line pieces of a charted quantity (CH1, CH2, ModuleTemperature) that hold points.
    QList<QLineSeries*> Pieces(int quantity) const;

    // The quantities drawn and summarised, in table order.
    enum Quantity { CH1, CH2, ModuleTemperature, RES0, RES1, QuantityCount };

    QPushButton* startButton = nullptr;
    QPushButton* pauseButton = nullptr;
    QPushButton* stopButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* recordButton = nullptr;
    QDoubleSpinBox* intervalBox = nullptr;
    QComboBox* spanBox = nullptr;
    QCheckBox* moduleTemperatureBox = nullptr;
    QCheckBox* resistanceBox = nullptr;
    QTableWidget* summaryTable = nullptr;
    QLabel* statusLabel = nullptr;
    // Beside the interval: the interval the rounds reach when they cannot keep the one asked for.
    QLabel* reachedLabel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The chart's titles and names and the counted spans, which no fixed-text
    // translation reaches, are written again in the new language.
    void changeEvent(QEvent* event) override;

private:
    QString QuantityName(int quantity) const;
    QString SpanText(int minutes) const;
    void BuildControls();
    void BuildChart();
    void OnSample(const TrendSample& sample);
    void OnStateChanged(TrendSchedule::State state);
    void ShowReached(int ms);
    void Clear();
    void ToggleRecording();
    void StopRecording(const QString& why);
    void Redraw();
    void ShowSummaries();
    void FitSummary();
    void SetStatus(const QString& text, bool problem = false);
    int Decimals(int quantity) const;
    QString ProblemText(TrendProblem problem) const;

    ToolSources sources;
    std::unique_ptr<TrendSchedule> schedule;
    std::array<TrendHistory, QuantityCount> histories;
    std::array<QString, QuantityCount> latest;
    std::array<QList<QLineSeries*>, ModuleTemperature + 1> runs; // line pieces between gaps, per charted quantity
    std::optional<TemperatureRowWriter> writer;
    TemperatureColumns recordColumns;
    bool hundredths = false;
    TrendSchedule::State shownState = TrendSchedule::State::Stopped;
    qint64 nowMs = 0;                   // the chart's latest time, in ms since 1970
    std::optional<qint64> chartEpochMs; // the chart's time at the schedule's elapsed 0

    QChart* chart = nullptr;
    QChartView* chartView = nullptr;
    QDateTimeAxis* timeAxis = nullptr;
    QValueAxis* valueAxis = nullptr;
};
