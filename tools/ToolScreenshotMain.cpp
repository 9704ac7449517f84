// Writes pictures of the tool windows against the virtual module, drawn off
// screen: the live trend after some minutes of reads (both channels, in 0.01
// degree), the same after a pause and a restart, a finished calibration of CH1,
// a two-point calibration of CH1 (ice bath, then 60 degrees, with the check
// after it) in Chinese and in English. CH1's sensor has a B of 3800 while its
// register holds 3950, as a sensor whose B is off. Then the records window over
// a small SQLite file made for it, after "读取当前模块", in both languages, and
// the trend following three modules of one line (stations 3, 7 and 12 of a
// second virtual line), in both languages.
//   zrv7716-tool-screenshots OUTDIR [TREND_SECONDS]     default 180 s
// The virtual module is zrv7716-sim next to this program (or $ZRV7716_SIM).

#include "CalibrationWindow.h"
#include "FormControl.h"
#include "LanguageSwitcher.h"
#include "Prompt.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
#include "RecordsWindow.h"
#include "ScreenshotRun.h"
#include "TrendWindow.h"
#include "WindowRecords.h"
#include "frmMain.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kComPort = 3;
constexpr int kLinePort = 4; // three modules on one line

// A bench's day in the records file: the module on the line (ID 14975) set up,
// restored from a file (once cut short) and calibrated, and two others, one of
// which failed.
// They go where the window's own go: the SQLite file in the (scratch) data folder.
void SeedRecords()
{
    WindowRecords records;
    const QDateTime start(QDate(2026, 12, 30), QTime(8, 12, 5), Qt::UTC);
    struct Job
    {
        int minutes;
        qint64 id;
        int station;
        const char *tool, *job, *host, *values, *reason;
    };
    // clang-format off
    const Job jobs[] = {
        {0, 14975, 1, "zrv7716-cli 1.0", "provision", "bench-2", "station 0→1;offset1 0.00→0.00", ""},
        {3, 14981, 2, "zrv7716-cli 1.0", "provision", "bench-2", "station 0→2", ""},
        {6, 14990, 3, "zrv7716-cli 1.0", "provision", "bench-2", "station 0→", "no reply from station 3 after the station write"},
        {47, 14975, 1, "zrv7716 1.0", "restore", "bench-1", "b1 3950→", "no reply (b1)"},
        {51, 14975, 1, "zrv7716 1.0", "restore", "bench-1", "b1 3950→3977;offset2 0.00→-0.35", ""},
        {64, 14975, 1, "zrv7716 1.0", "calibrate", "bench-1", "offset1 0.00→0.42", ""},
    };
    // clang-format on
    for (const Job& j : jobs) {
        ProductionRecord r = NewRecord(QString::fromLatin1(j.job), QString::fromLatin1(j.tool));
        r.timeUtc = start.addSecs(60 * j.minutes);
        r.moduleId = j.id;
        r.station = j.station;
        r.line = QStringLiteral("9600 8N1");
        r.host = QString::fromLatin1(j.host);
        r.operatorName = QStringLiteral("lin");
        for (const QString& change : QString::fromUtf8(j.values).split(u';')) {
            const QString name = change.section(u' ', 0, 0);
            const QString fromTo = change.section(u' ', 1);
            r.values << ValueChange{name, fromTo.section(u'→', 0, 0), fromTo.section(u'→', 1)};
        }
        r.reason = QString::fromUtf8(j.reason);
        r.passed = r.reason.isEmpty();
        records.Keep(r);
    }
}

bool SetBath(const QString& path, const char* celsius)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(celsius) > 0;
}

// Lets the calibration window work until it takes buttons again.
void WaitForCalibration(const CalibrationWindow& calibration)
{
    RunUntil([&] { return !Named<QPushButton>(calibration, "cancelButton")->isEnabled(); }, 30000);
}

// Lets the calibration's record reach the records file, so the picture shows
// how that ended rather than the wait for it.
void WaitForRecord(const CalibrationWindow& calibration)
{
    const QString saving = CalibrationWindow::tr("正在保存记录…");
    RunUntil([&] { return !Named<QLabel>(calibration, "statusLabel")->text().contains(saving); }, 10000);
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    // The records (the calibrations leave theirs) go to the scratch folder, never the user's.
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    const int trendSeconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 180;
    if (!QDir().mkpath(outDir))
        return 1;

    QProcess sim, line;
    // The bath file is written only for the two-point calibration: until then
    // the module reads as it always does.
    const QString bath = scratch.filePath(QStringLiteral("bath"));
    const QString link = StartVirtualModule(
        sim, scratch.filePath(QStringLiteral("ttyVIRT")),
        {QStringLiteral("--bath-file"), bath, QStringLiteral("--sensor-b"), QStringLiteral("1=3800")});
    const QString lineLink = StartVirtualModule(line, scratch.filePath(QStringLiteral("ttyLINE")),
                                                {QStringLiteral("--stations"), QStringLiteral("3,7,12")});
    if (link.isEmpty() || lineLink.isEmpty())
        return 1;
    PComm::UseBackend(std::make_shared<QtSerialBackend>(QMap<int, QString>{{kComPort, link}, {kLinePort, lineLink}}));

    RecordingPrompt prompt;
    const Seams seams = Seams::Real(&prompt);
    frmMain window(seams);
    window.Cycle().SetAllowMonitor(true);
    window.Slaveaddr->setText(QStringLiteral("1"));
    window.temp_High->setChecked(true);
    // The panel shows the line the port is opened at below (its records name it).
    window.StopBit->setCurrentIndex(0);
    window.Parity->setCurrentIndex(0);
    window.Cycle().CreatePortObject();
    if (window.oComm()->OpenComm(kComPort, 9600, 0, 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(link));
        return 1;
    }

    bool ok = true;
    // Opened from the "工具" menu, as the operator does.
    window.findChild<QAction*>(QStringLiteral("trendAction"))->trigger();
    TrendWindow& trend = *window.findChild<TrendWindow*>();
    Named<QCheckBox>(trend, "resistanceBox")->setChecked(true);
    Named<QPushButton>(trend, "startButton")->click();
    RunFor(trendSeconds * 1000);
    Named<QPushButton>(trend, "pauseButton")->click();
    ok = SavePicture(&trend, QDir(outDir).filePath(QStringLiteral("trend.png"))) && ok;
    // A pause and a restart: the paused time is a gap in the lines, not a straight stroke.
    RunFor(std::max(10, trendSeconds / 6) * 1000);
    Named<QPushButton>(trend, "startButton")->click();
    RunFor(std::max(10, trendSeconds / 6) * 1000);
    ok = SavePicture(&trend, QDir(outDir).filePath(QStringLiteral("trend-pause.png"))) && ok;
    Named<QPushButton>(trend, "stopButton")->click();
    RunFor(1500); // the last read's reply

    window.findChild<QAction*>(QStringLiteral("calibrationAction"))->trigger();
    CalibrationWindow& calibration = *window.findChild<CalibrationWindow*>();
    Named<QLineEdit>(calibration, "referenceEdit")->setText(QStringLiteral("25.00"));
    Named<QPushButton>(calibration, "startButton")->click();
    RunUntil([&] { return Named<QPushButton>(calibration, "startButton")->isEnabled(); }, 30000);
    WaitForRecord(calibration);
    ok = SavePicture(&calibration, QDir(outDir).filePath(QStringLiteral("calibration.png"))) && ok;

    // Two points: the ice bath, then the warm one, and the check after it.
    Named<QComboBox>(calibration, "modeBox")->setCurrentIndex(1);
    Named<QLineEdit>(calibration, "firstEdit")->setText(QStringLiteral("0.00"));
    Named<QLineEdit>(calibration, "secondEdit")->setText(QStringLiteral("60.00"));
    Named<QCheckBox>(calibration, "checkAfterBox")->setChecked(true);
    ok = SetBath(bath, "0\n") && ok;
    RunFor(500);
    Named<QPushButton>(calibration, "firstPointButton")->click();
    WaitForCalibration(calibration);
    ok = SetBath(bath, "60\n") && ok;
    RunFor(500);
    Named<QPushButton>(calibration, "secondPointButton")->click();
    WaitForCalibration(calibration);
    WaitForRecord(calibration);
    ok = SavePicture(&calibration, QDir(outDir).filePath(QStringLiteral("calibration-two-point.png"))) && ok;
    ok = ApplicationLanguage().Switch(Language::English) && ok;
    ok = SavePicture(&calibration, QDir(outDir).filePath(QStringLiteral("calibration-two-point-en.png"))) && ok;
    ApplicationLanguage().Switch(Language::Chinese);

    // "文件 → 记录…", then the module's own records by its ID, read from it.
    SeedRecords();
    window.findChild<QAction*>(QStringLiteral("recordsAction"))->trigger();
    RecordsWindow& records = *window.findChild<RecordsWindow*>();
    records.resize(1180, 340);
    records.readIdButton->click();
    RunUntil([&] { return records.readIdButton->isEnabled(); }, 10000);
    ok = SavePicture(&records, QDir(outDir).filePath(QStringLiteral("records.png"))) && ok;
    ApplicationLanguage().Switch(Language::English);
    ok = SavePicture(&records, QDir(outDir).filePath(QStringLiteral("records-en.png"))) && ok;
    ApplicationLanguage().Switch(Language::Chinese);

    calibration.close();
    window.oComm()->CloseComm();

    // Three modules of one line, as "模块总览" hands them to the trend.
    if (window.oComm()->OpenComm(kLinePort, 9600, 0, 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(lineLink));
        return 1;
    }
    Named<QCheckBox>(trend, "resistanceBox")->setChecked(false);
    Named<QPushButton>(trend, "clearButton")->click();
    Named<QDoubleSpinBox>(trend, "intervalBox")->setValue(2.0);
    trend.Follow({3, 7, 12});
    RunFor(std::max(20, trendSeconds / 2) * 1000);
    Named<QPushButton>(trend, "pauseButton")->click();
    RunFor(1500); // the last round's replies
    ok = SavePicture(&trend, QDir(outDir).filePath(QStringLiteral("trend-stations.png"))) && ok;
    ok = ApplicationLanguage().Switch(Language::English) && ok;
    ok = SavePicture(&trend, QDir(outDir).filePath(QStringLiteral("trend-stations-en.png"))) && ok;
    ApplicationLanguage().Switch(Language::Chinese);
    Named<QPushButton>(trend, "stopButton")->click();

    window.oComm()->CloseComm();
    for (QProcess* p : {&sim, &line}) {
        p->terminate();
        p->waitForFinished(3000);
    }
    return ok ? 0 : 1;
}
