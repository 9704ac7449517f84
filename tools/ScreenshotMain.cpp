// Writes pictures of the splash and of the main window, as laid out on a machine
// with two serial ports and a third one this user may not open (in Chinese and in
// English), of the window after an open of a port that another program holds, and
// of the find window half-way through a scan, for the documentation.
//   zrv7716-screenshots OUTDIR

#include "FindModuleWindow.h"
#include "LanguageSwitcher.h"
#include "MainStatusBar.h"
#include "ManualClock.h"
#include "MemorySerialBackend.h"
#include "Module1.h"
#include "Prompt.h"
#include "RecordingPrompt.h"
#include "ScreenshotRun.h"
#include "Startup.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A line for the find window's picture: a module at 115200 bit/s, odd parity,
// answers on /dev/ttyUSB0; every other line is silent.
class PictureLine final : public ILine
{
public:
    SerialError Open(const QString& d) override
    {
        device = d;
        return {};
    }
    bool Configure(const LineSettings& s) override
    {
        setting = ScanPlan::SettingOf(s);
        return true;
    }
    void Discard() override {}
    void Write(const QByteArray& request) override
    {
        if (device != QLatin1String("/dev/ttyUSB0") || setting != LineSetting{115200, ScanParity::Odd})
            return;
        const int first = static_cast<uint8_t>(request[3]);
        const int count = static_cast<uint8_t>(request[5]);
        QByteArray body = request.first(2);
        body.append(static_cast<char>(2 * count));
        for (int r = first; r < first + count; ++r) {
            const int value = r == 1 ? 12 : r == 3 ? 11 : r == 0x21 ? 0x3A7F : r == 9 ? 1 : 0;
            body.append(static_cast<char>(value >> 8));
            body.append(static_cast<char>(value & 0xFF));
        }
        emit BytesArrived(WithCRC(body), 0);
    }
    void Close() override {}

private:
    QString device;
    LineSetting setting;
};

bool Save(QWidget* window, const QString& path)
{
    window->show();
    return SavePicture(window, path);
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
    serial->AddPort(2).openError =
        SerialError::PermissionDenied(QString(), QStringLiteral("Permission denied"), QStringLiteral("dialout"));
    serial->AddPort(3);
    PComm::UseBackend(serial);

    ManualClock clock;
    RecordingPrompt prompt;
    bool ok = true;

    SplashRun = true;
    frmSplash splash(
        clock.MakeSeams(&prompt), [] { return nullptr; }, [](const QString&, const QString&, int) {});
    splash.Form_Load();
    ok = Save(&splash, QDir(outDir).filePath(QStringLiteral("splash.png"))) && ok;
    splash.hide();

    frmMain window(clock.MakeSeams(&prompt));
    window.Form_Load();
    ok = Save(&window, QDir(outDir).filePath(QStringLiteral("main-window.png"))) && ok;
    ok = ApplicationLanguage().Switch(Language::English) && ok;
    ok = Save(&window, QDir(outDir).filePath(QStringLiteral("main-window-en.png"))) && ok;
    ApplicationLanguage().Switch(Language::Chinese);

    // Another program holds COM3 when "打开" is pressed.
    serial->Find(3)->openError =
        SerialError::Busy(QString(), QStringLiteral("Device or resource busy"), QStringLiteral("minicom (pid 4711)"));
    window.ComboPort->setCurrentIndex(window.ComboPort->findText(QStringLiteral("COM3")));
    window.Combt->setCurrentIndex(window.Combt->findText(QStringLiteral("9600")));
    window.cmdOpenPort_Click();
    ok = Save(&window, QDir(outDir).filePath(QStringLiteral("main-window-failed-open.png"))) && ok;
    const QString statusBarPicture = QDir(outDir).filePath(QStringLiteral("status-bar-failed-open.png"));
    ok = Save(window.StatusBar(), statusBarPicture) && ok;
    window.close();

    // The window as a start in English (--lang en) makes it: every menu in its bar.
    ok = ApplicationLanguage().Switch(Language::English) && ok;
    {
        frmMain english(clock.MakeSeams(&prompt));
        english.Form_Load();
        ok = Save(&english, QDir(outDir).filePath(QStringLiteral("main-window-en-start.png"))) && ok;
        english.close();
    }
    ApplicationLanguage().Switch(Language::Chinese);

    // A clock of its own: the splash's timers still run on the first one.
    ManualClock scanClock;
    ScanEnvironment environment;
    environment.NewLine = [] { return std::make_unique<PictureLine>(); };
    environment.NewTimer = [&scanClock] { return scanClock.NewTimer(); };
    FindModuleWindow find(environment);
    find.SetTargets({{1, QStringLiteral("/dev/ttyS0")}, {3, QStringLiteral("/dev/ttyUSB0")}});
    find.Start();
    scanClock.Advance(1500);
    ok = Save(&find, QDir(outDir).filePath(QStringLiteral("find-module.png"))) && ok;
    find.Cancel();
    return ok ? 0 : 1;
}
