#include "TrendForm.h"

#include "LeanMemory.h"
#include "SongFont.h"
#include "StatusLine.h"
#include "TrendSchedule.h"
#include "TrendSummaryHeader.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// The form's texts keep the window's translation context.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(TrendWindow)
};

// The spans the chart can show, in minutes, and the one it starts with.
const QList<int> kSpanMinutes = {1, 5, 10, 30, 60};
constexpr int kDefaultSpanIndex = 1; // 5 minutes

QString SpanText(int minutes) { return Texts::tr("%n 分钟", nullptr, minutes); }

template <typename W>
W* Named(const char* name)
{
    auto* w = new W;
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QFont InWindowFamilies(const QFont& themed)
{
    QFont font = WindowFont(themed.pointSizeF() > 0 ? themed.pointSizeF() : 9, themed.bold());
    font.setWeight(themed.weight());
    return font;
}

void BuildChart(TrendForm& f)
{
    f.chart = new QChart;
    f.chart->legend()->setAlignment(Qt::AlignBottom);
    f.chart->setMargins(QMargins(4, 4, 4, 4));
    f.timeAxis = new QDateTimeAxis;
    f.timeAxis->setFormat(QStringLiteral("HH:mm:ss"));
    f.timeAxis->setTickCount(6);
    f.valueAxis = new QValueAxis;
    f.chart->addAxis(f.timeAxis, Qt::AlignBottom);
    f.chart->addAxis(f.valueAxis, Qt::AlignLeft);
    // The grid and the axes' lines in a hair-line pen (0 wide) instead of the
    // theme's 1 pixel one: drawn the same, but the scene finds them without
    // stroking their outlines each time a piece of the plot is painted again.
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(f.timeAxis), static_cast<QAbstractAxis*>(f.valueAxis)}) {
        QPen grid = axis->gridLinePen();
        if (grid.widthF() == 1.0) {
            grid.setWidthF(0);
            axis->setGridLinePen(grid);
        }
        QPen line = axis->linePen();
        if (line.widthF() == 1.0) {
            line.setWidthF(0);
            axis->setLinePen(line);
        }
    }
    // The chart's theme asks for Arial, which a system without it fills from a
    // CJK face of its own (a second one beside the window's, regular and bold,
    // each a large FreeType face): the chart's texts take the window's families
    // at the theme's sizes and weights.
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(f.timeAxis), static_cast<QAbstractAxis*>(f.valueAxis)}) {
        axis->setLabelsFont(InWindowFamilies(axis->labelsFont()));
        axis->setTitleFont(InWindowFamilies(axis->titleFont()));
    }
    f.chart->legend()->setFont(InWindowFamilies(f.chart->legend()->font()));
    f.chart->setTitleFont(InWindowFamilies(f.chart->titleFont()));
    const QDateTime now = QDateTime::currentDateTime();
    f.timeAxis->setRange(now.addSecs(-60 * kSpanMinutes[kDefaultSpanIndex]), now);
    f.valueAxis->setRange(20, 30);
    f.chartView = new QChartView(f.chart);
    f.chartView->setObjectName(QStringLiteral("trendChart"));
    f.chartView->setRenderHint(QPainter::Antialiasing);
    f.chartView->setMinimumSize(560, 320);
    ReleaseMemoryAfterFirstPaint(f.chartView->viewport());
}

void BuildSummary(TrendForm& f, int rows)
{
    f.summaryTable = new QTableWidget(rows, 4);
    f.summaryTable->setObjectName(QStringLiteral("summaryTable"));
    f.summaryTable->setHorizontalHeader(new TrendSummaryHeader(Qt::Horizontal, f.summaryTable));
    f.summaryTable->setVerticalHeader(new TrendSummaryHeader(Qt::Vertical, f.summaryTable));
    f.summaryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    f.summaryTable->setSelectionMode(QAbstractItemView::NoSelection);
    f.summaryTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    f.summaryTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    f.summaryTable->verticalHeader()->setDefaultSectionSize(f.summaryTable->fontMetrics().height() + 8);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            f.summaryTable->setItem(r, c, item);
        }
    f.summaryTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.summaryTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace

TrendForm BuildTrendForm(QWidget* window, int rows)
{
    TrendForm f;
    BuildChart(f);

    f.startButton = Named<QPushButton>("startButton");
    f.pauseButton = Named<QPushButton>("pauseButton");
    f.stopButton = Named<QPushButton>("stopButton");
    f.clearButton = Named<QPushButton>("clearButton");
    f.recordButton = Named<QPushButton>("recordButton");
    f.recordButton->setText(Texts::tr("记录到CSV…"));

    f.intervalBox = Named<QDoubleSpinBox>("intervalBox");
    f.intervalBox->setRange(TrendSchedule::kMinIntervalMs / 1000.0, TrendSchedule::kMaxIntervalMs / 1000.0);
    f.intervalBox->setSingleStep(0.5);
    f.intervalBox->setDecimals(1);
    f.intervalBox->setValue(TrendSchedule::kDefaultIntervalMs / 1000.0);

    f.spanBox = Named<QComboBox>("spanBox");
    for (int minutes : kSpanMinutes)
        f.spanBox->addItem(SpanText(minutes), minutes);
    f.spanBox->setCurrentIndex(kDefaultSpanIndex);
    // Sized for its entries in the language of the moment, not once for the first one ("5 minut").
    f.spanBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    f.moduleTemperatureBox = Named<QCheckBox>("moduleTemperatureBox");
    f.resistanceBox = Named<QCheckBox>("resistanceBox");

    BuildSummary(f, rows);

    // Written at every reading: in a line of its own that does not lay the window out each time.
    f.statusLine = new StatusLine;
    f.statusLabel = f.statusLine->Label();
    f.statusLabel->setObjectName(QStringLiteral("statusLabel"));

    f.followLabel = Named<QLabel>("followLabel");
    f.addressButton = Named<QPushButton>("addressButton");
    auto* follow = new QHBoxLayout;
    follow->addWidget(f.followLabel);
    follow->addWidget(f.addressButton);
    follow->addStretch();
    // Only while a list is followed; otherwise the window is as it always was.
    f.followRow = Named<QWidget>("followRow");
    follow->setContentsMargins(0, 0, 0, 0);
    f.followRow->setLayout(follow);

    auto* buttons = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.startButton, f.pauseButton, f.stopButton, f.clearButton, f.recordButton})
        buttons->addWidget(w);
    buttons->addStretch();
    auto* options = new QHBoxLayout;
    options->addWidget(Named<QLabel>("intervalLabel"));
    options->addWidget(f.intervalBox);
    f.reachedLabel = Named<QLabel>("reachedLabel");
    options->addWidget(f.reachedLabel);
    options->addSpacing(12);
    options->addWidget(Named<QLabel>("spanLabel"));
    options->addWidget(f.spanBox);
    options->addSpacing(12);
    options->addWidget(f.moduleTemperatureBox);
    options->addWidget(f.resistanceBox);
    options->addStretch();

    auto* layout = new QVBoxLayout(window);
    layout->addLayout(buttons);
    layout->addLayout(options);
    layout->addWidget(f.followRow);
    layout->addWidget(f.chartView, 1);
    layout->addWidget(f.summaryTable);
    layout->addWidget(f.statusLine);

    TranslateTrendForm(window, f);
    window->resize(900, 620);
    return f;
}

void TranslateTrendForm(QWidget* window, const TrendForm& f)
{
    window->setWindowTitle(Texts::tr("实时曲线"));
    f.startButton->setText(Texts::tr("开始"));
    f.pauseButton->setText(Texts::tr("暂停"));
    f.stopButton->setText(Texts::tr("停止"));
    f.clearButton->setText(Texts::tr("清除"));
    f.intervalBox->setSuffix(Texts::tr(" 秒"));
    f.moduleTemperatureBox->setText(Texts::tr("模块温度"));
    f.resistanceBox->setText(Texts::tr("NTC阻值"));
    if (auto* label = window->findChild<QLabel*>(QStringLiteral("intervalLabel")))
        label->setText(Texts::tr("间隔"));
    if (auto* label = window->findChild<QLabel*>(QStringLiteral("spanLabel")))
        label->setText(Texts::tr("显示"));
    f.summaryTable->setHorizontalHeaderLabels(
        {Texts::tr("当前"), Texts::tr("最小"), Texts::tr("最大"), Texts::tr("平均")});
    f.addressButton->setText(Texts::tr("改回“地址”的站"));
    f.addressButton->setToolTip(Texts::tr("不再跟踪这些模块，改为跟踪主窗口“地址”中的站"));
    f.timeAxis->setTitleText(Texts::tr("时间"));
    f.valueAxis->setTitleText(Texts::tr("温度(℃)"));
    for (int i = 0; i < f.spanBox->count(); ++i)
        f.spanBox->setItemText(i, SpanText(f.spanBox->itemData(i).toInt()));
}
