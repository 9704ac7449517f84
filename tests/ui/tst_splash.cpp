// The splash window on a fake clock: the hand-over to the main window at the
// fifteenth tick and the close at the twentieth, clicks on the picture and on
// the strip, re-activation, the link's colours and the shell call it makes.

#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Prompt.h"
#include "Startup.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);
constexpr int kTick = 100;
const QPoint kOnPicture(400, 300);
const QPoint kOnStrip(700, 690); // inside the copyright strip, beside its labels

// Runs a hook when a message is shown, as a real message box lets time pass.
class HookPrompt final : public Prompt
{
public:
    std::function<void()> onShow;
    QList<QString> texts;
    void Show(const QString& text, const QString&, PromptIcon) override
    {
        texts.append(text);
        if (onShow)
            onShow();
    }
};

struct ShellCall
{
    QString file, directory;
    int showCommand;
};

struct SplashFixture
{
    ManualClock clock;
    HookPrompt prompt;
    std::shared_ptr<MemorySerialBackend> serial = std::make_shared<MemorySerialBackend>();
    std::unique_ptr<frmMain> mainWindow;
    int mainWindowsMade = 0;
    QList<ShellCall> shellCalls;
    std::unique_ptr<frmSplash> splash;

    explicit SplashFixture(bool withPort = true, bool activated = true)
    {
        if (withPort)
            serial->AddPort(1);
        PComm::UseBackend(serial);
        SplashRun = true; // as Main sets it
        splash = std::make_unique<frmSplash>(
            clock.MakeSeams(&prompt),
            [this] {
                ++mainWindowsMade;
                mainWindow = std::make_unique<frmMain>(clock.MakeSeams(&prompt));
                return mainWindow.get();
            },
            [this](const QString& file, const QString& dir, int show) {
                shellCalls.append({file, dir, show});
            });
        splash->Form_Load();
        splash->show();
        if (activated)
            Activate();
    }
    ~SplashFixture()
    {
        splash.reset();
        mainWindow.reset();
        PComm::UseBackend(nullptr);
    }

    void Activate()
    {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(splash.get(), &activate);
    }
    void Ticks(int n) { clock.Advance(n * kTick); }
    void ClickAt(QPoint at) { QTest::mouseClick(splash->windowHandle(), Qt::LeftButton, {}, at); }
    void MoveTo(QPoint at) { QTest::mouseMove(splash->windowHandle(), at); }
    QPoint Inside(QWidget* w) const { return w->mapTo(splash.get(), w->rect().center()); }
    QColor LinkColour() const { return splash->labURL->palette().color(QPalette::WindowText); }
};

} // namespace

class SplashTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

    void laidOutBorderlessAndCentredParts();
    void mainWindowAtFifteenthTickSplashGoneAtTwentieth();
    void clickOnPictureBeforeHandOverEndsTheProgram();
    void clickOnPictureDuringOverlapClosesOnlyTheSplash();
    void clickOnStripOrLabelsDoesNotClose_data();
    void clickOnStripOrLabelsDoesNotClose();
    void reactivationFollowsSplashRun();
    void firstDisplayStartsTheTimerWithoutActivation();
    void messageBoxDuringTheLoadDoesNotCloseTheSplash();
    void linkTurnsBlueAndOnlyTheStripTurnsItBlack();
    void linkClickHandsTheAddressToTheShell();
};

void SplashTest::laidOutBorderlessAndCentredParts()
{
    SplashFixture f;
    frmSplash& s = *f.splash;
    QCOMPARE(s.size(), QSize(801, 712));
    QVERIFY(s.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(s.windowType(), Qt::Tool); // no task bar entry
    QCOMPARE(s.windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(s.Timer1->interval(), 100);

    QCOMPARE(s.Frame1->parentWidget(), &s);
    QCOMPARE(s.Frame1->geometry(), QRect(0, 642, 802, 67));
    QCOMPARE(s.Frame1->title(), QStringLiteral("版权信息"));
    QCOMPARE(s.Label1->parentWidget(), s.Frame1);
    QCOMPARE(s.Label1->geometry(), QRect(9, 18, 484, 19));
    QCOMPARE(s.Label1->text(), QStringLiteral("ZRV7716 温度变送模块调试软件 Velquor V1.0"));
    QCOMPARE(s.Label1->font().pointSizeF(), 9.0);
    QCOMPARE(s.labURL->parentWidget(), s.Frame1);
    QCOMPARE(s.labURL->pos(), QPoint(346, 36));
    QCOMPARE(s.labURL->size(), s.labURL->sizeHint()); // sized to its text
    QCOMPARE(s.labURL->text(), QStringLiteral("www.velquor.example"));
    QCOMPARE(s.labURL->font().pointSizeF(), 9.0);
    QCOMPARE(s.labURL->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(f.LinkColour(), QApplication::palette(s.labURL).color(QPalette::WindowText));
}

void SplashTest::mainWindowAtFifteenthTickSplashGoneAtTwentieth()
{
    SplashFixture f;
    QVERIFY(f.splash->Timer1->isActive());
    f.Ticks(14);
    QCOMPARE(f.mainWindowsMade, 0);
    QVERIFY(SplashRun);
    QCOMPARE(f.splash->SplashTicks, 14);

    f.Ticks(1);
    QCOMPARE(f.mainWindowsMade, 1);
    QVERIFY(!SplashRun);
    QVERIFY(f.mainWindow->isVisible());
    QVERIFY(f.mainWindow->oComm()); // loaded
    QCOMPARE(f.mainWindow->ComboPort->currentText(), QStringLiteral("COM1"));
    QCOMPARE(f.splash->MainWindow(), f.mainWindow.get());
    const QPoint screenCentre = f.mainWindow->screen()->availableGeometry().center();
    // Centred to within the window frame, whose size is known only once shown.
    QVERIFY((f.mainWindow->geometry().center() - screenCentre).manhattanLength() <= 8);
    QVERIFY(f.splash->isVisible());
    QVERIFY(f.splash->Timer1->isActive());

    f.Ticks(4);
    QVERIFY(f.splash->isVisible());
    f.Ticks(1);
    QVERIFY(!f.splash->isVisible());
    QVERIFY(!f.splash->Timer1->isActive());
    QCOMPARE(f.splash->SplashTicks, 0);
    QVERIFY(f.mainWindow->isVisible());
    f.Ticks(30);
    QCOMPARE(f.mainWindowsMade, 1);
}

void SplashTest::clickOnPictureBeforeHandOverEndsTheProgram()
{
    SplashFixture f;
    // The program ends when the last window that counts closes (Qt tells so only
    // inside its event loop): the splash must count, and no other window be left.
    QVERIFY(f.splash->testAttribute(Qt::WA_QuitOnClose));
    f.Ticks(10);
    f.ClickAt(kOnPicture);
    QVERIFY(!f.splash->isVisible());
    QVERIFY(!f.splash->Timer1->isActive());
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    f.Ticks(30);
    QCOMPARE(f.mainWindowsMade, 0);
}

void SplashTest::clickOnPictureDuringOverlapClosesOnlyTheSplash()
{
    SplashFixture f;
    f.Ticks(17);
    f.ClickAt(kOnPicture);
    QVERIFY(!f.splash->isVisible());
    QVERIFY(!f.splash->Timer1->isActive());
    QVERIFY(f.mainWindow->isVisible());
    f.Ticks(30);
    QVERIFY(f.mainWindow->isVisible());
}

void SplashTest::clickOnStripOrLabelsDoesNotClose_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("strip") << "Frame1";
    QTest::newRow("product line") << "Label1";
    QTest::newRow("link") << "labURL";
}

void SplashTest::clickOnStripOrLabelsDoesNotClose()
{
    QFETCH(QString, where);
    SplashFixture f;
    f.Ticks(5);
    auto* target = f.splash->findChild<QWidget*>(where);
    QVERIFY(target);
    f.ClickAt(where == QLatin1String("Frame1") ? kOnStrip : f.Inside(target));
    QVERIFY(f.splash->isVisible());
    QVERIFY(f.splash->Timer1->isActive());
    f.Ticks(10);
    QCOMPARE(f.mainWindowsMade, 1); // the time line went on
}

void SplashTest::reactivationFollowsSplashRun()
{
    SplashFixture f;
    // Before the hand-over, re-activation restarts the count's interval but keeps it going.
    f.Ticks(5);
    f.Activate();
    QVERIFY(f.splash->Timer1->isActive());
    f.Ticks(10);
    QCOMPARE(f.mainWindowsMade, 1);

    // After it, activation (a click on the strip) switches the timer off for good.
    f.Ticks(1);
    f.Activate();
    QVERIFY(!f.splash->Timer1->isActive());
    f.Ticks(50);
    QVERIFY(f.splash->isVisible());
    QCOMPARE(f.splash->SplashTicks, 16);
    f.ClickAt(kOnPicture);
    QVERIFY(!f.splash->isVisible());
    QVERIFY(f.mainWindow->isVisible());
}

void SplashTest::messageBoxDuringTheLoadDoesNotCloseTheSplash()
{
    SplashFixture f(false); // no port: the load shows "未发现串口!"
    f.prompt.onShow = [&f] { f.clock.Advance(1000); };
    f.Ticks(15);
    QCOMPARE(f.prompt.texts, QList<QString>{QStringLiteral("未发现串口!")});
    QVERIFY(f.mainWindow->isVisible());
    QVERIFY(f.splash->isVisible());
    QCOMPARE(f.splash->SplashTicks, 15);
    f.Ticks(4);
    QVERIFY(f.splash->isVisible());
    f.Ticks(1);
    QVERIFY(!f.splash->isVisible());
}

void SplashTest::linkTurnsBlueAndOnlyTheStripTurnsItBlack()
{
    SplashFixture f;
    const QColor initial = f.LinkColour();
    f.MoveTo(kOnPicture);
    QCOMPARE(f.LinkColour(), initial);
    f.MoveTo(f.Inside(f.splash->labURL));
    QCOMPARE(f.LinkColour(), kBlue);
    f.MoveTo(f.Inside(f.splash->Label1));
    QCOMPARE(f.LinkColour(), kBlue);
    f.MoveTo(kOnPicture);
    QCOMPARE(f.LinkColour(), kBlue);
    f.MoveTo(kOnStrip);
    QCOMPARE(f.LinkColour(), kBlack);
    f.MoveTo(f.Inside(f.splash->labURL));
    QCOMPARE(f.LinkColour(), kBlue);
}

void SplashTest::linkClickHandsTheAddressToTheShell()
{
    SplashFixture f;
    f.Ticks(3);
    QTest::mouseClick(f.splash->windowHandle(), Qt::LeftButton, {}, f.Inside(f.splash->labURL));
    QCOMPARE(f.shellCalls.size(), 1);
    QCOMPARE(f.shellCalls[0].file, QStringLiteral("www.velquor.example"));
    QCOMPARE(f.shellCalls[0].directory, QString());
    QCOMPARE(f.shellCalls[0].showCommand, 4);
    QVERIFY(f.splash->isVisible());
    QVERIFY(f.splash->Timer1->isActive());
}

QTEST_MAIN(SplashTest)
#include "tst_splash.moc"

void SplashTest::firstDisplayStartsTheTimerWithoutActivation()
{
    // No window manager activates the splash: its first display still starts the hand-over.
    SplashFixture f(true, false);
    QVERIFY(f.splash->Timer1->isActive());
    f.Ticks(15);
    QVERIFY(f.mainWindow);
    f.Ticks(5);
    QVERIFY(!f.splash->isVisible());
}
