#pragma once
// The monitor log kept to its newest lines, and saved from the "文件" menu: the
// status bar says where it went or why it did not.

#include <QObject>
#include <QString>

class MainStatusBar;
class MonitorLog;
class QWidget;

class MonitorLogSaving final : public QObject
{
    Q_OBJECT
public:
    // window: the main window, over which the file dialog opens.
    MonitorLogSaving(MonitorLog* log, MainStatusBar& statusBar, QWidget* window);

    // Writes the monitor log to path and says in the status bar how it went.
    bool SaveTo(const QString& path);
    // Asks for a file (named for the moment), then saves there.
    void SaveAs();

private:
    MonitorLog* const log;
    MainStatusBar& statusBar;
    QWidget* const window;
};
