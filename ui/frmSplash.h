#pragma once
// The splash window: a borderless picture with a copyright strip and the maker's
// link. Its 100 ms timer creates, loads and shows the main window at the
// fifteenth tick and closes the splash at the twentieth.

#include "ModOpenFile.h"
#include "Seams.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class frmMain;

class frmSplash : public QWidget
{
    Q_OBJECT
public:
    // Makes the main window (not yet loaded); whoever makes it decides who owns it.
    using MainWindowFactory = std::function<frmMain*()>;

    frmSplash(Seams seams, MainWindowFactory makeMainWindow, ShellOpenFunction shellOpen, QWidget* parent = nullptr);
    ~frmSplash() override;

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* labURL = nullptr;
    std::unique_ptr<ITimer> Timer1;
    int32_t SplashTicks = 0;

    void Form_Load();
    void Form_Activate();
    void Form_Click();
    void Timer1_Timer();
    void Frame1_MouseMove();
    void labURL_MouseMove();
    void labURL_Click();

    // The main window made at the fifteenth tick; null before it, or once it is gone.
    frmMain* MainWindow() const;

    static inline const QString ProductLine = QT_TR_NOOP("ZRV7716 温度变送模块调试软件 Velquor");
    static inline const QString Version = QStringLiteral("V1.0");

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const Seams seams;
    MainWindowFactory makeMainWindow;
    ShellOpenFunction shellOpen;
    QPixmap picture;
    QPointer<frmMain> mainWindow;
    bool handingOver = false;
    bool shownBefore = false;
};
