/*
 * Puts two actions in front of a single parameter files window, which is made on the first trigger
 * and reused after that. Each action calls Window(), which makes the window if needed and brings
 * it to the front, and then starts its flow on it.
 */
#include "ParameterFilesMenu.h"

#include "DialogFileChoice.h"
#include "LanguageChangeHook.h"
#include "ParameterFilesWindow.h"

#include <QAction>

ParameterFilesMenu::ParameterFilesMenu(const ToolSources& s, QWidget* o, std::unique_ptr<FileChoice> f)
    : QObject(o), saveAction(new QAction(this)), loadAction(new QAction(this)), sources(s), owner(o),
      files(std::move(f))
{
    saveAction->setObjectName(QStringLiteral("saveParametersAction"));
    loadAction->setObjectName(QStringLiteral("loadParametersAction"));
    OnLanguageChange(owner, [this] {
        saveAction->setText(ParameterFilesWindow::tr("保存参数…"));
        saveAction->setStatusTip(tr("把模块的全部设置保存为参数文件（与 zrv7716-cli backup 相同）"));
        loadAction->setText(ParameterFilesWindow::tr("载入参数…"));
        loadAction->setStatusTip(tr("检查参数文件，显示改动，确认后写入模块并读回"));
    });
    connect(saveAction, &QAction::triggered, this, [this] { Window()->StartSave(); });
    connect(loadAction, &QAction::triggered, this, [this] { Window()->StartLoad(); });
}

// Runs before the members are destroyed, so the window goes before the file chooser it points to.
// If its parent has already deleted it, the QPointer is null and nothing happens.
ParameterFilesMenu::~ParameterFilesMenu() { delete shown; }

ParameterFilesWindow* ParameterFilesMenu::Window()
{
    if (!shown) {
        if (!files)
            files = std::make_unique<DialogFileChoice>(owner);
        shown = new ParameterFilesWindow(sources, files.get(), owner);
        shown->KeepRecordsIn(records);
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

void ParameterFilesMenu::KeepRecordsIn(WindowRecords* r)
{
    // Stored as well as passed on, because Window() hands it to a window made later.
    records = r;
    if (shown)
        shown->KeepRecordsIn(records);
}
