#pragma once
// What the main window tells the operator around its client area: the menu bar
// above it and the status bar below. It listens to the connection panel, the
// request cycle and the port-list watcher and changes nothing of what they do:
// why the port did not open (and the same in the port entry's tooltip), which
// devices do not open, the open line and its counters, the no-reply hint; the
// port list follows the hardware while the port is closed; the monitor log keeps
// its newest lines and can be saved.

#include "LineCounters.h"
#include "PortSurvey.h"
#include "Seams.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class AutoSearch;
class ConnectionPanel;
class MainMenuBar;
class MainStatusBar;
class MonitorLog;
class PortDetailsWindow;
class PortListWatcher;
class QWidget;
class RequestCycle;

class WindowDiagnostics final : public QObject
{
    Q_OBJECT
public:
    // The bars are made as children of window; nothing is placed yet.
    WindowDiagnostics(const Seams& seams, RequestCycle& cycle, ConnectionPanel& panel, AutoSearch& search,
                      MonitorLog* log, QWidget* window, QObject* parent = nullptr);
    ~WindowDiagnostics() override;

    MainMenuBar* MenuBar() const { return menuBar; }
    MainStatusBar* StatusBar() const { return statusBar; }
    LineCounters& Counters() { return counters; }
    PortListWatcher& Watcher() { return *watcher; }
    // Made on first use; stays open beside the window.
    PortDetailsWindow* PortDetails();

    // After the window's load: the first survey, then the watching begins.
    void Loaded();
    // Fills the port list again from the ports that open now, keeping the selection
    // on the same device; only while the port is closed and no search runs.
    void RefreshPortList();
    // Writes the monitor log to path and says in the status bar how it went.
    bool SaveMonitorLogTo(const QString& path);
    const QList<SurveyedPort>& LastSurvey() const { return survey; }

private:
    void AfterOpenClick();
    void AfterCloseClick();
    void DevicesChanged();
    void CheckOpenLine();
    // The open port's device went away: it is looked for every second (and on
    // every change of the devices) and the port opened again once it is back.
    void TryReopen();
    void RecheckRefused();
    void Survey();
    void SaveMonitorLogAs();
    void ShowGuide();
    void ShowAbout();
    bool PortIsOpen() const;
    void RestoreEntryToolTip();

    RequestCycle& cycle;
    ConnectionPanel& panel;
    AutoSearch& search;
    MonitorLog* const log;
    QWidget* const window;
    MainMenuBar* menuBar = nullptr;
    MainStatusBar* statusBar = nullptr;
    LineCounters counters;
    std::unique_ptr<PortListWatcher> watcher;
    std::unique_ptr<ITimer> reopenTimer;
    QPointer<PortDetailsWindow> details;
    QList<SurveyedPort> survey;
    bool refreshWhenClosed = false;
    // The port entry whose tooltip carries an open failure, and its own tooltip.
    int failedEntry = -1;
    // The notice of the last failed open or vanished line, in the current language.
    std::function<QString()> problemText;
    QString failedEntryToolTip;
};
