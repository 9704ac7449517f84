#include "TrendWindow.h"

#include "ChartScale.h"
#include "DialogFileChoice.h"
#include "LeanMemory.h"
#include "RequestMessages.h"
#include "StatusLine.h"
#include "ToolFailureText.h"
#include "TranslatingPrompt.h"
#include "TrendText.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const std::array<QColor, 3> kColours = {QColor(0x1f, 0x5f, 0xbf), QColor(0xc8, 0x2a, 0x2a), QColor(0x2a, 0x8a, 0x3a)};
// One colour for each module of a list: CH1 in it, CH2 lighter and dashed, the
// module temperature darker and dotted.
const std::array<QColor, TrendSchedule::kMaxStations> kModuleColours = {
    QColor(0x1f, 0x5f, 0xbf), QColor(0xc8, 0x2a, 0x2a), QColor(0x2a, 0x8a, 0x3a), QColor(0xd0, 0x7a, 0x00),
    QColor(0x7a, 0x3c, 0xb0), QColor(0x00, 0x8c, 0x8c), QColor(0x8a, 0x5a, 0x2a), QColor(0xc0, 0x3c, 0x90)};

std::array<TrendHistory, TrendWindow::QuantityCount> Histories(qint64 spanMs)
{
    return {TrendHistory(spanMs), TrendHistory(spanMs), TrendHistory(spanMs), TrendHistory(spanMs),
            TrendHistory(spanMs)};
}

// The pieces a curve is drawn in, for each tick step of the time axis: a reading
// hands the chart the newest one only, which is laid out (its outline stroked)
// and painted again as far as it reaches.
constexpr int kPiecesPerStep = 4;

qint64 SpanMsOf(const QComboBox* spans) { return spans->currentData().toInt() * 60000LL; }

} // namespace

TrendWindow::TrendWindow(const ToolSources& s, QWidget* parent) : QWidget(parent, Qt::Window), sources(s)
{
    setObjectName(QStringLiteral("TrendWindow"));
    schedule = std::make_unique<TrendSchedule>(sources);
    connect(schedule.get(), &TrendSchedule::SampleTaken, this, &TrendWindow::OnSample);
    connect(schedule.get(), &TrendSchedule::StateChanged, this, &TrendWindow::OnStateChanged);
    connect(schedule.get(), &TrendSchedule::Refused, this,
            [this](const OperatorMessage& m) { SetStatus(TranslatedMessage(RefusalText(m)), true); });
    connect(schedule.get(), &TrendSchedule::IntervalReached, this, &TrendWindow::ShowReached);
    chooseCsvPath = [this] {
        const QString name = CsvFileName(QDateTime::currentDateTime());
        return DialogFileChoice(this).FileToSave(tr("记录到CSV文件"), name, tr("CSV 文件 (*.csv)")).value_or(QString());
    };
    hundredths = sources.hundredths();
    form = BuildTrendForm(this, QuantityCount);
    oneModuleMarkers = form.chart->legend()->markerShape();
    followed.push_back(Module{std::nullopt, Histories(SpanMsOf(form.spanBox)), {}, {}, {}});
    // The summary's rows: the quantities of the station in "地址", the extras hidden until ticked.
    ShowRowNames();
    ShowRowsOnShow();
    FitSummary();
    ConnectControls();
    ShowFollowed();
    OnStateChanged(TrendSchedule::State::Stopped);
}

TrendWindow::~TrendWindow() = default;

QString TrendWindow::QuantityName(int quantity) const
{
    switch (quantity) {
    case CH1: return tr("CH1(℃)");
    case CH2: return tr("CH2(℃)");
    case ModuleTemperature: return tr("模块温度(℃)");
    case RES0: return tr("CH1阻值(Ω)");
    default: return tr("CH2阻值(Ω)");
    }
}

QString TrendWindow::CurveName(const Module& module, int quantity) const
{
    if (!module.station)
        return QuantityName(quantity);
    const QString channel = quantity == CH1   ? QStringLiteral("CH1")
                            : quantity == CH2 ? QStringLiteral("CH2")
                                              : tr("模块温度");
    return tr("站 %1 %2").arg(*module.station).arg(channel);
}

QString TrendWindow::RowName(const Module& module, int quantity) const
{
    return module.station ? tr("站 %1 %2").arg(*module.station).arg(QuantityName(quantity)) : QuantityName(quantity);
}

QString TrendWindow::CsvFileName(const QDateTime& at)
{
    return tr("实时曲线-%1.csv").arg(at.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

void TrendWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        TranslateTrendForm(this, form);
        form.recordButton->setText(Recording() ? tr("停止记录") : tr("记录到CSV…"));
        ShowRowNames();
        ShowFollowed();
        NameCurves();
        // The status of the last reading, in the new language (other messages stay as they were).
        if (const std::optional<TrendSample> shown = statusSample) {
            ShowSampleStatus(*shown);
            statusSample = shown;
        }
    }
    QWidget::changeEvent(event);
}

void TrendWindow::ConnectControls()
{
    connect(form.startButton, &QPushButton::clicked, this, [this] {
        SetStatus(QString());
        schedule->Start();
    });
    connect(form.pauseButton, &QPushButton::clicked, schedule.get(), &TrendSchedule::Pause);
    connect(form.stopButton, &QPushButton::clicked, schedule.get(), &TrendSchedule::Stop);
    connect(form.clearButton, &QPushButton::clicked, this, &TrendWindow::Clear);
    connect(form.recordButton, &QPushButton::clicked, this, &TrendWindow::ToggleRecording);
    connect(form.addressButton, &QPushButton::clicked, this, &TrendWindow::FollowAddressBox);
    connect(form.intervalBox, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        schedule->SetInterval(static_cast<int>(std::lround(seconds * 1000)));
        ShowReached(0); // measured again from the next rounds
    });
    connect(form.spanBox, &QComboBox::currentIndexChanged, this, [this] {
        for (Module& m : followed)
            for (TrendHistory& h : m.histories)
                h.SetSpan(SpanMsOf(form.spanBox));
        Redraw();
        ShowSummaries();
    });
    auto extras = [this] {
        schedule->SetExtras(form.moduleTemperatureBox->isChecked(), form.resistanceBox->isChecked());
        ShowRowsOnShow();
        // What is no longer read leaves the chart and the scale with it.
        for (Module& m : followed)
            for (int q : {ModuleTemperature, RES0, RES1})
                if (form.summaryTable->isRowHidden(q)) {
                    m.histories[q].Clear();
                    m.latest[q].reset();
                }
        FitSummary();
        Redraw();
        ShowSummaries();
    };
    connect(form.moduleTemperatureBox, &QCheckBox::toggled, this, extras);
    connect(form.resistanceBox, &QCheckBox::toggled, this, extras);
}

void TrendWindow::FitSummary()
{
    // As high as the rows on show, so the chart gets the rest; the rows of a
    // long list scroll.
    constexpr int kMostRowsShown = 6;
    int rows = 0;
    for (int r = 0; r < form.summaryTable->rowCount(); ++r)
        if (!form.summaryTable->isRowHidden(r))
            ++rows;
    const bool scrolls = rows > kMostRowsShown;
    form.summaryTable->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int height = form.summaryTable->horizontalHeader()->sizeHint().height() +
                       2 * form.summaryTable->frameWidth() + 2 +
                       std::min(rows, kMostRowsShown) * form.summaryTable->verticalHeader()->defaultSectionSize();
    form.summaryTable->setFixedHeight(height);
}

void TrendWindow::ShowRowNames()
{
    QStringList names;
    for (const Module& m : followed)
        for (int q = 0; q < QuantityCount; ++q)
            names << RowName(m, q);
    form.summaryTable->setVerticalHeaderLabels(names);
}

void TrendWindow::ShowRowsOnShow()
{
    const std::array<bool, QuantityCount> shown = {true, true, form.moduleTemperatureBox->isChecked(),
                                                   form.resistanceBox->isChecked(), form.resistanceBox->isChecked()};
    for (int r = 0; r < form.summaryTable->rowCount(); ++r)
        form.summaryTable->setRowHidden(r, !shown[r % QuantityCount]);
}

void TrendWindow::NameCurves()
{
    for (const Module& m : followed)
        for (int q = 0; q <= ModuleTemperature; ++q)
            if (!m.runs[q].isEmpty())
                m.runs[q].first()->setName(CurveName(m, q));
}

void TrendWindow::ShowFollowed()
{
    const QList<int> list = schedule->Stations();
    form.followRow->setVisible(!list.isEmpty());
    QStringList stations;
    for (int station : list)
        stations << QString::number(station);
    form.followLabel->setText(
        tr("跟踪 %n 个模块：站 %1", nullptr, static_cast<int>(list.size())).arg(stations.join(tr("、"))));
}

bool TrendWindow::Follow(const QList<int>& stations)
{
    if (stations.isEmpty() || !TrendSchedule::ValidStations(stations))
        return false;
    SetFollowed(stations);
    if (schedule->CurrentState() == TrendSchedule::State::Stopped)
        schedule->Start();
    return true;
}

void TrendWindow::FollowAddressBox() { SetFollowed({}); }

void TrendWindow::SetFollowed(const QList<int>& stations)
{
    if (stations == schedule->Stations())
        return;
    // A file of one module has no station column, a file of several has one:
    // a recording whose columns would change ends here.
    if (writer && recordColumns.station != !stations.isEmpty())
        StopRecording(tr("记录已停止：跟踪的模块已改变，记录文件的列随之改变。"));
    schedule->SetStations(stations);
    MakeModules(stations);
    ShowFollowed();
    Redraw();
    ShowSummaries();
}

void TrendWindow::MakeModules(const QList<int>& stations)
{
    for (Module& m : followed)
        for (QList<QLineSeries*>& pieces : m.runs)
            for (QLineSeries* piece : pieces) {
                form.chart->removeSeries(piece);
                delete piece;
            }
    followed.clear();
    const qint64 span = SpanMsOf(form.spanBox);
    if (stations.isEmpty())
        followed.push_back(Module{std::nullopt, Histories(span), {}, {}, {}});
    for (int station : stations)
        followed.push_back(Module{station, Histories(span), {}, {}, {}});
    // A list's legend has a line for each curve: it stands beside the plot, in
    // the line's own dash.
    form.chart->legend()->setAlignment(stations.isEmpty() ? Qt::AlignBottom : Qt::AlignRight);
    form.chart->legend()->setMarkerShape(stations.isEmpty() ? oneModuleMarkers : QLegend::MarkerShapeFromSeries);
    form.summaryTable->setRowCount(static_cast<int>(followed.size()) * QuantityCount);
    for (int r = 0; r < form.summaryTable->rowCount(); ++r)
        for (int c = 0; c < 4; ++c)
            if (!form.summaryTable->item(r, c)) {
                auto* item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                form.summaryTable->setItem(r, c, item);
            }
    ShowRowNames();
    ShowRowsOnShow();
    FitSummary();
}

void TrendWindow::ShowReached(int ms)
{
    // Shown only when the rounds come noticeably later than asked (each read takes the cycle's time).
    const int asked = schedule->Interval();
    const bool behind = ms > asked + asked / 10;
    form.reachedLabel->setText(behind ? tr("（实际 %1 秒）").arg(ms / 1000.0, 0, 'f', 2) : QString());
    form.reachedLabel->setToolTip(behind ? tr("每次读取都要等待模块的回复；所选的数据越多，一轮读取所需的时间越长。")
                                         : QString());
}

void TrendWindow::OnStateChanged(TrendSchedule::State state)
{
    // After a pause the line breaks: the paused time has no readings.
    if (shownState == TrendSchedule::State::Paused && state == TrendSchedule::State::Running && nowMs != 0) {
        for (Module& m : followed)
            for (TrendHistory& h : m.histories)
                h.Add(nowMs, std::nullopt);
        Redraw();
    }
    if (state != TrendSchedule::State::Running)
        ShowReached(0);
    shownState = state;
    form.startButton->setEnabled(state != TrendSchedule::State::Running);
    form.pauseButton->setEnabled(state == TrendSchedule::State::Running);
    form.stopButton->setEnabled(state != TrendSchedule::State::Stopped);
}

void TrendWindow::OnSample(const TrendSample& sample)
{
    // A sample of a module no longer followed (the round under way when the list changed).
    const auto module =
        std::find_if(followed.begin(), followed.end(), [&](const Module& m) { return m.station == sample.station; });
    if (module == followed.end())
        return;
    // The chart runs on the schedule's steady clock, placed on the wall clock once,
    // so that a clock set back or forward does not fold the line.
    if (!chartEpochMs)
        chartEpochMs = sample.time.toMSecsSinceEpoch() - sample.atMs;
    nowMs = *chartEpochMs + sample.atMs;
    hundredths = sample.hundredths;
    const std::array<const std::optional<Reading>*, QuantityCount> values = {
        &sample.ch1, &sample.ch2, &sample.moduleTemperature, &sample.res0, &sample.res1};
    const std::array<bool, QuantityCount> read = {true, true, form.moduleTemperatureBox->isChecked(),
                                                  form.resistanceBox->isChecked(), form.resistanceBox->isChecked()};
    for (int q = 0; q < QuantityCount; ++q) {
        if (!read[q])
            continue;
        module->histories[q].Add(nowMs, ReadNumber(*values[q]));
        module->latest[q] = *values[q];
    }
    module->problem = sample.problem;
    ShowSampleStatus(sample);
    statusSample = sample;

    if (writer && !writer->Append(TemperatureRowOf(sample)))
        StopRecording(CsvRowNotWrittenText(writer->ErrorString()));
    Redraw();
    ShowSummaries();
    // The first reading lays out and draws the curves, the legend and the axes'
    // labels anew; what that left free is given back once it has been drawn.
    if (!releasedAfterFirstReading) {
        releasedAfterFirstReading = true;
        ReleaseMemoryAfterFirstPaint(form.chartView->viewport());
    }
}

void TrendWindow::ShowSampleStatus(const TrendSample& sample)
{
    const QString last = tr("最近读取：%1").arg(sample.time.toString(QStringLiteral("HH:mm:ss")));
    if (!sample.station) {
        if (sample.problem == TrendProblem::None)
            SetStatus(last);
        else
            SetStatus(TrendProblemText(sample.problem), true);
        return;
    }
    // Of a list: the modules whose last read failed, by name; a problem of all of them once.
    QStringList problems;
    bool allAlike = true;
    for (const Module& m : followed) {
        allAlike = allAlike && m.problem == followed.front().problem;
        if (m.problem != TrendProblem::None)
            problems << tr("站 %1：%2").arg(*m.station).arg(TrendProblemText(m.problem));
    }
    if (problems.isEmpty())
        SetStatus(last);
    else if (allAlike && followed.size() > 1)
        SetStatus(TrendProblemText(followed.front().problem), true);
    else
        SetStatus(last + tr("；") + problems.join(tr("；")), true);
}

int TrendWindow::Decimals(int quantity) const
{
    if (quantity == CH1 || quantity == CH2)
        return hundredths ? 2 : 1;
    return quantity == ModuleTemperature ? 1 : 0;
}

QLineSeries* TrendWindow::NewPiece(const Module& module, int index, int quantity, bool first)
{
    auto* series = new QLineSeries;
    QPen pen = series->pen();
    if (!module.station) {
        pen.setColor(kColours[quantity]);
    } else {
        const QColor colour = kModuleColours[index % kModuleColours.size()];
        pen.setColor(quantity == CH1 ? colour : quantity == CH2 ? colour.lighter(140) : colour.darker(140));
        pen.setStyle(quantity == CH1 ? Qt::SolidLine : quantity == CH2 ? Qt::DashLine : Qt::DotLine);
    }
    // CH1 wide under CH2's narrow dashes and the module's dots: where they read
    // alike, each stays in sight.
    if (quantity == CH1)
        pen.setWidthF(3.5);
    else if (quantity == CH2) {
        pen.setWidthF(1.5);
        pen.setStyle(Qt::DashLine);
    } else if (quantity == ModuleTemperature)
        pen.setStyle(Qt::DotLine);
    series->setPen(pen);
    form.chart->addSeries(series);
    series->attachAxis(form.timeAxis);
    series->attachAxis(form.valueAxis);
    // One legend entry per curve, on its first piece.
    if (first)
        series->setName(CurveName(module, quantity));
    else
        form.chart->legend()->markers(series).value(0)->setVisible(false);
    return series;
}

void TrendWindow::Redraw()
{
    const qint64 spanMs = followed.front().histories[CH1].Span();
    const qint64 pieceMs = spanMs / (form.timeAxis->tickCount() - 1) / kPiecesPerStep;
    if (nowMs != 0 && chartEpochMs) {
        // Moved a whole tick step at a time: its labels stay as they are in between.
        const TimeRange range = SteppedTimeRange(nowMs, spanMs, form.timeAxis->tickCount(), *chartEpochMs);
        if (range != shownRange) {
            shownRange = range;
            form.timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(range.minMs),
                                    QDateTime::fromMSecsSinceEpoch(range.maxMs));
        }
    }
    double low = 0, high = 0;
    bool any = false;
    for (int index = 0; index < static_cast<int>(followed.size()); ++index) {
        Module& m = followed[index];
        for (int q = 0; q <= ModuleTemperature; ++q) {
            // What the axis shows, in short pieces: a reading changes the newest piece only.
            const QList<QList<QPointF>> pieces =
                chartEpochMs ? m.histories[q].Runs(shownRange.minMs, *chartEpochMs, pieceMs) : m.histories[q].Runs();
            QList<QLineSeries*>& pool = m.runs[q];
            while (pool.size() < pieces.size())
                pool.append(NewPiece(m, index, q, pool.isEmpty()));
            // Only pieces whose points changed are handed to the chart (the newest, and all of
            // them once a step when the axis moves on): each one handed over is laid out and
            // drawn again, as far as it reaches.
            for (qsizetype i = 0; i < pool.size(); ++i) {
                const QList<QPointF> points = i < pieces.size() ? pieces[i] : QList<QPointF>();
                if (pool[i]->points() != points)
                    pool[i]->replace(points);
            }
            if (const auto s = m.histories[q].Summarise()) {
                low = any ? std::min(low, s->min) : s->min;
                high = any ? std::max(high, s->max) : s->max;
                any = true;
            }
        }
    }
    if (any) {
        // A little room above and below, and never less than 0.1 degree (0.5 in 0.1 mode) in view.
        const double margin = std::max((high - low) * 0.1, hundredths ? 0.05 : 0.25);
        // The axis is touched only when its scale or format changes.
        const ChartScale scale = NiceChartScale(low - margin, high + margin, form.valueAxis->tickCount());
        if (scale.min != form.valueAxis->min() || scale.max != form.valueAxis->max())
            form.valueAxis->setRange(scale.min, scale.max);
        if (scale.ticks != form.valueAxis->tickCount())
            form.valueAxis->setTickCount(scale.ticks);
        const QString format = hundredths ? QStringLiteral("%.2f") : QStringLiteral("%.1f");
        if (form.valueAxis->labelFormat() != format)
            form.valueAxis->setLabelFormat(format);
    }
}

QList<QLineSeries*> TrendWindow::Pieces(int quantity, int module) const
{
    QList<QLineSeries*> pieces;
    if (quantity >= 0 && quantity <= ModuleTemperature && module >= 0 && module < static_cast<int>(followed.size()))
        for (QLineSeries* s : followed[module].runs[quantity])
            if (s->count() > 0)
                pieces << s;
    return pieces;
}

void TrendWindow::ShowSummaries()
{
    for (int index = 0; index < static_cast<int>(followed.size()); ++index) {
        const Module& m = followed[index];
        for (int q = 0; q < QuantityCount; ++q) {
            const int row = index * QuantityCount + q;
            const std::optional<TrendHistory::Summary> s = m.histories[q].Summarise();
            TrendSummaryValues values{m.latest[q], std::nullopt, std::nullopt, std::nullopt};
            if (s) {
                values.min = s->min;
                values.max = s->max;
                values.mean = s->mean;
            }
            const QStringList texts = TrendSummaryTexts(values, Decimals(q));
            for (int c = 0; c < texts.size(); ++c)
                form.summaryTable->item(row, c)->setText(texts[c]);
        }
    }
}

void TrendWindow::Clear()
{
    for (Module& m : followed) {
        for (TrendHistory& h : m.histories)
            h.Clear();
        m.latest = {};
        m.problem = TrendProblem::None;
    }
    Redraw();
    ShowSummaries();
}

void TrendWindow::ToggleRecording()
{
    if (writer) {
        StopRecording(tr("记录已停止：%1").arg(writer->Path()));
        return;
    }
    const QString path = chooseCsvPath ? chooseCsvPath() : QString();
    if (path.isEmpty())
        return;
    recordColumns = {form.resistanceBox->isChecked(), form.moduleTemperatureBox->isChecked(),
                     !schedule->Stations().isEmpty()};
    writer.emplace();
    if (!writer->Open(path, recordColumns)) {
        const QString why = writer->ErrorString();
        writer.reset();
        SetStatus(CsvNotOpenedText(why), true);
        return;
    }
    // The file's columns stay as they were chosen while it is written.
    form.moduleTemperatureBox->setEnabled(false);
    form.resistanceBox->setEnabled(false);
    form.recordButton->setText(tr("停止记录"));
    SetStatus(tr("正在记录到 %1").arg(path));
}

void TrendWindow::StopRecording(const QString& why)
{
    writer.reset();
    form.moduleTemperatureBox->setEnabled(true);
    form.resistanceBox->setEnabled(true);
    form.recordButton->setText(tr("记录到CSV…"));
    SetStatus(why, true);
}

void TrendWindow::SetStatus(const QString& text, bool problem)
{
    statusSample.reset();
    form.statusLine->SetText(text);
    // A style sheet set again, even the same one, polishes the label anew.
    const QString style = problem ? QStringLiteral("color: #b00000;") : QString();
    if (form.statusLabel->styleSheet() != style)
        form.statusLabel->setStyleSheet(style);
}

void TrendWindow::closeEvent(QCloseEvent* event)
{
    // A closed window sends nothing more and lets go of its file.
    schedule->Stop();
    if (writer)
        StopRecording(QString());
    QWidget::closeEvent(event);
}
