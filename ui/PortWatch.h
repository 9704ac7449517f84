#pragma once
// What the main window tells and does about its ports, around the connection
// panel and changing nothing of what it does: why the port did not open (in the
// status bar and in the port entry's tooltip), which devices do not open (the
// survey and its details window), the open line in the status bar, the port list
// following the hardware while the port is closed, the network ports kept in the
// settings, and the open port's device looked for again once it has gone away.

#include "PortSurvey.h"
#include "Seams.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class AutoSearch;
class ConnectionPanel;
class MainStatusBar;
class NetworkPortsDialog;
class PortDetailsWindow;
class PortListWatcher;
class QWidget;
class RequestCycle;

class PortWatch final : public QObject
{
    Q_OBJECT
public:
    // window: the main window, over which the details open.
    PortWatch(const Seams& seams, RequestCycle& cycle, ConnectionPanel& panel, AutoSearch& search,
              MainStatusBar& statusBar, QWidget* window);
    ~PortWatch() override;

    PortListWatcher& Watcher() { return *watcher; }
    // Made on first use; stays open beside the window.
    PortDetailsWindow* PortDetails();
    // Surveys the ports again and shows the details window.
    void ShowPortDetails();
    // The network ports of the settings; made on first use, stays open beside the
    // window. A change fills the port list again (once the port is closed).
    NetworkPortsDialog* NetworkPortsWindow();
    void ShowNetworkPorts();

    // After the window's load: the first survey, then the watching begins.
    void Loaded();
    // Fills the port list again from the ports that open now, keeping the selection
    // on the same device; only while the port is closed and no search runs.
    void RefreshPortList();
    const QList<SurveyedPort>& LastSurvey() const { return survey; }
    // A request went unanswered: says so when the open port's device has gone.
    void CheckOpenLine();

private:
    void AfterOpenClick();
    void AfterCloseClick();
    void DevicesChanged();
    // The open port's device went away: it is looked for every second (and on
    // every change of the devices) and the port opened again once it is back.
    void TryReopen();
    void RecheckRefused();
    void Survey();
    bool PortIsOpen() const;
    void RestoreEntryToolTip();

    RequestCycle& cycle;
    ConnectionPanel& panel;
    AutoSearch& search;
    MainStatusBar& statusBar;
    QWidget* const window;
    std::unique_ptr<PortListWatcher> watcher;
    std::unique_ptr<ITimer> reopenTimer;
    QPointer<PortDetailsWindow> details;
    QPointer<NetworkPortsDialog> networkPorts;
    QList<SurveyedPort> survey;
    bool refreshWhenClosed = false;
    // The port entry whose tooltip carries an open failure, and its own tooltip.
    int failedEntry = -1;
    // The notice of the last failed open or vanished line, in the current language.
    std::function<QString()> problemText;
    QString failedEntryToolTip;
};
