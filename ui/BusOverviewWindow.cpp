#include "BusOverviewWindow.h"

#include "ReadingText.h"

#include "RegisterMap.h"
#include "ReplyDecoder.h"
#include "TrendSchedule.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column {
    StationColumn,
    IdColumn,
    Ch1Column,
    Ch2Column,
    BaudColumn,
    StopColumn,
    ParityColumn,
    ReplyColumn,
    NoteColumn,
    ColumnCount
};

QString Or(const std::optional<uint16_t>& v) { return v ? QString::number(*v) : QString(); }

// As many modules as the live trend follows.
constexpr int kMostFollowed = TrendSchedule::kMaxStations;

} // namespace

BusOverviewWindow::BusOverviewWindow(const ToolSources& sources, QWidget* parent)
    : QWidget(parent, Qt::Window), lineShape(sources.lineShape), setStation(sources.setStation)
{
    setObjectName(QStringLiteral("BusOverviewWindow"));
    sweep = std::make_unique<BusSweep>(*sources.line, sources.seams, modules);
    sweep->SetLineShape(lineShape);
    sweep->SetHundredths(sources.hundredths);

    firstBox = new QSpinBox;
    firstBox->setObjectName(QStringLiteral("firstBox"));
    firstBox->setRange(BusSweep::kFirstStation, BusSweep::kLastStation);
    firstBox->setValue(BusSweep::kFirstStation);
    lastBox = new QSpinBox;
    lastBox->setObjectName(QStringLiteral("lastBox"));
    lastBox->setRange(BusSweep::kFirstStation, BusSweep::kLastStation);
    lastBox->setValue(BusSweep::kLastStation);
    startButton = new QPushButton;
    startButton->setObjectName(QStringLiteral("startButton"));
    cancelButton = new QPushButton;
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setEnabled(false);
    progressBar = new QProgressBar;
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    refreshBox = new QSpinBox;
    refreshBox->setObjectName(QStringLiteral("refreshBox"));
    refreshBox->setRange(0, 3600);
    refreshBox->setValue(BusSweep::kDefaultRefreshMs / 1000);

    moduleTable = new QTableWidget(0, ColumnCount);
    moduleTable->setObjectName(QStringLiteral("moduleTable"));
    moduleTable->verticalHeader()->hide();
    moduleTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    moduleTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several, with Ctrl or Shift, to follow in the live trend.
    moduleTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    moduleTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    moduleTable->horizontalHeader()->setStretchLastSection(true);

    lineLabel = new QLabel;
    lineLabel->setObjectName(QStringLiteral("lineLabel"));
    notesLabel = new QLabel;
    notesLabel->setObjectName(QStringLiteral("notesLabel"));
    notesLabel->setWordWrap(true);
    notesLabel->setStyleSheet(QStringLiteral("color: #a04000"));
    statusLabel = new QLabel;
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(true);
    followButton = new QPushButton;
    followButton->setObjectName(QStringLiteral("followButton"));
    followButton->setEnabled(false);

    auto* rangeRow = new QHBoxLayout;
    auto* rangeLabel = new QLabel;
    rangeLabel->setObjectName(QStringLiteral("rangeLabel"));
    auto* toLabel = new QLabel(QStringLiteral("–"));
    auto* refreshLabel = new QLabel;
    refreshLabel->setObjectName(QStringLiteral("refreshLabel"));
    rangeRow->addWidget(rangeLabel);
    rangeRow->addWidget(firstBox);
    rangeRow->addWidget(toLabel);
    rangeRow->addWidget(lastBox);
    rangeRow->addWidget(startButton);
    rangeRow->addWidget(cancelButton);
    rangeRow->addSpacing(16);
    rangeRow->addWidget(refreshLabel);
    rangeRow->addWidget(refreshBox);
    rangeRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lineLabel);
    layout->addLayout(rangeRow);
    layout->addWidget(progressBar);
    layout->addWidget(moduleTable, 1);
    auto* followRow = new QHBoxLayout;
    followRow->addWidget(followButton);
    followRow->addStretch();
    layout->addLayout(followRow);
    layout->addWidget(notesLabel);
    layout->addWidget(statusLabel);
    resize(760, 420);

    connect(startButton, &QPushButton::clicked, this, &BusOverviewWindow::StartSweep);
    connect(cancelButton, &QPushButton::clicked, sweep.get(), &BusSweep::Cancel);
    connect(refreshBox, &QSpinBox::valueChanged, this, &BusOverviewWindow::ApplyRefresh);
    connect(moduleTable, &QTableWidget::cellClicked, this, [this](int row, int) { OnCellClicked(row); });
    connect(moduleTable, &QTableWidget::itemSelectionChanged, this, &BusOverviewWindow::ShowFollowChoice);
    connect(followButton, &QPushButton::clicked, this, [this] {
        const QList<int> stations = SelectedStations();
        if (!stations.isEmpty() && stations.size() <= kMostFollowed)
            emit FollowInTrend(stations);
    });
    connect(sweep.get(), &BusSweep::Progress, this, [this](int done, int total) {
        progressBar->setRange(0, std::max(total, 1));
        progressBar->setValue(done);
    });
    connect(sweep.get(), &BusSweep::ModulesChanged, this, &BusOverviewWindow::ShowModules);
    connect(sweep.get(), &BusSweep::Ended, this, &BusOverviewWindow::OnEnded);
    connect(sweep.get(), &BusSweep::StateChanged, this, &BusOverviewWindow::OnStateChanged);

    TranslateTexts();
}

BusOverviewWindow::~BusOverviewWindow() = default;

void BusOverviewWindow::StartSweep()
{
    if (!BusSweep::ValidRange(firstBox->value(), lastBox->value())) {
        SetStatus([] { return tr("范围无效: 起始站地址不能大于结束站地址 (1~247)"); });
        return;
    }
    lastEnd.reset();
    ShowLine();
    SetStatus([] { return tr("正在扫描…"); });
    sweep->Start(firstBox->value(), lastBox->value());
}

void BusOverviewWindow::OnStateChanged(BusSweep::State state)
{
    const bool sweeping = state == BusSweep::State::Sweeping;
    startButton->setEnabled(!sweeping);
    cancelButton->setEnabled(sweeping);
    firstBox->setEnabled(!sweeping);
    lastBox->setEnabled(!sweeping);
}

void BusOverviewWindow::OnEnded(BusSweep::End end)
{
    lastEnd = end;
    switch (end) {
    case BusSweep::End::Done:
        SetStatus([=, this] {
            return tr("扫描完成: 找到 %n 个模块。单击模块把它的站地址填入“地址”。", nullptr,
                      static_cast<int>(modules.Modules().size()));
        });
        ApplyRefresh();
        break;
    case BusSweep::End::Cancelled: SetStatus([] { return tr("已取消"); }); break;
    case BusSweep::End::PortClosed: SetStatus([] { return tr("串口未打开: 请先在主窗口打开串口"); }); break;
    case BusSweep::End::DeviceGone: SetStatus([] { return tr("串口设备已断开: 请检查连接"); }); break;
    case BusSweep::End::SearchRunning: SetStatus([] { return tr("自动查找进行中，请稍后再试"); }); break;
    }
}

void BusOverviewWindow::ApplyRefresh() { sweep->SetRefreshInterval(isVisible() ? refreshBox->value() * 1000 : 0); }

void BusOverviewWindow::ShowModules()
{
    const QList<BusModule>& list = modules.Modules();
    moduleTable->setRowCount(static_cast<int>(list.size()));
    const auto temperature = [](const std::optional<int16_t>& t, int divisor) {
        if (!t)
            return QString();
        return ShownText(*t == kTemperatureErrorValue ? Reading::SensorFault() : Reading::Number(*t, divisor));
    };
    for (int row = 0; row < list.size(); ++row) {
        const BusModule& m = list[row];
        QString baud;
        if (m.baudCode)
            baud = LineCode::BaudOfCode(*m.baudCode) ? QString::number(*LineCode::BaudOfCode(*m.baudCode))
                                                     : tr("代码 %1").arg(*m.baudCode);
        QString stop;
        if (m.stopCode)
            stop = *m.stopCode == 0   ? QStringLiteral("1")
                   : *m.stopCode == 1 ? QStringLiteral("1.5")
                   : *m.stopCode == 2 ? QStringLiteral("2")
                                      : tr("代码 %1").arg(*m.stopCode);
        QString parity;
        if (m.parityCode)
            parity = *m.parityCode == 0   ? tr("无校验")
                     : *m.parityCode == 1 ? tr("奇校验")
                     : *m.parityCode == 2 ? tr("偶校验")
                                          : tr("代码 %1").arg(*m.parityCode);
        QString note;
        if (modules.SuspectShared(m.station))
            note = tr("应答损坏");
        else if (m.refusals > 0 && m.cleanReplies == 0)
            note = tr("拒绝请求");
        const QStringList cells{QString::number(m.station),
                                Or(m.id),
                                temperature(m.ch1, m.temperatureDivisor),
                                temperature(m.ch2, m.temperatureDivisor),
                                baud,
                                stop,
                                parity,
                                m.replyMs ? QString::number(*m.replyMs) : QString(),
                                note};
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem* item = moduleTable->item(row, c);
            if (!item) {
                item = new QTableWidgetItem;
                moduleTable->setItem(row, c, item);
            }
            item->setText(cells[c]);
            item->setData(Qt::UserRole, m.station);
            item->setTextAlignment((c == NoteColumn ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        }
    }
    ShowNotes();
}

void BusOverviewWindow::ShowNotes()
{
    QStringList notes;
    for (const BusModule& m : modules.Modules())
        if (modules.SuspectShared(m.station))
            notes << tr("站 %1 的应答多次损坏: 可能有两个模块使用同一站地址 (或线路设置不符)。").arg(m.station);
    if (modules.SeveralModules())
        notes << tr("线上有多个模块: 站地址 00 的“读取所有”按钮只能在线上只有一个模块时使用。");
    notesLabel->setText(notes.join(QLatin1Char('\n')));
    notesLabel->setVisible(!notes.isEmpty());
}

void BusOverviewWindow::ShowLine()
{
    const LineShape line = lineShape ? lineShape() : LineShape{};
    lineLabel->setText(tr("线路设置: %1, %2, %3 停止位")
                           .arg(line.baud)
                           .arg(line.parityBit ? tr("有校验") : tr("无校验"))
                           .arg(line.stopBits == LineCode::StopBits::Two ? QStringLiteral("2") : QStringLiteral("1")));
}

QList<int> BusOverviewWindow::SelectedStations() const
{
    QList<int> stations;
    for (int row = 0; row < moduleTable->rowCount(); ++row)
        if (const QTableWidgetItem* item = moduleTable->item(row, StationColumn); item && item->isSelected())
            stations << item->data(Qt::UserRole).toInt();
    return stations;
}

void BusOverviewWindow::ShowFollowChoice()
{
    const qsizetype selected = SelectedStations().size();
    followButton->setEnabled(selected >= 1 && selected <= kMostFollowed);
    followButton->setToolTip(
        selected > kMostFollowed
            ? tr("实时曲线最多跟踪 %1 个模块；已选择 %2 个。").arg(kMostFollowed).arg(selected)
            : tr("在实时曲线中跟踪所选的模块 (最多 %1 个；按住 Ctrl 或 Shift 选择多个)").arg(kMostFollowed));
}

void BusOverviewWindow::OnCellClicked(int row)
{
    const QTableWidgetItem* item = moduleTable->item(row, StationColumn);
    if (!item || !setStation)
        return;
    // A click that adds to a selection of several chooses modules to follow, not the address.
    if (SelectedStations().size() > 1)
        return;
    const QString station = QString::number(item->data(Qt::UserRole).toInt());
    setStation(station);
    SetStatus([station] { return tr("站地址 %1 已填入“地址”: 主窗口的按钮现在访问这个模块。").arg(station); });
}

void BusOverviewWindow::showEvent(QShowEvent* event)
{
    ShowLine();
    if (lastEnd == BusSweep::End::Done)
        ApplyRefresh();
    QWidget::showEvent(event);
}

void BusOverviewWindow::closeEvent(QCloseEvent* event)
{
    // Nothing is read for a window that is not open.
    sweep->Cancel();
    sweep->SetRefreshInterval(0);
    QWidget::closeEvent(event);
}

void BusOverviewWindow::SetStatus(std::function<QString()> text)
{
    statusText = std::move(text);
    statusLabel->setText(statusText ? statusText() : QString());
}

void BusOverviewWindow::TranslateTexts()
{
    if (statusText)
        statusLabel->setText(statusText());
    setWindowTitle(tr("模块总览"));
    startButton->setText(tr("扫描"));
    followButton->setText(tr("在实时曲线中跟踪"));
    ShowFollowChoice();
    cancelButton->setText(tr("取消"));
    refreshBox->setSpecialValueText(tr("不刷新"));
    refreshBox->setSuffix(tr(" 秒"));
    if (auto* label = findChild<QLabel*>(QStringLiteral("rangeLabel")))
        label->setText(tr("站地址范围"));
    if (auto* label = findChild<QLabel*>(QStringLiteral("refreshLabel")))
        label->setText(tr("温度刷新间隔"));
    moduleTable->setHorizontalHeaderLabels({tr("站地址"), tr("ID"), tr("CH1(℃)"), tr("CH2(℃)"), tr("波特率"),
                                            tr("停止位"), tr("校验"), tr("应答时间(ms)"), tr("说明")});
    moduleTable->setToolTip(tr("单击模块把它的站地址填入主窗口的“地址”"));
    ShowLine();
    ShowModules();
}

void BusOverviewWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        TranslateTexts();
    QWidget::changeEvent(event);
}
