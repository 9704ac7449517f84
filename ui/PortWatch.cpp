/*
 * Keeps the port list, the status bar and the details window in step with the serial devices.
 * Clicks on open and close, the watcher's signals, the end of a search and a lost line all lead
 * here. RefreshPortList fills the combo box, renews the watched folders and ends in Survey, whose
 * result feeds the status bar, the details and the recheck of busy ports. While the line is in use
 * the list stands still, and refreshWhenClosed remembers that a refresh is owed. A vanished device
 * is reported by CheckOpenLine and looked for by TryReopen.
 */
#include "PortWatch.h"

#include "AutoSearch.h"
#include "ConnectionPanel.h"
#include "Global.h"
#include "LanguageChangeHook.h"
#include "LineUrl.h"
#include "MainStatusBar.h"
#include "NetworkPortsDialog.h"
#include "PComm.h"
#include "PortDetailsWindow.h"
#include "PortListWatcher.h"
#include "PortMap.h"
#include "PortSurveyText.h"
#include "RequestCycle.h"
#include "SerialErrorText.h"
#include "SettingsStore.h"

#include <QComboBox>
#include <QFileInfo>

namespace {

const QString kPortPrefix = QStringLiteral("COM");

// Cuts off the prefix by length without comparing it: "COM12" gives 12, and an empty or
// non-numeric rest gives 0.
int portNumberOf(const QString& entry) { return entry.mid(kPortPrefix.size()).toInt(); }

// The devices the port map names; a network URL is no file whose folder could be watched.
QStringList namedDevices()
{
    QStringList devices;
    PComm::Backend& serial = PComm::CurrentBackend();
    for (int n : serial.PortNumbers())
        if (const QString device = serial.DeviceName(n); !LooksLikeLineUrl(device))
            devices.append(device);
    return devices;
}

} // namespace

PortWatch::PortWatch(const Seams& seams, RequestCycle& cycle, ConnectionPanel& panel, AutoSearch& search,
                     MainStatusBar& statusBar, QWidget* window)
    : cycle(cycle), panel(panel), search(search), statusBar(statusBar), window(window)
{
    // namedDevices() runs inside the lambda, so each snapshot covers the devices the port map
    // names at that moment, not those of the construction.
    watcher = std::make_unique<PortListWatcher>(seams.NewTimer(),
                                                [] { return PortListWatcher::DeviceSnapshot(namedDevices()); });

    // The notices were written in the language of their moment; they are written again in the new one.
    OnLanguageChange(
        window,
        [this] {
            // problemText outlives a notice cleared by AfterCloseClick; without the second test a
            // change of language would bring the old problem back.
            if (problemText && !this->statusBar.PortProblem().isEmpty())
                this->statusBar.SetPortProblem(problemText());
            this->statusBar.SetSurvey(UnopenableSummary(survey));
        },
        false);
    connect(&panel, &ConnectionPanel::OpenClicked, this, &PortWatch::AfterOpenClick);
    connect(&panel, &ConnectionPanel::CloseClicked, this, &PortWatch::AfterCloseClick);
    reopenTimer = seams.NewTimer();
    reopenTimer->setInterval(1000);
    connect(reopenTimer.get(), &ITimer::Timer, this, &PortWatch::TryReopen);
    // The notice goes up before the tries begin; TryReopen stops the timer itself once there is
    // nothing left to look for.
    connect(&cycle, &RequestCycle::LineLost, this, [this] {
        CheckOpenLine();
        reopenTimer->start();
    });
    connect(watcher.get(), &PortListWatcher::DevicesChanged, this, &PortWatch::DevicesChanged);
    // Ports another program held: tried again while the port is closed, listed once they open.
    watcher->SetRecheck(seams.NewTimer(), [](const QList<int>& refused) {
        // Each port is opened only to see whether it opens and is closed again at once, so the
        // probe does not keep it. Of {3, 5} with only 5 opening, {3} is returned as still refused.
        QList<int> still;
        for (int number : refused) {
            if (sio_open(number) != PComm::SIO_OK)
                still.append(number);
            sio_close(number);
        }
        return still;
    });
    connect(watcher.get(), &PortListWatcher::RefusedPortsOpen, this, [this](const QList<int>& opened) {
        // In these states RefreshPortList would only put the refresh off, and the notice would
        // claim a listing that has not happened.
        if (PortIsOpen() || this->search.SearchRunning())
            return;
        RefreshPortList();
        QStringList names;
        for (int number : opened)
            names << kPortPrefix + QString::number(number);
        this->statusBar.SetPassing(
            tr("%1 现在可以打开了：占用它的程序已经退出，已列入串口列表。", nullptr, int(names.size()))
                .arg(names.join(QStringLiteral("、"))));
    });
    // Going through DevicesChanged also covers a search that ends with the port open: the refresh
    // then stays owed and the line is checked instead.
    connect(&search, &AutoSearch::LockForSearch, this, [this](bool locked) {
        if (!locked && refreshWhenClosed)
            DevicesChanged();
    });
}

PortWatch::~PortWatch()
{
    // Both are QPointers, null once a window has been destroyed elsewhere, say by its parent, so
    // neither is deleted twice.
    delete details;
    delete networkPorts;
}

NetworkPortsDialog* PortWatch::NetworkPortsWindow()
{
    if (!networkPorts) {
        // A number is used when the port map gives it a device or URL now, from any source.
        NetworkPorts kept(OpenSettingsStore(), [](int number) { return PortMap::Current().value(number); });
        networkPorts = new NetworkPortsDialog(std::move(kept), &NetworkPorts::ConnectOnce, window);
        connect(networkPorts, &NetworkPortsDialog::Changed, this, &PortWatch::RefreshPortList);
    }
    return networkPorts;
}

void PortWatch::ShowNetworkPorts()
{
    NetworkPortsWindow()->show();
    NetworkPortsWindow()->raise();
}

void PortWatch::ShowPortDetails()
{
    // Comes first so that a details window made just below starts with the fresh survey; one that
    // exists already is updated by Survey itself. During a search the last survey stays.
    Survey();
    PortDetails()->show();
    PortDetails()->raise();
}

PortDetailsWindow* PortWatch::PortDetails()
{
    if (!details) {
        details = new PortDetailsWindow(window);
        details->ShowSurvey(survey);
        // With the port closed the list is filled again, which ends in a survey anyway; with it
        // open only the survey can be renewed.
        connect(details, &PortDetailsWindow::RefreshRequested, this, [this] {
            if (!PortIsOpen())
                RefreshPortList();
            else
                Survey();
        });
    }
    return details;
}

bool PortWatch::PortIsOpen() const
{
    // No port object counts as closed, so callers that got true use cycle.oComm() without testing
    // it again.
    const cComm* port = cycle.oComm();
    return port && port->PortOpen();
}

void PortWatch::Loaded()
{
    Survey();
    watcher->Watch(PortListWatcher::DeviceFolders(namedDevices()));
}

void PortWatch::Survey()
{
    if (search.SearchRunning())
        return; // the engine holds the ports
    survey = SurveyNow(PortIsOpen() ? cycle.oComm()->PortNo() : 0);
    statusBar.SetSurvey(UnopenableSummary(survey));
    // Reads the survey stored just above, so it must not move before it.
    RecheckRefused();
    if (details)
        details->ShowSurvey(survey);
}

// What is to be kept is read from the old entries before the ports are refreshed and the list is
// cleared. The selection follows the device, not the number: if the selected adapter was COM3 and
// comes back as COM4, COM4 is selected even when another device is now COM3.
void PortWatch::RefreshPortList()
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
    // Only after the two reads above, as it sets failedEntry to -1.
    RestoreEntryToolTip();
    PComm::Backend& serial = PComm::CurrentBackend();
    const QString selectedDevice =
        list->currentIndex() >= 0 ? serial.DeviceName(portNumberOf(list->currentText())) : QString();
    const QString selectedText = list->currentText();

    serial.RefreshPorts();
    QList<int32_t> ports;
    const int32_t count = port->GetComPortList(ports);
    // Clearing and filling would otherwise signal selections that exist only in passing.
    const QSignalBlocker quiet(list);
    list->clear();
    int keep = -1;
    for (int32_t i = 0; i < count; ++i) {
        const QString device = serial.DeviceName(ports[i]);
        list->addItem(kPortPrefix + QString::number(ports[i]));
        list->setItemData(i, device, Qt::ToolTipRole);
        if (keep < 0 && !selectedDevice.isEmpty() && device == selectedDevice)
            keep = i;
    }
    // The choices in order: the same device, the same entry text, the first entry, and -1 for an
    // empty list.
    if (keep < 0)
        keep = list->findText(selectedText);
    list->setCurrentIndex(keep >= 0 ? keep : (list->count() > 0 ? 0 : -1));
    // The new tooltip is saved before the reason covers it, so a later restore brings back the
    // device now behind the entry. If the entry is no longer listed, the failure is dropped with
    // it.
    if (const int entry = failedText.isEmpty() ? -1 : list->findText(failedText); entry >= 0) {
        failedEntry = entry;
        failedEntryToolTip = list->itemData(entry, Qt::ToolTipRole).toString();
        list->setItemData(entry, failedReason, Qt::ToolTipRole);
    }
    watcher->Watch(PortListWatcher::DeviceFolders(namedDevices()));
    Survey();
}

void PortWatch::DevicesChanged()
{
    // A line already known to be gone is tried at once instead of at the timer's next tick;
    // otherwise the change may mean that it has just gone.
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

void PortWatch::CheckOpenLine()
{
    if (!PortIsOpen())
        return;
    const int number = cycle.oComm()->PortNo();
    SerialError why = PComm::LastError(number);
    const QString device = PComm::CurrentBackend().DeviceName(number);
    // The port's own word that the line is gone overrides whatever kind the last error had.
    if (cycle.oComm()->LineGone())
        why.kind = SerialErrorKind::LineVanished;
    if (why.kind != SerialErrorKind::LineVanished) {
        // A device path that led somewhere at the open and leads nowhere now has gone too.
        const bool isPath = device.startsWith(QLatin1Char('/'));
        // canonicalFilePath is empty for a path that does not exist, a dangling link included. A
        // name without a leading slash cannot be tested this way, so nothing is reported for it.
        if (!isPath || !QFileInfo(device).canonicalFilePath().isEmpty())
            return;
        why = SerialError::LineVanished(device, QString());
    }
    if (why.device.isEmpty())
        why.device = device;
    const QString port = kPortPrefix + QString::number(number);
    // Kept as a function with its values copied in, so that the text can be made again in another
    // language long after this call.
    problemText = [why, port] { return SerialErrorStatus(why, port, 0); };
    statusBar.SetPortProblem(problemText());
}

void PortWatch::RecheckRefused()
{
    // While the port is closed, the ports another program holds are tried again now and then.
    QList<int> refused;
    // With the port open or a search running the list stays empty and is still handed to the
    // watcher. A device without a number is left out, since sio_open takes a number.
    if (!PortIsOpen() && !search.SearchRunning())
        for (const SurveyedPort& p : Unopenable(survey))
            if (p.number > 0 && p.why.kind == SerialErrorKind::Busy)
                refused.append(p.number);
    watcher->Recheck(refused);
}

// Called by the timer and by DevicesChanged. A failed reopening leaves the timer as it is for the
// next try; success, a closed port or a line that is no longer gone stops it.
void PortWatch::TryReopen()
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
    // Forgotten along with the notice, so a change of language has nothing to write again.
    problemText = {};
    statusBar.SetPortProblem({});
    statusBar.SetHint({});
    statusBar.SetPassing(tr("%1 的设备已回来：串口已按原来的设置重新打开。").arg(name));
}

// Does nothing on a second call, as failedEntry is -1 by then; the range test keeps a stale index
// from reaching past a shorter list.
void PortWatch::RestoreEntryToolTip()
{
    QComboBox* list = panel.ComboPort;
    if (failedEntry >= 0 && failedEntry < list->count())
        list->setItemData(failedEntry, failedEntryToolTip, Qt::ToolTipRole);
    failedEntry = -1;
}

void PortWatch::AfterOpenClick()
{
    // Must precede the saving below: on a second failed open in a row, the tooltip saved would
    // otherwise be the first failure's reason instead of the device.
    RestoreEntryToolTip();
    QComboBox* list = panel.ComboPort;
    const QString entry = list->currentText();
    const int number = portNumberOf(entry);
    const int32_t baudrate = panel.Combt->currentText().toInt();
    const QString device = PComm::CurrentBackend().DeviceName(number);
    if (PortIsOpen()) {
        statusBar.SetPortProblem({});
        statusBar.SetHint({});
        statusBar.SetLine(MainStatusBar::LineText(entry, device, baudrate, 8, panel.Parity->currentIndex(),
                                                  panel.StopBit->currentIndex()));
        // AfterCloseClick takes the recheck up again.
        watcher->StopRecheck();
        return;
    }
    SerialError why;
    // A baud rate without a code is named as the reason ahead of the last error.
    if (Global::GetBaudCode(baudrate) == -1) {
        why = SerialError::NoLineCode(device);
    } else {
        why = PComm::LastError(number);
        // The port is not open, so an error that reads as ok would leave the notice without a
        // failure; it becomes Other.
        if (why.ok())
            why.kind = SerialErrorKind::Other;
    }
    if (why.device.isEmpty())
        why.device = device;
    problemText = [why, entry, baudrate] { return SerialErrorStatus(why, entry, baudrate); };
    statusBar.SetPortProblem(problemText());
    // With an empty list this is -1, which marks no entry.
    failedEntry = list->currentIndex();
    failedEntryToolTip = list->itemData(failedEntry, Qt::ToolTipRole).toString();
    list->setItemData(failedEntry, SerialErrorToolTip(why, entry, baudrate), Qt::ToolTipRole);
}

void PortWatch::AfterCloseClick()
{
    // Otherwise a tick could still come after the operator has closed the port.
    reopenTimer->stop();
    RestoreEntryToolTip();
    statusBar.SetPortProblem({});
    statusBar.SetHint({});
    statusBar.SetLine(MainStatusBar::ClosedText());
    if (refreshWhenClosed)
        RefreshPortList();
    // When no refresh was owed, this alone resumes the recheck, from the last survey.
    RecheckRefused();
}
