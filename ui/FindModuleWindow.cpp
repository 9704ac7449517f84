#include "FindModuleWindow.h"
#include "TimeSeams.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
enum Column { ColPort, ColDevice, ColRate, ColParity, ColStop, ColStation, ColId, ColumnCount };

QString PortText(const ScanTarget& target)
{
    return target.comPort > 0 ? QStringLiteral("COM%1").arg(target.comPort) : target.device;
}

// The main window's entry for the line's parity and stop bits, as its lists spell them.
QString ParityEntry(ScanParity parity)
{
    switch (parity) {
    case ScanParity::None: return QStringLiteral("None");
    case ScanParity::Odd: return QStringLiteral("Odd");
    case ScanParity::Even: return QStringLiteral("Even");
    }
    return QStringLiteral("None");
}
} // namespace

FindModuleWindow::FindModuleWindow(ScanEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Window), scan(std::make_unique<FastScan>(std::move(environment)))
{
    auto* layout = new QVBoxLayout(this);
    hint = new QLabel;
    hint->setWordWrap(true);
    layout->addWidget(hint);

    Progress = new QProgressBar;
    Progress->setRange(0, 1);
    Progress->setValue(0);
    layout->addWidget(Progress);
    Current = new QLabel;
    layout->addWidget(Current);

    Found = new QTableWidget(0, ColumnCount);
    Found->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Found->setSelectionBehavior(QAbstractItemView::SelectRows);
    Found->setSelectionMode(QAbstractItemView::SingleSelection);
    Found->verticalHeader()->hide();
    Found->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Found->horizontalHeader()->setSectionResizeMode(ColDevice, QHeaderView::Stretch);
    layout->addWidget(Found, 1);

    notesCaption = new QLabel;
    notesCaption->setObjectName(QStringLiteral("notesCaption"));
    layout->addWidget(notesCaption);
    Notes = new QPlainTextEdit;
    Notes->setReadOnly(true);
    Notes->setMaximumBlockCount(200);
    Notes->setFixedHeight(70);
    layout->addWidget(Notes);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    StartButton = new QPushButton;
    CancelButton = new QPushButton;
    buttons->addWidget(StartButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    resize(620, 420);

    connect(StartButton, &QPushButton::clicked, this, &FindModuleWindow::Start);
    connect(CancelButton, &QPushButton::clicked, this, &FindModuleWindow::Cancel);
    connect(Found, &QTableWidget::cellClicked, this, [this](int row, int) { OnRowClicked(row); });
    connect(scan.get(), &FastScan::Progress, this, &FindModuleWindow::OnProgress);
    connect(scan.get(), &FastScan::ModuleFound, this, &FindModuleWindow::OnFound);
    connect(scan.get(), &FastScan::PortFailed, this,
            [this](const ScanTarget& t, const SerialError& e) { Notes->appendPlainText(OpenFailureText(t, e)); });
    connect(scan.get(), &FastScan::BytesHeard, this, [this](const ScanTarget& t, const LineSetting& s) {
        Notes->appendPlainText(
            tr("%1：波特率 %2，%3 时收到无法识别的数据").arg(PortText(t)).arg(s.rate).arg(ParityText(s.parity)));
    });
    connect(scan.get(), &FastScan::Finished, this, [this] {
        OnEnded([this] { return tr("查找完成：找到 %n 个模块", nullptr, static_cast<int>(modules.size())); });
    });
    connect(scan.get(), &FastScan::Cancelled, this, [this] { OnEnded([] { return tr("已取消"); }); });
    ShowRunning(false);
    ShowCurrent([] { return tr("尚未开始"); });
    SetTexts();
}

void FindModuleWindow::SetTexts()
{
    setWindowTitle(tr("查找模块"));
    hint->setText(tr("在所有串口上以各种波特率、校验方式和停止位查找模块。单击找到的模块，"
                     "在主窗口中选中它应答时的串口、波特率、停止位和校验，并填入它的地址。"));
    Progress->setFormat(tr("%v / %m"));
    Found->setHorizontalHeaderLabels(
        {tr("串口"), tr("设备"), tr("波特率"), tr("校验"), tr("停止位"), tr("站号"), tr("ID")});
    notesCaption->setText(tr("查找中遇到的问题（打不开的串口、无法识别的数据）："));
    StartButton->setText(tr("开始查找"));
    CancelButton->setText(tr("取消"));
}

void FindModuleWindow::ShowCurrent(std::function<QString()> text)
{
    currentText = std::move(text);
    Current->setText(currentText());
}

void FindModuleWindow::changeEvent(QEvent* event)
{
    // Every text the window shows now is set again in the new language; the notes are a record and stay.
    if (event->type() == QEvent::LanguageChange) {
        SetTexts();
        if (currentText)
            Current->setText(currentText());
        for (int row = 0; row < Found->rowCount() && row < modules.size(); ++row)
            if (QTableWidgetItem* parity = Found->item(row, ColParity))
                parity->setText(ParityText(ModuleParity(modules[row])));
    }
    QWidget::changeEvent(event);
}

FindModuleWindow::~FindModuleWindow() = default;

void FindModuleWindow::SetTargets(const QList<ScanTarget>& t) { targets = t; }

bool FindModuleWindow::Running() const { return scan->Running(); }

void FindModuleWindow::Start()
{
    if (scan->Running())
        return;
    modules.clear();
    Found->setRowCount(0);
    Notes->clear();
    ScanOptions options;
    options.targets = targets ? *targets : FastScan::MappedTargets();
    if (options.targets.isEmpty()) {
        ShowCurrent([] { return tr("没有可查找的串口"); });
        return;
    }
    ShowRunning(true);
    ShowCurrent([] { return tr("正在查找…"); });
    scan->Start(options);
}

void FindModuleWindow::Cancel() { scan->cancel(); }

void FindModuleWindow::ShowRunning(bool running)
{
    StartButton->setEnabled(!running);
    CancelButton->setEnabled(running);
}

QString FindModuleWindow::ParityText(ScanParity parity)
{
    switch (parity) {
    case ScanParity::None: return tr("无校验");
    case ScanParity::Odd: return tr("奇校验");
    case ScanParity::Even: return tr("偶校验");
    }
    return tr("无校验");
}

QString FindModuleWindow::OpenFailureText(const ScanTarget& target, const SerialError& error)
{
    const QString port =
        target.comPort > 0 ? QStringLiteral("COM%1 (%2)").arg(target.comPort).arg(target.device) : target.device;
    switch (error.kind) {
    case SerialErrorKind::Absent: return tr("%1: 设备不存在").arg(port);
    case SerialErrorKind::LineVanished: return tr("%1: 查找中设备已断开").arg(port);
    case SerialErrorKind::PermissionDenied:
        // A group is named only when joining it grants read and write (not root's own).
        if (!error.group.isEmpty() && error.group != QLatin1String("root"))
            return tr("%1: 没有权限打开 (请把用户加入 %2 组)").arg(port, error.group);
        return tr("%1: 没有权限打开 (请让管理员开放读写权限)").arg(port);
    case SerialErrorKind::Busy:
        return error.holder.isEmpty() ? tr("%1: 已被其他程序占用").arg(port)
                                      : tr("%1: 已被 %2 占用").arg(port, error.holder);
    default: return tr("%1: 无法打开 (%2)").arg(port, error.text);
    }
}

void FindModuleWindow::OnProgress(int done, int total, const ScanTarget& target, const LineSetting& setting, int)
{
    Progress->setRange(0, std::max(1, total));
    Progress->setValue(done);
    if (scan->Running())
        ShowCurrent([target, setting] {
            return tr("正在检测：%1，波特率 %2，%3")
                .arg(PortText(target))
                .arg(setting.rate)
                .arg(ParityText(setting.parity));
        });
}

void FindModuleWindow::OnFound(const FoundModule& module)
{
    modules.append(module);
    const int row = Found->rowCount();
    Found->insertRow(row);
    // The line it answered on; where its own registers say otherwise, theirs beside it.
    const auto withOwn = [](const QString& line, const QString& own, bool differs) {
        return differs ? tr("%1（模块：%2）").arg(line, own) : line;
    };
    const int ownRate = ModuleRate(module);
    const QString stop = QString::number(module.setting.stopBits);
    const QStringList cells{
        PortText(module.target),
        module.target.device,
        withOwn(QString::number(module.setting.rate), QString::number(ownRate),
                ownRate > 0 && ownRate != module.setting.rate),
        withOwn(ParityText(module.setting.parity), ParityText(ModuleParity(module)),
                ModuleParity(module) != module.setting.parity),
        withOwn(stop, StopBitsText(module.stopCode), module.stopCode >= 0 && StopBitsText(module.stopCode) != stop),
        QString::number(module.station),
        QString::number(module.id)};
    for (int c = 0; c < ColumnCount; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        // Numbers line up on the right, words on the left.
        const bool number = c == ColRate || c == ColStop || c == ColStation || c == ColId;
        item->setTextAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (module.replyMs >= 0)
            item->setToolTip(tr("应答用时 %1 ms").arg(module.replyMs));
        Found->setItem(row, c, item);
    }
}

void FindModuleWindow::OnEnded(std::function<QString()> text)
{
    ShowRunning(false);
    ShowCurrent(std::move(text));
}

void FindModuleWindow::OnRowClicked(int row)
{
    if (row < 0 || row >= modules.size())
        return;
    const FoundModule& m = modules[row];
    if (m.target.comPort <= 0) {
        Notes->appendPlainText(tr("%1 不在串口列表中").arg(m.target.device));
        return;
    }
    emit ModuleChosen(m.target.comPort, m.setting.rate, m.setting.stopBits, m.setting.parity, m.station);
}

bool FindModuleWindow::SelectIn(QComboBox* ports, QComboBox* rates, int comPort, int rate)
{
    const int p = ports->findText(QStringLiteral("COM%1").arg(comPort));
    const int r = rates->findText(QString::number(rate));
    if (p < 0 || r < 0)
        return false;
    ports->setCurrentIndex(p);
    rates->setCurrentIndex(r);
    return true;
}

bool FindModuleWindow::SelectIn(const ConnectionControls& c, const FoundModule& module)
{
    const int p = c.ports->findText(QStringLiteral("COM%1").arg(module.target.comPort));
    const int r = c.rates->findText(QString::number(module.setting.rate));
    const int s = c.stopBits ? c.stopBits->findText(QString::number(module.setting.stopBits)) : 0;
    const int y = c.parity ? c.parity->findText(ParityEntry(module.setting.parity)) : 0;
    if (module.target.comPort <= 0 || p < 0 || r < 0 || s < 0 || y < 0)
        return false;
    c.ports->setCurrentIndex(p);
    c.rates->setCurrentIndex(r);
    if (c.stopBits)
        c.stopBits->setCurrentIndex(s);
    if (c.parity)
        c.parity->setCurrentIndex(y);
    if (c.station)
        c.station->setText(QString::number(module.station));
    return true;
}

FindModuleWindow* FindModuleWindow::ShowFor(QWidget* owner, const ConnectionControls& controls)
{
    auto* window = owner->findChild<FindModuleWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        auto memory = std::make_unique<ScanMemory>(ScanMemory::OfTool());
        window = new FindModuleWindow(ScanEnvironment::Real(NewQtTimer, memory.get()), owner);
        window->ownMemory = std::move(memory);
        connect(window, &FindModuleWindow::ModuleChosen, owner,
                [window, controls](int comPort, int rate, int stopBits, ScanParity parity, int station) {
                    FoundModule m;
                    m.target.comPort = comPort;
                    m.setting = LineSetting{rate, parity, stopBits};
                    m.station = station;
                    if (!SelectIn(controls, m))
                        window->Notes->appendPlainText(tr("主窗口的列表中没有 COM%1 或 %2").arg(comPort).arg(rate));
                });
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
