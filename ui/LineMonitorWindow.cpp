/*
 * Shows the request cycle's traffic as text lines and as a table per station. Frames sent and
 * bytes read come in by two signals and go into the monitor with a tick; whatever entries that
 * yields are appended to the view. A timer tells the monitor how time passes, because some results
 * come from silence alone, and it also refreshes the table. The monitor's entries are the one
 * source: pause and filter change only what the view shows, and Rebuild can write the view again
 * from them.
 */
#include "LineMonitorWindow.h"

#include "RequestCycle.h"
#include "cComm.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

namespace {

// The port object reads every 50 ms, and a poll may come late: pieces are
// certain to have a silence between them only beyond two poll intervals.
constexpr int kReadEveryMs = 2 * cComm::PollIntervalMs;
// The port object cuts a frame after 100 ms without bytes; a reply is held together that long.
constexpr int kHoldMs = 100 + kReadEveryMs;
// Apart from Clear, this period also limits the table to about 20 rewrites a second, however many
// frames pass.
constexpr int kIdleEveryMs = 50;

// A station without a measured reply shows a dash, which keeps it apart from a real 0 ms.
QString Ms(std::optional<int> v) { return v ? QString::number(*v) : QStringLiteral("-"); }

} // namespace

// Controls are made without texts. TranslateTexts reads nearly all of them, so it has to stay
// behind their creation.
LineMonitorWindow::LineMonitorWindow(const ToolSources& sources, RequestCycle& cycle, QWidget* parent)
    : QWidget(parent, Qt::Window), seams(sources.seams), cycle(cycle), lineShape(sources.lineShape),
      monitor(kReadEveryMs, kHoldMs)
{
    setObjectName(QStringLiteral("LineMonitorWindow"));
    // These two lines are a pair, one moment on both clocks, from which an entry's tick becomes a
    // time of day. With an origin at 10:00:00.000, an entry 1500 ms later belongs to 10:00:01.500.
    originTick = seams.GetTickCount();
    originMsOfDay = QTime::currentTime().msecsSinceStartOfDay();

    pauseButton = new QPushButton;
    pauseButton->setObjectName(QStringLiteral("pauseButton"));
    pauseButton->setCheckable(true);
    clearButton = new QPushButton;
    clearButton->setObjectName(QStringLiteral("clearButton"));
    saveButton = new QPushButton;
    saveButton->setObjectName(QStringLiteral("saveButton"));
    stationFilter = new QSpinBox;
    stationFilter->setObjectName(QStringLiteral("stationFilter"));
    // The minimum has a second role: a spin box shows its special text, "全部", at exactly that
    // value. Lowering the minimum would take the text away from -1.
    stationFilter->setRange(-1, 255);
    stationFilter->setValue(-1);
    auto* filterLabel = new QLabel;
    filterLabel->setObjectName(QStringLiteral("filterLabel"));
    filterLabel->setBuddy(stationFilter);

    view = new QPlainTextEdit;
    view->setObjectName(QStringLiteral("view"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view drops its oldest lines beyond this number, so appending does not make it grow
    // without end.
    view->setMaximumBlockCount(static_cast<int>(LineMonitor::kMaxEntries));
    view->setFont(QFont(QStringLiteral("monospace")));

    statsTable = new QTableWidget(0, 9);
    statsTable->setObjectName(QStringLiteral("statsTable"));
    statsTable->verticalHeader()->hide();
    statsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The columns share the table's whole width.
    statsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    statusLabel = new QLabel;
    statusLabel->setObjectName(QStringLiteral("statusLabel"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(pauseButton);
    controls->addWidget(clearButton);
    controls->addWidget(filterLabel);
    controls->addWidget(stationFilter);
    controls->addWidget(saveButton);
    controls->addStretch();
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(view);
    split->addWidget(statsTable);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(split);
    layout->addWidget(statusLabel);
    resize(820, 560);

    // A cancelled dialog returns an empty string, which Save takes as nothing to do.
    chooseSavePath = [this] {
        return QFileDialog::getSaveFileName(this, tr("保存线路记录"), QString(), tr("文本文件 (*.txt)"));
    };

    connect(&cycle, &RequestCycle::FrameSent, this, &LineMonitorWindow::OnSent);
    connect(&cycle, &RequestCycle::BytesArrived, this, &LineMonitorWindow::OnBytes);
    // Entries that came during the pause were counted but not written, so resuming writes the
    // whole view again. Starting a pause needs no action here, as ShowAdded looks at the button
    // itself.
    connect(pauseButton, &QPushButton::toggled, this, [this](bool paused) {
        if (!paused)
            Rebuild();
    });
    // The monitor has to be emptied first: both calls after it read from it and would bring the
    // old contents back.
    connect(clearButton, &QPushButton::clicked, this, [this] {
        monitor.Clear();
        Rebuild();
        ShowStats();
    });
    connect(stationFilter, &QSpinBox::valueChanged, this, &LineMonitorWindow::Rebuild);
    connect(saveButton, &QPushButton::clicked, this, &LineMonitorWindow::Save);

    idleTimer = seams.NewTimer();
    idleTimer->setInterval(kIdleEveryMs);
    connect(idleTimer.get(), &ITimer::Timer, this, &LineMonitorWindow::OnIdle);
    idleTimer->start();

    TranslateTexts();
}

LineMonitorWindow::~LineMonitorWindow() = default;

// What the monitor knows of the line is brought up to date before the frame goes in, so that the
// frame is judged by the port and rate it was sent with.
void LineMonitorWindow::OnSent(const QByteArray& frame)
{
    // Whether the line echoes was seen on the port as it was opened then.
    if (echoesLearntOn.IsNew(cycle.oComm()))
        monitor.ForgetLineEchoes();
    // A panel without a rate keeps the line as it was (a rate of 0 would make every character endless).
    if (const LineShape line = lineShape ? lineShape() : LineShape{}; line.baud > 0)
        monitor.SetLine(line);
    // The signal carries no tick, so the time of sending is read here.
    monitor.Sent(frame, seams.GetTickCount());
    ShowAdded();
}

// Uses the tick that came with the bytes, so a delay before this slot runs does not enter the
// times.
void LineMonitorWindow::OnBytes(const QByteArray& bytes, uint32_t tick)
{
    monitor.Received(bytes, tick);
    ShowAdded();
}

// ShowAdded comes before the test because it sets statsDirty: an entry completed by this very tick
// reaches the table in the same call.
void LineMonitorWindow::OnIdle()
{
    monitor.Idle(seams.GetTickCount());
    ShowAdded();
    if (statsDirty)
        ShowStats();
}

void LineMonitorWindow::ShowAdded()
{
    // The count is taken while paused too; those entries are left for Rebuild.
    const qsizetype added = monitor.TakeAdded();
    if (added == 0)
        return;
    // Only marked here. The next OnIdle rewrites the table once for a whole burst of frames.
    statsDirty = true;
    if (pauseButton->isChecked())
        return; // the entries are kept and shown when the view resumes
    const auto& entries = monitor.Entries();
    // More entries can be reported as added than are still held. With 7 added and 5 held, n is 5;
    // without the limit the iterator would start before the first entry.
    const qsizetype n = std::min<qsizetype>(added, static_cast<qsizetype>(entries.size()));
    for (auto it = entries.end() - n; it != entries.end(); ++it)
        if (Shown(*it))
            view->appendPlainText(TextOf(*it));
}

void LineMonitorWindow::Rebuild()
{
    // The count is dropped because the loop below writes every held entry. Left standing, it would
    // make the next ShowAdded append the same lines again.
    monitor.TakeAdded();
    QStringList lines;
    for (const LineEntry& e : monitor.Entries())
        if (Shown(e))
            lines << TextOf(e);
    view->setPlainText(lines.join(QLatin1Char('\n')));
    // setPlainText leaves the view at its top; this returns it to the newest line.
    view->moveCursor(QTextCursor::End);
}

bool LineMonitorWindow::Shown(const LineEntry& entry) const
{
    return stationFilter->value() < 0 || entry.station == stationFilter->value();
}

QString LineMonitorWindow::TextOf(const LineEntry& entry) const
{
    return LineText(entry, originTick, originMsOfDay, VerdictWord(entry));
}

QString LineMonitorWindow::VerdictWord(const LineEntry& e)
{
    // There is no default, so a compiler can warn when a new verdict has no word yet.
    switch (e.verdict) {
    case LineVerdict::Request: return QString();
    case LineVerdict::Ok: return tr("正常");
    case LineVerdict::Exception: {
        QString name;
        // The four names are those of the Modbus exception codes; another code is shown by its
        // number alone.
        switch (e.exceptionCode) {
        case 1: name = tr("非法功能"); break;
        case 2: name = tr("非法数据地址"); break;
        case 3: name = tr("非法数据值"); break;
        case 4: name = tr("从站设备故障"); break;
        default: break;
        }
        // Two hexadecimal digits in capitals: 2 becomes "02" and 11 becomes "0B".
        const QString code = QStringLiteral("%1").arg(e.exceptionCode, 2, 16, QLatin1Char('0')).toUpper();
        return name.isEmpty() ? tr("异常 %1").arg(code) : tr("异常 %1 %2").arg(code, name);
    }
    case LineVerdict::WrongStation: return tr("站地址不符");
    case LineVerdict::WrongFunction: return tr("功能码不符");
    case LineVerdict::WrongCount: return tr("数量不符");
    case LineVerdict::WrongEcho: return tr("回送内容不符");
    case LineVerdict::BadCrc: return tr("CRC错误");
    case LineVerdict::CutShort: return tr("不完整");
    case LineVerdict::Echo: return tr("回波(请求的副本)");
    case LineVerdict::EchoOrReply: return tr("回波或应答(无法区分)");
    case LineVerdict::Unasked: return tr("未请求的数据");
    case LineVerdict::NoReply: return tr("站 %1 无应答").arg(e.station);
    }
    return QString();
}

void LineMonitorWindow::ShowStats()
{
    statsDirty = false;
    const QMap<int, StationStats>& stats = monitor.Stats();
    statsTable->setRowCount(static_cast<int>(stats.size()));
    int row = 0;
    // QMap runs in key order, so the rows are sorted by station.
    for (auto it = stats.begin(); it != stats.end(); ++it, ++row) {
        const StationStats& s = it.value();
        // The order has to match the nine header labels in TranslateTexts.
        const QStringList cells{QString::number(it.key()),  QString::number(s.requests), QString::number(s.replies),
                                QString::number(s.noReply), QString::number(s.damaged),  QString::number(s.exceptions),
                                Ms(s.minReplyMs),           Ms(s.MeanReplyMs()),         Ms(s.maxReplyMs)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item and deletes the one it replaces.
            statsTable->setItem(row, c, item);
        }
    }
}

// Saves the view's text, not the monitor's entries, so filter and pause decide what is in the
// file. An empty view gives an empty file, without the closing line break.
bool LineMonitorWindow::SaveShown(const QString& path, QString* why) const
{
    QSaveFile file(path);
    QByteArray text = view->toPlainText().toUtf8();
    if (!text.isEmpty())
        text += '\n';
    // The three steps run in this order and stop at the first failure. Only commit replaces the
    // file at path, so an existing one survives a failed write.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

void LineMonitorWindow::Save()
{
    const QString path = chooseSavePath ? chooseSavePath() : QString();
    if (path.isEmpty())
        return;
    QString why;
    const bool saved = SaveShown(path, &why);
    // Kept as a function so that TranslateTexts can word the message again. The locals are copied
    // in because they end with this call.
    statusText = [saved, path, why] { return saved ? tr("已保存：%1").arg(path) : tr("保存失败：%1").arg(why); };
    statusLabel->setText(statusText());
}

void LineMonitorWindow::TranslateTexts()
{
    if (statusText)
        statusLabel->setText(statusText());
    setWindowTitle(tr("线路监视"));
    pauseButton->setText(tr("暂停"));
    clearButton->setText(tr("清除"));
    saveButton->setText(tr("保存…"));
    stationFilter->setSpecialValueText(tr("全部"));
    // The label has no member and is found by the object name given in the constructor.
    if (auto* label = findChild<QLabel*>(QStringLiteral("filterLabel")))
        label->setText(tr("站地址"));
    statsTable->setHorizontalHeaderLabels({tr("站地址"), tr("请求"), tr("应答"), tr("无应答"), tr("损坏"), tr("异常"),
                                           tr("最短(ms)"), tr("平均(ms)"), tr("最长(ms)")});
    view->setToolTip(tr("时间  方向  字节(|n ms| 为字节间的静默)  应答时间  判定"));
}

void LineMonitorWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        TranslateTexts();
        // The lines contain translated verdict words, so they are written again as well.
        Rebuild();
    }
    QWidget::changeEvent(event);
}
