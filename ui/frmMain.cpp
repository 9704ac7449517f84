#include "frmMain.h"

#include "AppIcon.h"
#include "FindModuleWindow.h"
#include "HelpBoxes.h"
#include "LanguageChangeHook.h"
#include "LanguageMenu.h"
#include "LanguageSwitcher.h"
#include "MainMenuBar.h"
#include "MainStatusBar.h"
#include "MainWindowLayout.h"
#include "MakerAddress.h"
#include "SongFont.h"
#include "Twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

template <typename W>
void Bind(W*& member, const QHash<QString, QWidget*>& controls, const char* name)
{
    member = qobject_cast<W*>(controls.value(QString::fromLatin1(name)));
    Q_ASSERT_X(member, name, "the layout holds this control with this kind");
}

} // namespace

frmMain::frmMain(Seams s, QWidget* parent)
    : QWidget(parent), cycle(s), client(new QWidget(this)), txtMonitor(new MonitorLog(client)),
      frames(cycle, s.prompt, client), panel(cycle, s.prompt, client), search(cycle, s.DoEvents, client),
      menuBar(new MainMenuBar(this)), statusBar(new MainStatusBar(this)), counters(s, cycle, panel, *statusBar),
      ports(s, cycle, panel, search, *statusBar, this), logSaving(txtMonitor, *statusBar, this), tools(*this, s),
      Slaveaddr(frames.Slaveaddr), CH1(frames.CH1), CH2(frames.CH2), RES0(frames.RES0), RES1(frames.RES1),
      NtcTemp(frames.NtcTemp), random_ID(frames.random_ID), fhGPRSaddr(frames.fhGPRSaddr), just1(frames.just1),
      just2(frames.just2), Array_type_CH1(frames.Array_type_CH1), Array_type_CH2(frames.Array_type_CH2), bt(frames.bt),
      usart_stop(frames.usart_stop), usart_PS(frames.usart_PS), temp_High(frames.temp_High), Command8(frames.Command8),
      Command9(frames.Command9), Command12(frames.Command12), Command70(frames.Command70), Command69(frames.Command69),
      Command66(frames.Command66), Command25(frames.Command25), Command58(frames.Command58),
      Command20(frames.Command20), Command21(frames.Command21), Command7(frames.Command7), Command6(frames.Command6),
      Command65(frames.Command65), Command64(frames.Command64), Command57(frames.Command57),
      Command60(frames.Command60), Command2(frames.Command2), Command14(frames.Command14), Command22(frames.Command22),
      Command3(frames.Command3), Command13(frames.Command13), Command19(frames.Command19), Command24(frames.Command24),
      Command27(frames.Command27), Command40(frames.Command40), Command54(frames.Command54),
      Command26(frames.Command26), Command41(frames.Command41), Command55(frames.Command55),
      Command56(frames.Command56), ComboPort(panel.ComboPort), Combt(panel.Combt), StopBit(panel.StopBit),
      Parity(panel.Parity), cmdOpenPort(panel.cmdOpenPort), cmdClosePort(panel.cmdClosePort), Command1(search.Command1)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(AppIcon());
    client->setObjectName(QStringLiteral("clientArea"));
    // The menu bar gets its width before menus are added, so that it never lays them
    // out in a narrower bar (which leaves them in its hidden "»" menu)...
    menuBar->resize(TwipsToPixels(kMainClientWidth), menuBar->height());
    // The bars' own entries, each to the part that does it.
    connect(menuBar->saveLogAction, &QAction::triggered, &logSaving, &MonitorLogSaving::SaveAs);
    connect(menuBar->quitAction, &QAction::triggered, this, &QWidget::close);
    connect(menuBar->refreshPortsAction, &QAction::triggered, &ports, &PortWatch::RefreshPortList);
    connect(menuBar->portDetailsAction, &QAction::triggered, &ports, &PortWatch::ShowPortDetails);
    connect(menuBar->networkPortsAction, &QAction::triggered, &ports, &PortWatch::ShowNetworkPorts);
    connect(menuBar->guideAction, &QAction::triggered, this, [this] { ShowGuide(this); });
    connect(menuBar->aboutAction, &QAction::triggered, this, [this] { ShowAbout(this); });
    // A request without a reply may mean that the open port's device has gone.
    connect(&counters.Counters(), &LineCounters::NoReply, &ports, &PortWatch::CheckOpenLine);
    QMenu* toolsMenu = menuBar->Tools();
    QAction* trendAction = toolsMenu->addAction(QString(), &tools, &ToolWindows::ShowTrend);
    trendAction->setObjectName(QStringLiteral("trendAction"));
    QAction* calibrationAction = toolsMenu->addAction(QString(), &tools, &ToolWindows::ShowCalibration);
    calibrationAction->setObjectName(QStringLiteral("calibrationAction"));
    OnLanguageChange(this, [trendAction, calibrationAction] {
        trendAction->setText(tr("实时曲线"));
        calibrationAction->setText(tr("校准…"));
    });

    const QHash<QString, QWidget*> controls = ApplyLayout(client, MainWindowLayout());
    Bind(Label5, controls, "Label5");
    Bind(Command23, controls, "Command23");
    Bind(Frame1, controls, "Frame1");
    Bind(Frame2, controls, "Frame2");
    Bind(Frame3, controls, "Frame3");
    Bind(Frame4, controls, "Frame4");
    Bind(Frame5, controls, "Frame5");
    Bind(Frame6, controls, "Frame6");
    Bind(Frame7, controls, "Frame7");
    Bind(Frame8, controls, "Frame8");
    Bind(Frame11, controls, "Frame11");
    Bind(Frame15, controls, "Frame15");
    Bind(Frame23, controls, "Frame23");
    Bind(Frame24, controls, "Frame24");

    // CLR overlaps the top edge of the log and must stay in front of it.
    Command23->raise();

    TranslateTexts();
    txtMonitor->setFocus();

    connect(Command23, &QPushButton::clicked, this, &frmMain::Command23_Click);
    connect(&cycle, &RequestCycle::MonitorLine, txtMonitor, &MonitorLog::AddMonitorLine);
    connect(&search, &AutoSearch::MonitorLine, txtMonitor, &MonitorLog::AddMonitorLine);
    connect(&search, &AutoSearch::Starting, &frames, &ParameterFrames::ClearForSearch);
    connect(&search, &AutoSearch::Found, &panel, &ConnectionPanel::SelectFound);
    connect(&search, &AutoSearch::LockForSearch, this, &frmMain::LockForSearch);
    connect(&search, &AutoSearch::LockForSearch, &cycle, &RequestCycle::SetSearchRunning);
    // Opening the port hands it to the operator's requests; closing it frees it for a search.
    connect(&panel, &ConnectionPanel::OpenClicked, Command1, [this] { Command1->setEnabled(false); });
    connect(&panel, &ConnectionPanel::CloseClicked, Command1, [this] { Command1->setEnabled(true); });

    // The find window selects a found module's line in the panel and its station in "地址"; it
    // scans only while the panel holds no open port: a failed open leaves it offered.
    auto* findModule = new QAction(this);
    OnLanguageChange(this, [findModule] { findModule->setText(tr("查找模块…")); });
    findModule->setObjectName(QStringLiteral("findModuleAction"));
    connect(findModule, &QAction::triggered, this, [this] {
        FindModuleWindow::ShowFor(this, {ComboPort, Combt, StopBit, Parity, Slaveaddr});
    });
    connect(&panel, &ConnectionPanel::PortStateShown, findModule,
            [findModule](bool open) { findModule->setEnabled(!open); });
    menuBar->AddToPort(findModule);

    // The line's windows: what went over the line, and the modules on it.
    tools.AddLineWindows(*menuBar);

    // The parameter files and the two languages, in the menu bar around the client area.
    tools.AddParameterFiles(*menuBar);
    tools.AddRecordsWindow(*menuBar);
    AddLanguageChoices(menuBar->Language(), ApplicationLanguage());
    // A settings file that cannot be read is told from the start, not first with a record.
    statusBar->SetSettingsProblem(WindowRecords::SettingsProblem().value_or(QString()));

    // ...and their height once every menu is in the bar: the bar's height follows its titles, and
    // "语言 / Language" is as tall as a Chinese title whatever the language. Measured
    // earlier, an English bar came out too low for it and folded every menu into "»".
    PlaceAroundClientArea();
}

frmMain::~frmMain() = default;

void frmMain::Form_Load()
{
    cycle.SetAllowMonitor(true);
    search.CreateAutoDetect();
    cycle.CreatePortObject(); // hands timerPCComm to oComm as its poll timer
    panel.Load();
    ports.Loaded();
}

void frmMain::PlaceAroundClientArea()
{
    // The bars take the desktop's usual font, not the client area's Song face.
    QWidget* bars[] = {menuBar, statusBar};
    for (QWidget* bar : bars)
        bar->setFont(QApplication::font(bar));
    const int width = TwipsToPixels(kMainClientWidth);
    const int height = TwipsToPixels(kMainClientHeight);
    const int menuHeight = menuBar->sizeHint().height();
    const int statusHeight = statusBar->sizeHint().height();
    menuBar->setGeometry(0, 0, width, menuHeight);
    client->setGeometry(0, menuHeight, width, height);
    statusBar->setGeometry(0, menuHeight + height, width, statusHeight);
    setFixedSize(width, menuHeight + height + statusHeight);
}

void frmMain::Form_Unload()
{
    if (cComm* port = cycle.oComm())
        port->CloseComm();
    search.ReleaseAutoDetect();
    cycle.ReleasePortObject();
}

void frmMain::Command23_Click()
{
    // One space, not empty: the next line logged follows it on the first line.
    SetMonitorText(QStringLiteral(" "));
}

void frmMain::LockForSearch(bool locked)
{
    frames.LockForSearch(locked);
    panel.LockForSearch(locked);
}

void frmMain::TranslateTexts()
{
    setFont(WindowFont(kWindowFontPoints));
    cycle.SetMonitorLabels(QCoreApplication::translate("Monitor", "发送: "),
                           QCoreApplication::translate("Monitor", "接收: "));
    // The bars keep the desktop's usual font, not the client area's face.
    for (QWidget* bar : {static_cast<QWidget*>(menuBar), static_cast<QWidget*>(statusBar)})
        bar->setFont(QApplication::font(bar));
    setWindowTitle(tr("ZRV7716 热敏电阻变送器 调试软件 ") + kMakerWebAddress.toUpper());
    // The log is a record: once anything has been logged, it stays as it was written.
    if (shownInitialText.isNull() || MonitorText() == shownInitialText) {
        shownInitialText.clear();
        for (const QString& line : InitialMonitorLines)
            shownInitialText += tr(line.toUtf8().constData()) + QStringLiteral("\r\n");
        SetMonitorText(shownInitialText);
    }
}

void frmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        TranslateTexts();
    QWidget::changeEvent(event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}
