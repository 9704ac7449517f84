#include "frmMain.h"

#include "AppIcon.h"
#include "MainWindowLayout.h"
#include "MakerAddress.h"
#include "SongFont.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

template <typename W>
void Bind(W*& member, const QHash<QString, QWidget*>& controls, const char* name)
{
    member = qobject_cast<W*>(controls.value(QString::fromLatin1(name)));
    Q_ASSERT_X(member, name, "the layout holds this control with this kind");
}

} // namespace

frmMain::frmMain(Seams s, QWidget* parent) : AutoSearchWindow(std::move(s), parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(TwipsToPixels(kMainClientWidth), TwipsToPixels(kMainClientHeight));
    setWindowIcon(AppIcon());
    setFont(SongFont(kWindowFontPoints));

    const QHash<QString, QWidget*> controls = ApplyLayout(this, MainWindowLayout());
    Bind(StopBit, controls, "StopBit");
    Bind(Parity, controls, "Parity");
    Bind(cmdOpenPort, controls, "cmdOpenPort");
    Bind(cmdClosePort, controls, "cmdClosePort");
    Bind(Label5, controls, "Label5");
    Bind(Command23, controls, "Command23");
    Bind(Frame1, controls, "Frame1");
    Bind(Frame2, controls, "Frame2");
    Bind(Frame3, controls, "Frame3");
    Bind(Frame4, controls, "Frame4");
    Bind(Frame5, controls, "Frame5");
    Bind(Frame6, controls, "Frame6");
    Bind(Frame7, controls, "Frame7");
    Bind(Frame8, controls, "Frame8");
    Bind(Frame11, controls, "Frame11");
    Bind(Frame15, controls, "Frame15");
    Bind(Frame23, controls, "Frame23");
    Bind(Frame24, controls, "Frame24");

    // CLR overlaps the top edge of the log and must stay in front of it.
    Command23->raise();

    TranslateTexts();
    txtMonitor->setFocus();

    connect(Command23, &QPushButton::clicked, this, &frmMain::Command23_Click);
    connect(cmdOpenPort, &QPushButton::clicked, this, &frmMain::cmdOpenPort_Click);
    connect(cmdClosePort, &QPushButton::clicked, this, &frmMain::cmdClosePort_Click);
}

frmMain::~frmMain() = default;

void frmMain::Command23_Click()
{
    // One space, not empty: the next line logged follows it on the first line.
    SetMonitorText(QStringLiteral(" "));
}

void frmMain::LockForSearch(bool locked)
{
    AutoSearchWindow::LockForSearch(locked);
    StopBit->setEnabled(!locked);
    Parity->setEnabled(!locked);
    cmdOpenPort->setEnabled(!locked);
    cmdClosePort->setEnabled(!locked);
    if (!locked)
        SetButtonState();
}

void frmMain::TranslateTexts()
{
    setWindowTitle(tr("ZRV7716 热敏电阻变送器 调试软件 ") + kMakerWebAddress.toUpper());
    // The log is a record: once anything has been logged, it stays as it was written.
    if (shownInitialText.isNull() || MonitorText() == shownInitialText) {
        shownInitialText.clear();
        for (const QString& line : InitialMonitorLines)
            shownInitialText += tr(line.toUtf8().constData()) + QStringLiteral("\r\n");
        SetMonitorText(shownInitialText);
    }
}

void frmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        TranslateTexts();
    AutoSearchWindow::changeEvent(event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}
