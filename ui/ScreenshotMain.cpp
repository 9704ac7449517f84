// Writes pictures of the splash and of the main window, as laid out on a machine
// with two serial ports and a third one this user may not open, and of the window
// after an open of a port that another program holds, for the documentation.
//   zrv7716-screenshots OUTDIR

#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Prompt.h"
#include "Startup.h"
#include "frmMain.h"
#include "MainStatusBar.h"
#include "frmSplash.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {

bool Save(QWidget* window, const QString& path)
{
    window->show();
    QApplication::processEvents();
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    // No settings of this user reach the pictures.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    if (!QDir().mkpath(outDir))
        return 1;

    auto serial = std::make_shared<MemorySerialBackend>();
    serial->AddPort(1);
    // COM2 belongs to a group this user is not in: the status bar says why it is not listed.
    serial->AddPort(2).openError = {SerialErrorKind::PermissionDenied, {}, QStringLiteral("Permission denied"), {},
                                    QStringLiteral("dialout")};
    serial->AddPort(3);
    PComm::UseBackend(serial);

    ManualClock clock;
    RecordingPrompt prompt;
    bool ok = true;

    SplashRun = true;
    frmSplash splash(clock.MakeSeams(&prompt), [] { return nullptr; }, [](const QString&, const QString&, int) {});
    splash.Form_Load();
    ok = Save(&splash, QDir(outDir).filePath(QStringLiteral("splash.png"))) && ok;
    splash.hide();

    frmMain window(clock.MakeSeams(&prompt));
    window.Form_Load();
    ok = Save(&window, QDir(outDir).filePath(QStringLiteral("main-window.png"))) && ok;

    // Another program holds COM3 when "打开" is pressed.
    serial->Find(3)->openError = {SerialErrorKind::Busy, {}, QStringLiteral("Device or resource busy"),
                                  QStringLiteral("minicom (pid 4711)"), {}};
    window.ComboPort->setCurrentIndex(window.ComboPort->findText(QStringLiteral("COM3")));
    window.Combt->setCurrentIndex(window.Combt->findText(QStringLiteral("9600")));
    window.cmdOpenPort_Click();
    ok = Save(&window, QDir(outDir).filePath(QStringLiteral("main-window-failed-open.png"))) && ok;
    const QString statusBarPicture = QDir(outDir).filePath(QStringLiteral("status-bar-failed-open.png"));
    ok = Save(window.Diagnostics().StatusBar(), statusBarPicture) && ok;
    window.close();
    return ok ? 0 : 1;
}
