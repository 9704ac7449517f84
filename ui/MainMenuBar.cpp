#include "MainMenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace {

QAction* namedAction(QMenu* menu, const QString& text, const char* name, const QKeySequence& keys = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    return action;
}

} // namespace

MainMenuBar::MainMenuBar(QWidget* parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("mainMenuBar"));
    // Inside the window on every desktop: the window's height is its client area plus these bars.
    setNativeMenuBar(false);

    fileMenu = addMenu(tr("文件(&F)"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    saveLogAction = namedAction(fileMenu, tr("保存监视记录(&S)…"), "saveLogAction", QKeySequence::Save);
    quitSeparator = fileMenu->addSeparator();
    quitAction = namedAction(fileMenu, tr("退出(&X)"), "quitAction", QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction->setMenuRole(QAction::QuitRole);

    portMenu = addMenu(tr("串口(&P)"));
    portMenu->setObjectName(QStringLiteral("portMenu"));
    refreshPortsAction = namedAction(portMenu, tr("刷新串口列表(&R)"), "refreshPortsAction", QKeySequence::Refresh);
    portDetailsAction = namedAction(portMenu, tr("串口详情(&D)…"), "portDetailsAction");

    helpMenu = addMenu(tr("帮助(&H)"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    guideAction = namedAction(helpMenu, tr("使用说明(&G)"), "guideAction", QKeySequence::HelpContents);
    aboutAction = namedAction(helpMenu, tr("关于(&A)"), "aboutAction");
    aboutAction->setMenuRole(QAction::AboutRole);
}

QMenu* MainMenuBar::menuBeforeHelp(QMenu*& menu, const QString& title, const QString& objectName)
{
    if (!menu) {
        menu = new QMenu(title, this);
        menu->setObjectName(objectName);
        insertMenu(helpMenu->menuAction(), menu);
    }
    return menu;
}

QMenu* MainMenuBar::Tools() { return menuBeforeHelp(toolsMenu, tr("工具(&T)"), QStringLiteral("toolsMenu")); }

QMenu* MainMenuBar::Language()
{
    return menuBeforeHelp(languageMenu, QStringLiteral("语言 / &Language"), QStringLiteral("languageMenu"));
}

void MainMenuBar::AddToFile(QAction* action) { fileMenu->insertAction(quitSeparator, action); }

void MainMenuBar::AddToPort(QAction* action) { portMenu->addAction(action); }
