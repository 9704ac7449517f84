#include "frmSplash.h"

#include "LanguageSwitcher.h"
#include "LeanMemory.h"
#include "SplashLayout.h"
#include "SplashPicture.h"
#include "Startup.h"
#include "Twips.h"
#include "WindowPlacement.h"
#include "frmMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {
constexpr int kTickMs = 100;
constexpr int kShowMainTick = 15;
constexpr int kCloseTick = 20;
const QColor kLinkHover(0, 0, 255);
const QColor kLinkAway(0, 0, 0);
} // namespace

frmSplash::frmSplash(Seams s, MainWindowFactory factory, ShellOpenFunction shell, QWidget* parent)
    : QWidget(parent), seams(std::move(s)), makeMainWindow(std::move(factory)), shellOpen(std::move(shell)),
      picture(SplashPicture(ApplicationLanguage().Current()))
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Form1"));
    // No title bar, no frame, no task bar entry.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Qt leaves tool windows out of "the last window closed"; the splash counts:
    // closed before the main window exists, it ends the program.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFixedSize(TwipsToPixels(kSplashClientWidth), TwipsToPixels(kSplashClientHeight));

    const QHash<QString, QWidget*> controls = ApplyLayout(this, SplashLayout());
    Frame1 = qobject_cast<QGroupBox*>(controls.value(QStringLiteral("Frame1")));
    Label1 = qobject_cast<QLabel*>(controls.value(QStringLiteral("Label1")));
    labURL = qobject_cast<QLabel*>(controls.value(QStringLiteral("labURL")));
    labURL->adjustSize();

    Frame1->setMouseTracking(true);
    labURL->setMouseTracking(true);
    Frame1->installEventFilter(this);
    labURL->installEventFilter(this);

    Timer1 = seams.NewTimer();
    Timer1->setInterval(kTickMs);
    Timer1->stop();
    connect(Timer1.get(), &ITimer::Timer, this, &frmSplash::Timer1_Timer);
}

frmSplash::~frmSplash()
{
    // The splash goes at the end of start-up: what start-up alone needed is given
    // back once the splash's own memory has gone too.
    QTimer::singleShot(0, QCoreApplication::instance(), &ReleaseStartupMemory);
}

frmMain* frmSplash::MainWindow() const { return mainWindow.data(); }

void frmSplash::Form_Load() { Label1->setText(tr(ProductLine.toUtf8().constData()) + QStringLiteral(" ") + Version); }

void frmSplash::Form_Activate()
{
    if (SplashRun)
        Timer1->start();
    else
        Timer1->stop();
}

void frmSplash::Form_Click()
{
    Timer1->stop();
    close();
}

void frmSplash::Timer1_Timer()
{
    // The main window's load may show a message box, whose event loop lets this
    // timer tick on; those ticks are not counted, so the splash stays until the
    // main window has been shown.
    if (handingOver)
        return;
    ++SplashTicks;
    if (SplashTicks == kShowMainTick) {
        SplashRun = false;
        handingOver = true;
        mainWindow = makeMainWindow();
        // What start-up read of fonts is let go once the main window is drawn too,
        // in case its first paint comes after the splash has gone.
        ReleaseMemoryAfterFirstPaint(mainWindow);
        mainWindow->Form_Load();
        handingOver = false;
        CentreOnScreen(mainWindow);
        mainWindow->show();
        mainWindow->raise();
        mainWindow->activateWindow();
    }
    if (SplashTicks == kCloseTick) {
        Timer1->stop();
        SplashTicks = 0;
        close();
    }
}

void frmSplash::Frame1_MouseMove()
{
    QPalette palette = labURL->palette();
    palette.setColor(QPalette::WindowText, kLinkAway);
    labURL->setPalette(palette);
}

void frmSplash::labURL_MouseMove()
{
    QPalette palette = labURL->palette();
    palette.setColor(QPalette::WindowText, kLinkHover);
    labURL->setPalette(palette);
}

void frmSplash::labURL_Click() { shellOpen(labURL->text(), QString(), SW_SHOWNOACTIVATE); }

bool frmSplash::event(QEvent* e)
{
    // The first display counts as an activation: a borderless tool window is not
    // always activated by the window manager (or there is none), and the splash
    // must still hand over to the main window.
    if (e->type() == QEvent::Show && !shownBefore) {
        shownBefore = true;
        Form_Activate();
    }
    // A splash that has been closed is not activated again by a late activation event.
    if (e->type() == QEvent::WindowActivate && isVisible())
        Form_Activate();
    return QWidget::event(e);
}

bool frmSplash::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == labURL) {
        if (e->type() == QEvent::MouseMove) {
            labURL_MouseMove();
            return true; // the strip below must not see it and turn the link black again
        }
        if (e->type() == QEvent::MouseButtonPress)
            return true;
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(e);
            if (mouse->button() == Qt::LeftButton && labURL->rect().contains(mouse->position().toPoint()))
                labURL_Click();
            return true;
        }
    } else if (watched == Frame1) {
        if (e->type() == QEvent::MouseMove) {
            // Moves over Label1 come up to the strip too; only the strip's own area counts.
            auto* mouse = static_cast<QMouseEvent*>(e);
            if (!Frame1->childAt(mouse->position().toPoint()))
                Frame1_MouseMove();
            return true;
        }
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)
            return true; // a click on the strip is not a click on the picture
    }
    return QWidget::eventFilter(watched, e);
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, picture);
}

void frmSplash::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && !childAt(e->position().toPoint()))
        Form_Click();
}

void frmSplash::closeEvent(QCloseEvent* e)
{
    // However the splash goes, it makes no main window afterwards.
    Timer1->stop();
    e->accept();
}
