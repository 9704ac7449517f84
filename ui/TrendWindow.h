#pragma once
// "实时曲线": CH1 and CH2 (and, when ticked, the module temperature and the
// resistances) read every interval through the main window's request cycle,
// drawn against time over a moving span, with the minimum, maximum and mean of
// the span, and recorded row by row to a CSV file on request.
//
// It follows the station in "地址", or a list of modules chosen in "模块总览"
// (Follow): then each module has its own curves, in a colour of its own, with
// its station in the legend and in the summary, and the CSV file has the
// station column of `zrv7716-cli -a LIST watch --csv`.
//
// Its controls are made and laid out by BuildTrendForm (TrendForm.h) and kept
// to itself; the tests and the screenshot programs find them by object name.

#include "ChartScale.h"
#include "TemperatureRow.h"
#include "ToolSources.h"
#include "TrendForm.h"
#include "TrendHistory.h"
#include "TrendSchedule.h"

#include <QLegend>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDateTime;
class QLineSeries;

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
    // Of the module followed at that place (0 when following "地址").
    const TrendHistory& History(int quantity, int module = 0) const { return followed[module].histories[quantity]; }
    bool Recording() const { return writer.has_value(); }
    // The chart's line pieces of a charted quantity (CH1, CH2, ModuleTemperature) that hold points.
    QList<QLineSeries*> Pieces(int quantity, int module = 0) const;

    // Follows these modules (one to TrendSchedule::kMaxStations, in this order)
    // instead of the station in "地址", and starts a stopped trend; false, and
    // nothing changes, for a list the schedule does not take.
    bool Follow(const QList<int>& stations);
    // Follows the station in "地址" again.
    void FollowAddressBox();
    // The modules followed; empty when following "地址".
    QList<int> Stations() const { return schedule->Stations(); }

    // The quantities drawn and summarised, in table order (for each module followed).
    enum Quantity { CH1, CH2, ModuleTemperature, RES0, RES1, QuantityCount };

protected:
    void closeEvent(QCloseEvent* event) override;
    // The fixed texts, the chart's names and the status of the last reading are
    // written again in the new language.
    void changeEvent(QEvent* event) override;

private:
    // What is kept and drawn of one module followed.
    struct Module
    {
        std::optional<int> station; // none: the station in "地址"
        std::array<TrendHistory, QuantityCount> histories;
        std::array<std::optional<Reading>, QuantityCount> latest;
        std::array<QList<QLineSeries*>, 3> runs; // line pieces between gaps, per charted quantity
        TrendProblem problem = TrendProblem::None;
    };

    QString QuantityName(int quantity) const;
    QString CurveName(const Module& module, int quantity) const;
    QString RowName(const Module& module, int quantity) const;
    void SetFollowed(const QList<int>& stations);
    void MakeModules(const QList<int>& stations);
    void ShowFollowed();
    void ShowRowNames();
    void ShowRowsOnShow();
    void NameCurves();
    QLineSeries* NewPiece(const Module& module, int index, int quantity, bool first);
    void ShowSampleStatus(const TrendSample& sample);
    // What the buttons, the options and the list's way back do.
    void ConnectControls();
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

    ToolSources sources;
    std::unique_ptr<TrendSchedule> schedule;
    std::vector<Module> followed; // one for "地址", or one for each module of the list
    std::optional<TemperatureRowWriter> writer;
    TemperatureColumns recordColumns;
    bool hundredths = false;
    TrendSchedule::State shownState = TrendSchedule::State::Stopped;
    qint64 nowMs = 0;                        // the chart's latest time, in ms since 1970
    std::optional<qint64> chartEpochMs;      // the chart's time at the schedule's elapsed 0
    TimeRange shownRange;                    // the time axis's, once a reading has set it
    std::optional<TrendSample> statusSample; // the reading the status line tells of, if it does
    bool releasedAfterFirstReading = false;

    TrendForm form;
    QLegend::MarkerShape oneModuleMarkers = QLegend::MarkerShapeRectangle; // the legend's as made, for one module
};
