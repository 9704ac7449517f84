#include "FindModuleWindow.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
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
            tr("%1: 波特率 %2, %3 时收到无法识别的数据").arg(PortText(t)).arg(s.rate).arg(ParityText(s.parity)));
    });
    connect(scan.get(), &FastScan::Finished, this, [this] {
        OnEnded([this] { return tr("查找完成: 找到 %n 个模块", nullptr, static_cast<int>(modules.size())); });
    });
    connect(scan.get(), &FastScan::Cancelled, this, [this] { OnEnded([] { return tr("已取消"); }); });
    ShowRunning(false);
    ShowCurrent([] { return tr("尚未开始"); });
    SetTexts();
}

void FindModuleWindow::SetTexts()
{
    setWindowTitle(tr("查找模块"));
    hint->setText(tr("在所有串口上以各种波特率和校验方式查找模块。单击找到的模块, 在主窗口中选中它的串口和波特率。"));
    Progress->setFormat(tr("%v / %m"));
    Found->setHorizontalHeaderLabels(
        {tr("串口"), tr("设备"), tr("波特率"), tr("校验"), tr("停止位"), tr("站号"), tr("ID")});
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
    ShowCurrent([] { return tr("正在查找..."); });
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
        return tr("%1: 没有权限打开 (请把用户加入 %2 组)")
            .arg(port, error.group.isEmpty() ? QStringLiteral("dialout") : error.group);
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
            return tr("正在检测: %1, 波特率 %2, %3")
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
    const QStringList cells{
        PortText(module.target),          module.target.device,          QString::number(module.setting.rate),
        ParityText(ModuleParity(module)), StopBitsText(module.stopCode), QString::number(module.station),
        QString::number(module.id)};
    for (int c = 0; c < ColumnCount; ++c)
        Found->setItem(row, c, new QTableWidgetItem(cells[c]));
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
    emit ModuleChosen(m.target.comPort, m.setting.rate);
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

FindModuleWindow* FindModuleWindow::ShowFor(QWidget* owner, QComboBox* ports, QComboBox* rates)
{
    auto* window = owner->findChild<FindModuleWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        auto memory = std::make_unique<ScanMemory>(ScanMemory::OfTool());
        window = new FindModuleWindow(
            ScanEnvironment::Real([] { return Seams::Real(nullptr).NewTimer(); }, memory.get()), owner);
        window->ownMemory = std::move(memory);
        connect(window, &FindModuleWindow::ModuleChosen, owner, [window, ports, rates](int comPort, int rate) {
            if (!SelectIn(ports, rates, comPort, rate))
                window->Notes->appendPlainText(tr("主窗口的列表中没有 COM%1 或 %2").arg(comPort).arg(rate));
        });
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
