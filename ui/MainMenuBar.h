#pragma once
// The main window's menu bar: "文件", "串口", "帮助", and "工具" and
// "语言 / Language" once something is put into them. Each entry is a named
// action; other windows add theirs through the menus below:
//   bar.AddToFile(action)   before the separator above "退出"
//   bar.AddToPort(action)   after "串口详情…" and "网络串口…"
//   bar.Tools()->addAction(action), bar.Language()->addAction(action)

#include <QMenuBar>

class QAction;
class QMenu;

class MainMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit MainMenuBar(QWidget* parent = nullptr);

    QMenu* File() const { return fileMenu; }
    QMenu* Port() const { return portMenu; }
    // Made on first use, placed before "帮助".
    QMenu* Tools();
    QMenu* Language();

    void AddToFile(QAction* action);
    void AddToPort(QAction* action);

    QAction* saveLogAction = nullptr;      // 保存监视记录…
    QAction* quitAction = nullptr;         // 退出
    QAction* refreshPortsAction = nullptr; // 刷新串口列表
    QAction* portDetailsAction = nullptr;  // 串口详情…
    QAction* networkPortsAction = nullptr; // 网络串口…
    QAction* guideAction = nullptr;        // 使用说明
    QAction* aboutAction = nullptr;        // 关于

protected:
    void changeEvent(QEvent* event) override;

private:
    // The titles and entries in the current language, again on every language change.
    void SetTexts();
    QMenu* menuBeforeHelp(QMenu*& menu, const QString& title, const QString& objectName);

    QMenu* fileMenu = nullptr;
    QMenu* portMenu = nullptr;
    QMenu* toolsMenu = nullptr;
    QMenu* languageMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* quitSeparator = nullptr;
};
