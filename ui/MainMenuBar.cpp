/*
 * Builds the menus with empty titles and lets SetTexts fill in the words, at the end of
 * construction and again on each language change. The file, port and help menus exist from the
 * start, while tools and language are made on first request. No action is connected to anything
 * here; users of the bar do that through the public pointers.
 */
#include "MainMenuBar.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>

namespace {

// The object name stays the same in every language, so code can find the action by it. An empty
// key sequence means no shortcut.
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

    fileMenu = addMenu(QString());
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    saveLogAction = namedAction(fileMenu, QString(), "saveLogAction", QKeySequence::Save);
    quitSeparator = fileMenu->addSeparator();
    quitAction = namedAction(fileMenu, QString(), "quitAction", QKeySequence(Qt::CTRL | Qt::Key_Q));
    // On macOS this role moves the entry into the application menu.
    quitAction->setMenuRole(QAction::QuitRole);

    portMenu = addMenu(QString());
    portMenu->setObjectName(QStringLiteral("portMenu"));
    refreshPortsAction = namedAction(portMenu, QString(), "refreshPortsAction", QKeySequence::Refresh);
    portDetailsAction = namedAction(portMenu, QString(), "portDetailsAction");
    networkPortsAction = namedAction(portMenu, QString(), "networkPortsAction");

    helpMenu = addMenu(QString());
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    guideAction = namedAction(helpMenu, QString(), "guideAction", QKeySequence::HelpContents);
    aboutAction = namedAction(helpMenu, QString(), "aboutAction");
    aboutAction->setMenuRole(QAction::AboutRole);
    // Has to come last, since SetTexts uses every menu and action made above.
    SetTexts();
}

void MainMenuBar::SetTexts()
{
    fileMenu->setTitle(tr("文件(&F)"));
    saveLogAction->setText(tr("保存监视记录(&S)…"));
    quitAction->setText(tr("退出(&X)"));
    portMenu->setTitle(tr("串口(&P)"));
    refreshPortsAction->setText(tr("刷新串口列表(&R)"));
    portDetailsAction->setText(tr("串口详情(&D)…"));
    networkPortsAction->setText(tr("网络串口(&N)…"));
    helpMenu->setTitle(tr("帮助(&H)"));
    guideAction->setText(tr("使用说明(&G)"));
    aboutAction->setText(tr("关于(&A)"));
    // Null until Tools() has been called once.
    if (toolsMenu)
        toolsMenu->setTitle(tr("工具(&T)"));
}

void MainMenuBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        SetTexts();
    QMenuBar::changeEvent(event);
}

// Takes the pointer by reference so that the first call stores the new menu and later calls return
// it. Each new menu goes directly before help, so the order of first calls is the order on the
// bar.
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

// The title holds both languages and is not translated, which is why SetTexts leaves it out.
QMenu* MainMenuBar::Language()
{
    return menuBeforeHelp(languageMenu, QStringLiteral("语言 / &Language"), QStringLiteral("languageMenu"));
}

// Inserting before the separator keeps added entries in call order, with quit last.
void MainMenuBar::AddToFile(QAction* action) { fileMenu->insertAction(quitSeparator, action); }

void MainMenuBar::AddToPort(QAction* action) { portMenu->addAction(action); }
