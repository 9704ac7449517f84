// Pictures of the line's windows against a virtual line of three modules
// (stations 3, 7 and 12, paced bytes behind a 16 ms USB adapter), drawn off
// screen in Chinese and in English; or the time a whole sweep of the line takes.
//   zrv7716-bus-screenshots OUTDIR
//   zrv7716-bus-screenshots --sweep-time BAUD     sweeps 1..247 and prints the seconds
//   zrv7716-bus-screenshots --sweep-time BAUD --echo   the same behind an adapter that echoes
// The virtual module is zrv7716-sim next to this program (or $ZRV7716_SIM).

#include "BusOverviewWindow.h"
#include "FormControl.h"
#include "LanguageSwitcher.h"
#include "LineMonitorWindow.h"
#include "MainMenuBar.h"
#include "Prompt.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "ScreenshotRun.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kComPort = 3;

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool timing = args.value(0) == QLatin1String("--sweep-time");
    const int baud = timing ? args.value(1).toInt() : 9600;
    const bool echo = timing && args.value(2) == QLatin1String("--echo");
    const QString outDir = timing ? QString() : args.value(0, QStringLiteral("docs/screenshots"));
    if (baud <= 0 || (!timing && !QDir().mkpath(outDir)))
        return 2;

    QProcess sim;
    QStringList simArgs{QStringLiteral("--stations"), QStringLiteral("3,7,12"),
                        QStringLiteral("--paced"),    QStringLiteral("--usb-latency"),
                        QStringLiteral("16"),         QStringLiteral("--baud"),
                        QString::number(baud)};
    if (echo)
        simArgs << QStringLiteral("--echo");
    const QString link = StartVirtualModule(sim, scratch.filePath(QStringLiteral("ttyVIRT")), simArgs);
    if (link.isEmpty())
        return 1;
    PComm::UseBackend(std::make_shared<QtSerialBackend>(QMap<int, QString>{{kComPort, link}}));

    RecordingPrompt prompt;
    frmMain window(Seams::Real(&prompt));
    window.Cycle().SetAllowMonitor(true);
    window.Cycle().CreatePortObject();
    if (window.oComm()->OpenComm(kComPort, baud, 0, 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(link));
        return 1;
    }
    // Opened from the "串口" menu, as the operator does.
    emit window.MenuBar()->Port()->aboutToShow();
    window.findChild<QAction*>(QStringLiteral("lineMonitorAction"))->trigger();
    window.findChild<QAction*>(QStringLiteral("busOverviewAction"))->trigger();
    LineMonitorWindow& monitor = *window.findChild<LineMonitorWindow*>();
    BusOverviewWindow& overview = *window.findChild<BusOverviewWindow*>();

    Named<QSpinBox>(overview, "refreshBox")->setValue(timing ? 0 : 2);
    Named<QSpinBox>(overview, "lastBox")->setValue(timing ? 247 : 13);
    QElapsedTimer swept;
    swept.start();
    Named<QPushButton>(overview, "startButton")->click();
    const bool done =
        RunUntil([&] { return Named<QPushButton>(overview, "startButton")->isEnabled(); }, 20 * 60 * 1000);
    if (timing) {
        std::printf("sweep 1-247 at %d bit/s behind a 16 ms adapter%s: %.1f s, %d modules\n", baud,
                    echo ? " that echoes" : "", static_cast<double>(swept.elapsed()) / 1000.0,
                    Named<QTableWidget>(overview, "moduleTable")->rowCount());
        window.oComm()->CloseComm();
        sim.terminate();
        sim.waitForFinished(3000);
        return done ? 0 : 1;
    }

    bool ok = done;
    Named<QTableWidget>(overview, "moduleTable")->selectRow(1);
    Named<QTableWidget>(overview, "moduleTable")->cellClicked(1, 0);
    window.Command58->click(); // 读取 ID, now at station 7
    RunFor(5000);              // and a refresh round or two
    monitor.resize(900, 600);
    ok = SavePicture(&overview, QDir(outDir).filePath(QStringLiteral("bus-overview.png"))) && ok;
    ok = SavePicture(&monitor, QDir(outDir).filePath(QStringLiteral("line-monitor.png"))) && ok;
    ok = ApplicationLanguage().Switch(Language::English) && ok;
    RunFor(300);
    ok = SavePicture(&overview, QDir(outDir).filePath(QStringLiteral("bus-overview-en.png"))) && ok;
    ok = SavePicture(&monitor, QDir(outDir).filePath(QStringLiteral("line-monitor-en.png"))) && ok;

    window.oComm()->CloseComm();
    sim.terminate();
    sim.waitForFinished(3000);
    return ok ? 0 : 1;
}
