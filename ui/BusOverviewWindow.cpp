/*
 * Connects the form to a BusSweep that fills the module list, and turns the sweep's signals into
 * table rows, notes, progress and a status line. StateChanged is used to tell a finished refresh
 * round from a finished sweep, and Ended then picks its text from that, so the state change has to
 * arrive first. Status texts are kept as functions rather than strings, which lets a language
 * change write them again. Periodic reading is tied to visibility: closing the window stops it,
 * and showing the window resumes it if the last sweep completed.
 */
#include "BusOverviewWindow.h"

#include "ReadingText.h"
#include "RegisterMap.h"
#include "ReplyDecoder.h"
#include "ToolFailureText.h"
#include "TrendSchedule.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <utility>

namespace {

// A value that was not read leaves its cell blank, while a value of 0 that was read shows as "0".
QString Or(const std::optional<uint16_t>& v) { return v ? QString::number(*v) : QString(); }

// As many modules as the live trend follows.
constexpr int kMostFollowed = TrendSchedule::kMaxStations;

} // namespace

BusOverviewWindow::BusOverviewWindow(const ToolSources& sources, QWidget* parent)
    : QWidget(parent, Qt::Window), lineShape(sources.lineShape), setStation(sources.setStation)
{
    setObjectName(QStringLiteral("BusOverviewWindow"));
    // The sweep is given the same modules object that ShowModules and ShowNotes read; modules is
    // declared before sweep, so it is destroyed after it.
    sweep = std::make_unique<BusSweep>(*sources.line, sources.seams, modules);
    sweep->SetLineShape(lineShape);
    sweep->SetHundredths(sources.hundredths);

    form = BuildBusOverviewForm(this);

    connect(form.startButton, &QPushButton::clicked, this, &BusOverviewWindow::StartSweep);
    connect(form.cancelButton, &QPushButton::clicked, sweep.get(), &BusSweep::Cancel);
    connect(form.refreshBox, &QSpinBox::valueChanged, this, &BusOverviewWindow::ApplyRefresh);
    connect(form.moduleTable, &QTableWidget::cellClicked, this, [this](int row, int) { OnCellClicked(row); });
    connect(form.moduleTable, &QTableWidget::itemSelectionChanged, this, &BusOverviewWindow::ShowFollowChoice);
    connect(form.followButton, &QPushButton::clicked, this, [this] {
        // The selection is read at the click and its limits are checked again, so the signal
        // carries 1 to kMostFollowed stations whatever state the button was in.
        const QList<int> stations = SelectedStations();
        if (!stations.isEmpty() && stations.size() <= kMostFollowed)
            emit FollowInTrend(stations);
    });
    connect(sweep.get(), &BusSweep::Progress, this, [this](int done, int total) {
        // A total of 0 would give the range 0 to 0, which Qt draws as a moving busy bar.
        form.progressBar->setRange(0, std::max(total, 1));
        form.progressBar->setValue(done);
    });
    connect(sweep.get(), &BusSweep::ModulesChanged, this, &BusOverviewWindow::ShowModules);
    // Brings back the status from before a cut once a refresh delivers modules again. The exchange
    // empties the saved text, so it is restored once and later rounds leave the status alone.
    connect(sweep.get(), &BusSweep::ModulesChanged, this, [this] {
        if (beforeRefreshCut && sweep->CurrentState() == BusSweep::State::Refreshing)
            SetStatus(std::exchange(beforeRefreshCut, nullptr));
    });
    connect(sweep.get(), &BusSweep::Ended, this, &BusOverviewWindow::OnEnded);
    connect(sweep.get(), &BusSweep::StateChanged, this, &BusOverviewWindow::OnStateChanged);

    ShowTexts();
}

BusOverviewWindow::~BusOverviewWindow() = default;

// A refused range changes only the status: the last end and the list stay, and no sweep starts.
void BusOverviewWindow::StartSweep()
{
    if (!BusSweep::ValidRange(form.firstBox->value(), form.lastBox->value())) {
        SetStatus([] { return SweepRangeRefusedText(); });
        return;
    }
    lastEnd.reset();
    beforeRefreshCut = nullptr;
    ShowLine();
    // Set before Start, so that a status written by OnEnded while Start runs would not be
    // overwritten by this one.
    SetStatus([] { return tr("正在扫描…"); });
    sweep->Start(form.firstBox->value(), form.lastBox->value());
}

// Compares the new state with the one shown before, so shownState may be updated only after the
// comparison. Refreshing to Idle sets refreshRoundEnded; any other change, such as Sweeping to
// Idle, clears it. OnEnded relies on the flag.
void BusOverviewWindow::OnStateChanged(BusSweep::State state)
{
    refreshRoundEnded = shownState == BusSweep::State::Refreshing && state == BusSweep::State::Idle;
    shownState = state;
    const bool sweeping = state == BusSweep::State::Sweeping;
    form.startButton->setEnabled(!sweeping);
    form.cancelButton->setEnabled(sweeping);
    form.firstBox->setEnabled(!sweeping);
    form.lastBox->setEnabled(!sweeping);
}

// Handles sweeps and refresh rounds alike. A refresh round cut off by the line changes only the
// status and leaves lastEnd as it was, so after a completed sweep showEvent still resumes the
// refresh. Any other end drops the saved status and becomes the new lastEnd.
void BusOverviewWindow::OnEnded(BusSweep::End end)
{
    const bool lineCut =
        end == BusSweep::End::PortClosed || end == BusSweep::End::DeviceGone || end == BusSweep::End::SearchRunning;
    if (refreshRoundEnded && lineCut) {
        // The refresh goes on: once it reads again, the status before the cut is back.
        if (!beforeRefreshCut)
            beforeRefreshCut = statusText;
        SetStatus([end] { return SweepFailureText(end); });
        return;
    }
    beforeRefreshCut = nullptr;
    lastEnd = end;
    switch (end) {
    case BusSweep::End::Done:
        // The count is taken whenever the text is written, so after a language change it gives the
        // modules listed then.
        SetStatus([=, this] {
            return tr("扫描完成：找到 %n 个模块。单击模块把它的站地址填入“地址”。", nullptr,
                      static_cast<int>(modules.Modules().size()));
        });
        ApplyRefresh();
        break;
    case BusSweep::End::Cancelled: SetStatus([] { return tr("已取消"); }); break;
    case BusSweep::End::PortClosed:
    case BusSweep::End::DeviceGone:
    case BusSweep::End::SearchRunning: SetStatus([end] { return SweepFailureText(end); }); break;
    }
}

// Turns the box's seconds into milliseconds: 5 gives 5000, and the maximum of 3600 gives 3600000.
// A hidden window gives 0, the same as choosing 0 in the box, which switches the refresh off.
void BusOverviewWindow::ApplyRefresh() { sweep->SetRefreshInterval(isVisible() ? form.refreshBox->value() * 1000 : 0); }

// Writes the whole list again on each change, row by row in the order of modules.Modules().
// Existing cells are reused and only their contents change, so a refresh does not clear the user's
// selection.
void BusOverviewWindow::ShowModules()
{
    const QList<BusModule>& list = modules.Modules();
    form.moduleTable->setRowCount(static_cast<int>(list.size()));
    const auto temperature = [](const std::optional<int16_t>& t, int divisor) {
        if (!t)
            return QString();
        // The raw value is compared with the error value before the divisor is applied, so a
        // failed sensor shows as a fault and not as a temperature.
        return ToolText(*t == kTemperatureErrorValue ? Reading::SensorFault() : Reading::Number(*t, divisor));
    };
    for (int row = 0; row < list.size(); ++row) {
        const BusModule& m = list[row];
        QString baud;
        if (m.baudCode)
            baud = LineCode::BaudOfCode(*m.baudCode) ? QString::number(*LineCode::BaudOfCode(*m.baudCode))
                                                     : tr("代码 %1").arg(*m.baudCode);
        // The register holds a code, not a number of bits: 0 shows as 1, 1 as 1.5 and 2 as 2. Any
        // other code, say 3, is shown as the code itself.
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
        // Damaged replies take precedence over refusals. The refusal note needs a module that has
        // refused and has not replied cleanly even once.
        QString note;
        if (modules.SuspectShared(m.station))
            note = tr("应答损坏");
        else if (m.refusals > 0 && m.cleanReplies == 0)
            note = tr("拒绝请求");
        // In the order of BusOverviewForm::Column, since the index in this list is the table's
        // column.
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
            QTableWidgetItem* item = form.moduleTable->item(row, c);
            if (!item) {
                item = new QTableWidgetItem;
                form.moduleTable->setItem(row, c, item);
            }
            item->setText(cells[c]);
            // The station is stored as a number beside the text; SelectedStations and
            // OnCellClicked read it back from the first column.
            item->setData(Qt::UserRole, m.station);
            item->setTextAlignment((c == BusOverviewForm::NoteColumn ? Qt::AlignLeft : Qt::AlignRight) |
                                   Qt::AlignVCenter);
        }
    }
    ShowNotes();
}

void BusOverviewWindow::ShowNotes()
{
    QStringList notes;
    for (const BusModule& m : modules.Modules())
        if (modules.SuspectShared(m.station))
            notes << tr("站 %1 的应答多次损坏：可能有两个模块使用同一站地址（或线路设置不符）。").arg(m.station);
    if (modules.SeveralModules())
        notes << tr("线上有多个模块：站地址 00 的“读取所有”按钮只能在线上只有一个模块时使用。");
    form.notesLabel->setText(notes.join(QLatin1Char('\n')));
    // Hidden when there is nothing to say, so an empty label takes no room in the layout.
    form.notesLabel->setVisible(!notes.isEmpty());
}

void BusOverviewWindow::ShowLine()
{
    // Without a source for the line's shape, a default LineShape is described.
    const LineShape line = lineShape ? lineShape() : LineShape{};
    form.lineLabel->setText(
        tr("线路设置：%1，%2，%3 停止位")
            .arg(line.baud)
            .arg(line.parityBit ? tr("有校验") : tr("无校验"))
            .arg(line.stopBits == LineCode::StopBits::Two ? QStringLiteral("2") : QStringLiteral("1")));
}

// Looks at the first column only, which is enough because the table selects whole rows. The order
// is that of the rows, not of the clicks: choosing row 5 and then row 2 gives row 2 first.
QList<int> BusOverviewWindow::SelectedStations() const
{
    QList<int> stations;
    for (int row = 0; row < form.moduleTable->rowCount(); ++row)
        if (const QTableWidgetItem* item = form.moduleTable->item(row, BusOverviewForm::StationColumn);
            item && item->isSelected())
            stations << item->data(Qt::UserRole).toInt();
    return stations;
}

// The button needs 1 to kMostFollowed modules. Above that the tooltip gives the limit and the
// number selected; with none selected it explains how to choose.
void BusOverviewWindow::ShowFollowChoice()
{
    const qsizetype selected = SelectedStations().size();
    form.followButton->setEnabled(selected >= 1 && selected <= kMostFollowed);
    form.followButton->setToolTip(
        selected > kMostFollowed
            ? tr("实时曲线最多跟踪 %1 个模块；已选择 %2 个。").arg(kMostFollowed).arg(selected)
            : tr("在实时曲线中跟踪所选的模块 (最多 %1 个；按住 Ctrl 或 Shift 选择多个)").arg(kMostFollowed));
}

void BusOverviewWindow::OnCellClicked(int row)
{
    const QTableWidgetItem* item = form.moduleTable->item(row, BusOverviewForm::StationColumn);
    if (!item || !setStation)
        return;
    // A click that adds to a selection of several chooses modules to follow, not the address.
    if (SelectedStations().size() > 1)
        return;
    const QString station = QString::number(item->data(Qt::UserRole).toInt());
    setStation(station);
    // The lambda keeps the station's text, so the message still names this module when it is
    // written again after the selection has changed.
    SetStatus([station] { return tr("站地址 %1 已填入“地址”：主窗口的按钮现在访问这个模块。").arg(station); });
}

void BusOverviewWindow::showEvent(QShowEvent* event)
{
    ShowLine();
    // An empty lastEnd does not equal Done, so nothing is read before a first sweep has completed.
    // Qt already counts the window as visible here, so ApplyRefresh uses the box's value.
    if (lastEnd == BusSweep::End::Done)
        ApplyRefresh();
    QWidget::showEvent(event);
}

void BusOverviewWindow::closeEvent(QCloseEvent* event)
{
    // Nothing is read for a window that is not open.
    sweep->Cancel();
    // Set to 0 directly because the window still counts as visible during its close event, and
    // ApplyRefresh would pass on the box's interval.
    sweep->SetRefreshInterval(0);
    QWidget::closeEvent(event);
}

// Stores the function and runs it at once; ShowTexts runs it again in a new language. Captures
// must therefore outlive the call, by value or through this. An empty function clears the line.
void BusOverviewWindow::SetStatus(std::function<QString()> text)
{
    statusText = std::move(text);
    form.statusLabel->setText(statusText ? statusText() : QString());
}

void BusOverviewWindow::ShowTexts()
{
    if (statusText)
        form.statusLabel->setText(statusText());
    ShowFollowChoice();
    ShowLine();
    ShowModules();
}

void BusOverviewWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Fixed texts come from the form's own function, and ShowTexts adds those that depend on
        // state, including the table cells with translated words.
        TranslateBusOverviewForm(this, form);
        ShowTexts();
    }
    QWidget::changeEvent(event);
}
