/*
 * Keeps the window's menu bar, status bar and port list in step with the serial line. Signals from
 * the request cycle feed the counters, whose signals in turn set the counts and the no-reply hint;
 * signals from the connection panel, the device watcher and the search lead to a new notice, port
 * list or survey. A port list refresh that comes while the port is open or a search runs is put
 * off in refreshWhenClosed and made up for later. One stored survey feeds the status bar, the
 * details window and the recheck of busy ports.
 */
#include "WindowDiagnostics.h"

#include "DialogFileChoice.h"

#include "AutoSearch.h"
#include "ConnectionPanel.h"
#include "Global.h"
#include "HelpTexts.h"
#include "LanguageChangeHook.h"
#include "MainMenuBar.h"
#include "MainStatusBar.h"
#include "MonitorLog.h"
#include "MonitorLogFile.h"
#include "PComm.h"
#include "PortDetailsWindow.h"
#include "PortListWatcher.h"
#include "PortSurveyText.h"
#include "RequestCycle.h"
#include "SerialErrorText.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

const QString kPortPrefix = QStringLiteral("COM");

// Cuts off the first three characters without checking them: "COM12" gives 12. An empty entry, or
// one without a number there, gives 0.
int portNumberOf(const QString& entry) { return entry.mid(kPortPrefix.size()).toInt(); }

QStringList namedDevices()
{
    QStringList devices;
    PComm::Backend& serial = PComm::CurrentBackend();
    for (int n : serial.PortNumbers())
        devices.append(serial.DeviceName(n));
    return devices;
}

} // namespace

WindowDiagnostics::WindowDiagnostics(const Seams& seams, RequestCycle& cycle, ConnectionPanel& panel,
                                     AutoSearch& search, MonitorLog* log, QWidget* window, QObject* parent)
    : QObject(parent), cycle(cycle), panel(panel), search(search), log(log), window(window), counters(seams.NewTimer())
{
    menuBar = new MainMenuBar(window);
    statusBar = new MainStatusBar(window);
    // The device names are asked for again at each snapshot, so a change in the backend's
    // numbering is taken in.
    watcher = std::make_unique<PortListWatcher>(seams.NewTimer(),
                                                [] { return PortListWatcher::DeviceSnapshot(namedDevices()); });
    BoundMonitorLog(log);

    // The notices were written in the language of their moment; they are written again in the new one.
    OnLanguageChange(
        window,
        [this] {
            // Both tests are needed: opening or closing the port clears the notice but leaves
            // problemText set, and a cleared notice must not come back with a change of language.
            if (problemText && !statusBar->PortProblem().isEmpty())
                statusBar->SetPortProblem(problemText());
            // The survey is kept as data, so its text can be written again without trying the
            // ports once more.
            statusBar->SetSurvey(UnopenableSummary(survey));
        },
        false);
    connect(&panel, &ConnectionPanel::OpenClicked, this, &WindowDiagnostics::AfterOpenClick);
    connect(&panel, &ConnectionPanel::CloseClicked, this, &WindowDiagnostics::AfterCloseClick);
    // Each request waits for its reply as long as the request cycle lets it.
    counters.SetReplyWait([&cycle](qsizetype bytes) { return cycle.ReplyWaitMs(bytes); });
    connect(&cycle, &RequestCycle::FrameSent, &counters, &LineCounters::FrameSent);
    connect(&cycle, &RequestCycle::ReplyAccepted, &counters, &LineCounters::ReplyAccepted);
    connect(&cycle, &RequestCycle::FrameDropped, &counters, &LineCounters::FrameDropped);
    connect(&counters, &LineCounters::CountsChanged, statusBar, &MainStatusBar::SetCounts);
    reopenTimer = seams.NewTimer();
    reopenTimer->setInterval(1000);
    connect(reopenTimer.get(), &ITimer::Timer, this, &WindowDiagnostics::TryReopen);
    // The notice comes first, then a try at reopening every 1000 ms until TryReopen stops the
    // timer.
    connect(&cycle, &RequestCycle::LineLost, this, [this] {
        CheckOpenLine();
        reopenTimer->start();
    });
    // Silence may also mean that the device has gone, so the line itself is checked as well.
    connect(&counters, &LineCounters::NoReply, this, [this] {
        statusBar->SetHint(MainStatusBar::NoReplyHint());
        CheckOpenLine();
    });
    connect(&counters, &LineCounters::Answered, statusBar, [this] { statusBar->SetHint({}); });
    connect(statusBar, &MainStatusBar::CountersClicked, &counters, &LineCounters::Reset);
    connect(watcher.get(), &PortListWatcher::DevicesChanged, this, &WindowDiagnostics::DevicesChanged);
    // Ports another program held: tried again while the port is closed, listed once they open.
    watcher->SetRecheck(seams.NewTimer(), [](const QList<int>& refused) {
        QList<int> still;
        for (int number : refused) {
            if (sio_open(number) != PComm::SIO_OK)
                still.append(number);
            sio_close(number);
        }
        return still;
    });
    connect(watcher.get(), &PortListWatcher::RefusedPortsOpen, this, [this](const QList<int>& opened) {
        // A plain "search" here would name the constructor's parameter, which this lambda does not
        // capture; this-> reaches the member.
        if (PortIsOpen() || this->search.SearchRunning())
            return;
        RefreshPortList();
        QStringList names;
        for (int number : opened)
            names << kPortPrefix + QString::number(number);
        statusBar->SetPassing(tr("%1 现在可以打开了：占用它的程序已经退出，已列入串口列表。", nullptr, int(names.size()))
                                  .arg(names.join(QStringLiteral("、"))));
    });
    // Makes up for a refresh put off during the search. It goes through DevicesChanged because the
    // port may be open by now, and then the list has to wait further.
    connect(&search, &AutoSearch::LockForSearch, this, [this](bool locked) {
        if (!locked && refreshWhenClosed)
            DevicesChanged();
    });

    connect(menuBar->saveLogAction, &QAction::triggered, this, &WindowDiagnostics::SaveMonitorLogAs);
    connect(menuBar->quitAction, &QAction::triggered, window, &QWidget::close);
    connect(menuBar->refreshPortsAction, &QAction::triggered, this, &WindowDiagnostics::RefreshPortList);
    connect(menuBar->portDetailsAction, &QAction::triggered, this, [this] {
        Survey();
        PortDetails()->show();
        PortDetails()->raise();
    });
    connect(menuBar->guideAction, &QAction::triggered, this, &WindowDiagnostics::ShowGuide);
    connect(menuBar->aboutAction, &QAction::triggered, this, &WindowDiagnostics::ShowAbout);
}

// Deleting null does nothing, so this also holds when the details were never asked for.
WindowDiagnostics::~WindowDiagnostics() { delete details; }

PortDetailsWindow* WindowDiagnostics::PortDetails()
{
    if (!details) {
        details = new PortDetailsWindow(window);
        details->ShowSurvey(survey);
        // With the port closed the list is rebuilt, which ends in a survey anyway; with it open
        // the list is frozen and the survey alone is renewed.
        connect(details, &PortDetailsWindow::RefreshRequested, this, [this] {
            if (!PortIsOpen())
                RefreshPortList();
            else
                Survey();
        });
    }
    return details;
}

bool WindowDiagnostics::PortIsOpen() const
{
    const cComm* port = cycle.oComm();
    return port && port->PortOpen();
}

void WindowDiagnostics::Loaded()
{
    Survey();
    watcher->Watch(PortListWatcher::DeviceFolders(namedDevices()));
}

void WindowDiagnostics::Survey()
{
    if (search.SearchRunning())
        return; // the engine holds the ports
    // The number of the open port, or 0 when none is open.
    survey = SurveyNow(PortIsOpen() ? cycle.oComm()->PortNo() : 0);
    statusBar->SetSurvey(UnopenableSummary(survey));
    // Has to follow the new survey, from which the refused ports are picked.
    RecheckRefused();
    if (details)
        details->ShowSurvey(survey);
}

// Rebuilds the list while keeping the user's choice and the reason of a failed open. The old state
// is read before RefreshPorts, since the numbers may stand for other devices afterwards.
void WindowDiagnostics::RefreshPortList()
{
    cComm* port = cycle.oComm();
    if (!port || search.SearchRunning() || port->PortOpen()) {
        refreshWhenClosed = true; // frozen while the line is in use
        return;
    }
    refreshWhenClosed = false;
    QComboBox* list = panel.ComboPort;
    // The reason of a failed open stays on its entry until the next open or close.
    const QString failedText = failedEntry >= 0 ? list->itemText(failedEntry) : QString();
    const QString failedReason = failedEntry >= 0 ? list->itemData(failedEntry, Qt::ToolTipRole).toString() : QString();
    // Resets failedEntry to -1, so the failed entry's text and reason must have been copied before
    // this.
    RestoreEntryToolTip();
    PComm::Backend& serial = PComm::CurrentBackend();
    const QString selectedDevice =
        list->currentIndex() >= 0 ? serial.DeviceName(portNumberOf(list->currentText())) : QString();
    const QString selectedText = list->currentText();

    serial.RefreshPorts();
    QList<int32_t> ports;
    const int32_t count = port->GetComPortList(ports);
    // Clearing and filling moves the current entry several times; listeners to the box hear
    // nothing of it, nor of the final choice.
    const QSignalBlocker quiet(list);
    list->clear();
    int keep = -1;
    for (int32_t i = 0; i < count; ++i) {
        const QString device = serial.DeviceName(ports[i]);
        list->addItem(kPortPrefix + QString::number(ports[i]));
        list->setItemData(i, device, Qt::ToolTipRole);
        // The device counts before the number: if the chosen COM3 comes back as COM4 with the same
        // device name, COM4 is selected.
        if (keep < 0 && !selectedDevice.isEmpty() && device == selectedDevice)
            keep = i;
    }
    if (keep < 0)
        keep = list->findText(selectedText);
    // Without the device or the old text in the new list, the first entry is taken, or none (-1)
    // if the list is empty.
    list->setCurrentIndex(keep >= 0 ? keep : (list->count() > 0 ? 0 : -1));
    // The failed entry is found again by its text, as its index may have moved. The new tooltip is
    // stored first, so that RestoreEntryToolTip later puts back the present device, not the
    // earlier one.
    if (const int entry = failedText.isEmpty() ? -1 : list->findText(failedText); entry >= 0) {
        failedEntry = entry;
        failedEntryToolTip = list->itemData(entry, Qt::ToolTipRole).toString();
        list->setItemData(entry, failedReason, Qt::ToolTipRole);
    }
    // The devices may now lie in other folders, so the watch is set anew.
    watcher->Watch(PortListWatcher::DeviceFolders(namedDevices()));
    Survey();
}

// With the port open the list stays as it is. A lost line is tried at once instead of waiting for
// the timer's next tick; otherwise the change may mean that the open device has just gone.
void WindowDiagnostics::DevicesChanged()
{
    if (PortIsOpen()) {
        refreshWhenClosed = true;
        if (cycle.oComm()->LineGone())
            TryReopen();
        else
            CheckOpenLine();
        return;
    }
    RefreshPortList();
}

// Reports a vanished device and nothing else; an error of another kind ends here unless the
// device's path has gone too.
void WindowDiagnostics::CheckOpenLine()
{
    if (!PortIsOpen())
        return;
    const int number = cycle.oComm()->PortNo();
    SerialError why = PComm::LastError(number);
    const QString device = PComm::CurrentBackend().DeviceName(number);
    if (cycle.oComm()->LineGone())
        why.kind = SerialErrorKind::LineVanished;
    if (why.kind != SerialErrorKind::LineVanished) {
        // A device path that led somewhere at the open and leads nowhere now has gone too.
        const bool isPath = device.startsWith(QLatin1Char('/'));
        // canonicalFilePath is empty for a path that does not exist, and also for a link whose
        // target is gone.
        if (!isPath || !QFileInfo(device).canonicalFilePath().isEmpty())
            return;
        why = SerialError::LineVanished(device, QString());
    }
    if (why.device.isEmpty())
        why.device = device;
    const QString port = kPortPrefix + QString::number(number);
    // The values are captured by copy, so the text can be made again in another language long
    // after this call.
    problemText = [why, port] { return SerialErrorStatus(why, port, 0); };
    statusBar->SetPortProblem(problemText());
}

void WindowDiagnostics::RecheckRefused()
{
    // While the port is closed, the ports another program holds are tried again now and then.
    QList<int> refused;
    if (!PortIsOpen() && !search.SearchRunning())
        for (const SurveyedPort& p : Unopenable(survey))
            if (p.number > 0 && p.why.kind == SerialErrorKind::Busy)
                refused.append(p.number);
    // Handed over even when empty, as it is while the port is open or a search runs.
    watcher->Recheck(refused);
}

// Called by the timer and by DevicesChanged. With nothing left to reopen the timer stops; after a
// failed try a running timer goes on, and the notice stays up.
void WindowDiagnostics::TryReopen()
{
    cComm* port = cycle.oComm();
    if (!port || !port->PortOpen() || !port->LineGone()) {
        reopenTimer->stop();
        return;
    }
    if (!port->ReopenLine())
        return;
    reopenTimer->stop();
    const QString name = kPortPrefix + QString::number(port->PortNo());
    problemText = {};
    statusBar->SetPortProblem({});
    statusBar->SetHint({});
    statusBar->SetPassing(tr("%1 的设备已回来：串口已按原来的设置重新打开。").arg(name));
}

void WindowDiagnostics::RestoreEntryToolTip()
{
    QComboBox* list = panel.ComboPort;
    // The bounds check covers a list that has become shorter; failedEntry is reset in any case, so
    // a second call does nothing.
    if (failedEntry >= 0 && failedEntry < list->count())
        list->setItemData(failedEntry, failedEntryToolTip, Qt::ToolTipRole);
    failedEntry = -1;
}

// Judges the attempt by whether the port is open now, so whatever opens it must have run before
// this slot.
void WindowDiagnostics::AfterOpenClick()
{
    // Must come before failedEntry is set again below, or the earlier entry would keep its failure
    // text.
    RestoreEntryToolTip();
    QComboBox* list = panel.ComboPort;
    const QString entry = list->currentText();
    const int number = portNumberOf(entry);
    const int32_t baudrate = panel.Combt->currentText().toInt();
    const QString device = PComm::CurrentBackend().DeviceName(number);
    if (PortIsOpen()) {
        statusBar->SetPortProblem({});
        statusBar->SetHint({});
        statusBar->SetLine(MainStatusBar::LineText(entry, device, baudrate, 8, panel.Parity->currentIndex(),
                                                   panel.StopBit->currentIndex()));
        counters.Opened(baudrate);
        watcher->StopRecheck();
        return;
    }
    SerialError why;
    // A rate without a line code is reported as the cause itself, without asking for the port's
    // last error.
    if (Global::GetBaudCode(baudrate) == -1) {
        why = SerialError::NoLineCode(device);
    } else {
        why = PComm::LastError(number);
        // The port is not open although no error is recorded: the kind is set so that the notice
        // does not tell of a success.
        if (why.ok())
            why.kind = SerialErrorKind::Other;
    }
    if (why.device.isEmpty())
        why.device = device;
    problemText = [why, entry, baudrate] { return SerialErrorStatus(why, entry, baudrate); };
    statusBar->SetPortProblem(problemText());
    // With an empty list this is -1: the box then has no tooltip to read or set, and
    // RestoreEntryToolTip takes it as no failed entry.
    failedEntry = list->currentIndex();
    failedEntryToolTip = list->itemData(failedEntry, Qt::ToolTipRole).toString();
    list->setItemData(failedEntry, SerialErrorToolTip(why, entry, baudrate), Qt::ToolTipRole);
}

void WindowDiagnostics::AfterCloseClick()
{
    // Stopped first, so that no later tick acts on a port the user has closed.
    reopenTimer->stop();
    RestoreEntryToolTip();
    counters.Closed();
    statusBar->SetPortProblem({});
    statusBar->SetHint({});
    statusBar->SetLine(MainStatusBar::ClosedText());
    // The failed entry was reset above, so this refresh carries no old reason over.
    if (refreshWhenClosed)
        RefreshPortList();
    // Needed when no refresh was pending; a refresh that went through has already done this at the
    // end of its survey.
    RecheckRefused();
}

bool WindowDiagnostics::SaveMonitorLogTo(const QString& path)
{
    // An empty text means that the file was written; otherwise it is the reason, shown in the same
    // place as the success.
    const QString why = SaveMonitorLog(path, log->MonitorText());
    statusBar->SetPassing(why.isEmpty() ? tr("监视记录已保存到 %1").arg(QDir::toNativeSeparators(path)) : why);
    return why.isEmpty();
}

void WindowDiagnostics::SaveMonitorLogAs()
{
    const QString name =
        tr("监视记录-%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const std::optional<QString> path =
        DialogFileChoice(window).FileToSave(tr("保存监视记录"), name, tr("文本文件 (*.txt);;所有文件 (*)"));
    // No path means that no file was chosen: nothing is written and the status bar stays as it is.
    if (path)
        SaveMonitorLogTo(*path);
}

void WindowDiagnostics::ShowGuide()
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, tr("使用说明"), GuideText(), QMessageBox::Close, window);
    // show returns at once, so the box lives on the heap and deletes itself when closed. The
    // window stays usable meanwhile, and asking again opens another box.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void WindowDiagnostics::ShowAbout()
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, tr("关于"), AboutText(QStringLiteral(ZRV7716_VERSION)),
                                QMessageBox::Close, window);
    box->setTextFormat(Qt::RichText);
    box->setIconPixmap(window->windowIcon().pixmap(48, 48));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
