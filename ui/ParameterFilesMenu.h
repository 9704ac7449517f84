#pragma once
// The "文件" menu's "保存参数…" and "载入参数…": each opens the parameter files
// window over the main window (made on first use) and starts its flow there.

#include "FileChoice.h"
#include "ToolSources.h"

#include <QObject>
#include <QPointer>
#include <memory>

class ParameterFilesWindow;
class QAction;
class QWidget;
class WindowRecords;

class ParameterFilesMenu final : public QObject
{
    Q_OBJECT
public:
    // owner: the main window, over which the window opens. files: null for the
    // desktop's file dialogs.
    ParameterFilesMenu(const ToolSources& sources, QWidget* owner, std::unique_ptr<FileChoice> files = nullptr);
    // Takes its window along: the window uses the sources' request line, which
    // the menu's maker may drop right after.
    ~ParameterFilesMenu() override;

    QAction* const saveAction;
    QAction* const loadAction;

    ParameterFilesWindow* Window();
    // The writes' records go there (ParameterFilesWindow::KeepRecordsIn).
    void KeepRecordsIn(WindowRecords* records);

private:
    const ToolSources sources;
    QWidget* const owner;
    std::unique_ptr<FileChoice> files;
    QPointer<ParameterFilesWindow> shown;
    WindowRecords* records = nullptr;
};
