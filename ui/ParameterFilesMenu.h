#pragma once
// The "文件" menu's "保存参数…" and "载入参数…": each opens the parameter files
// window over the main window (made on first use) and starts its flow there.

#include "FileChoice.h"
#include "ToolSources.h"

#include <QObject>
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
    ParameterFilesWindow* shown = nullptr;
    WindowRecords* records = nullptr;
};
