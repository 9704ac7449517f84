// Wall time of a scan of 16 mapped ports: 15 silent pseudo-terminals and the
// virtual module at 115200 bit/s, odd parity, on COM16. Measured three ways:
// `zrv7716-cli scan` as a process, the fast scan in this process, and the
// window's auto-search (Command1) over the same 16 ports. Then the same behind a
// USB adapter's 16 ms hand-over (`zrv7716-sim --paced --usb-latency 16`), and on
// that line how soon the fast scan finds a module at the factory setting, at a
// setting it remembers, at 38400 odd with 2 stop bits, and at 1200 with 2 stop
// bits behind a two-wire adapter that hands every request back.
//
// Last, where a silent line's time goes: each try's wait as planned, split into
// the wire, the module's delay and the hand-over, against the tries as they ran.
//
// ZRV_BENCH_SHORT=1: one run of each fast scan, and no auto-search (it takes over a minute).
#include "BenchMode.h"
#include "DeviceLine.h"
#include "FastScan.h"
#include "LineTiming.h"
#include "PComm.h"
#include "Prompt.h"
#include "PseudoTerminal.h"
#include "QtSerialBackend.h"
#include "QtSerialLine.h"
#include "RecordingPrompt.h"
#include "ScanMemory.h"
#include "SimProcess.h"
#include "TimeSeams.h"
#include "frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPorts = 16;

struct Figures
{
    std::vector<qint64> ms;
    int found = 0;
    QString Summary() const
    {
        std::vector<qint64> s = ms;
        std::sort(s.begin(), s.end());
        return QStringLiteral("median %1 ms, min %2 ms, max %3 ms over %4 run(s), module found in %5")
            .arg(s[s.size() / 2])
            .arg(s.front())
            .arg(s.back())
            .arg(s.size())
            .arg(found);
    }
};

// One fast scan in this process: its wall time, and when and after how many tries
// the module was found (the tries counted only for a scan of one port).
struct InProcessRun
{
    qint64 ms = 0;
    qint64 foundMs = -1;
    int triesToFind = 0;
    bool found = false;
};

InProcessRun ScanInProcess(const ScanOptions& options, const QString& moduleDevice, const LineSetting& expected,
                           ScanMemory* memory)
{
    ScanEnvironment env = ScanEnvironment::Real(NewQtTimer, memory);
    FastScan scan(env);
    InProcessRun run;
    QElapsedTimer wall;
    QObject::connect(&scan, &FastScan::ModuleFound, [&](const FoundModule& m) {
        run.found = m.target.device == moduleDevice && m.setting == expected;
        run.foundMs = wall.elapsed();
        // With one port, the tries done so far and the one that found it.
        run.triesToFind = scan.Done() + 1;
    });
    wall.start();
    scan.Start(options);
    while (scan.Running() && wall.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    run.ms = wall.elapsed();
    return run;
}

bool CliFinds(const QString& output)
{
    return output.contains(QStringLiteral("port: COM16")) && output.contains(QStringLiteral("baud: 115200")) &&
           output.contains(QStringLiteral("parity: odd"));
}

// `zrv7716-cli scan` of the ports as a process, runs times, each with a fresh
// settings folder so that no remembered setting helps.
Figures CliScans(int runs, const QStringList& portMap, const QStringList& comNames)
{
    Figures figures;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir config;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZRV7716_PORTS"), portMap.join(u','));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        p.setProcessEnvironment(env);
        QElapsedTimer wall;
        wall.start();
        p.start(QStringLiteral(ZRV_CLI_PATH), {QStringLiteral("scan"), QStringLiteral("-p"), comNames.join(u',')});
        p.waitForFinished(60000);
        figures.ms.push_back(wall.elapsed());
        figures.found += CliFinds(QString::fromUtf8(p.readAllStandardOutput())) && p.exitCode() == 0;
    }
    return figures;
}

// `zrv7716-cli scan --stations 1-247` of one paced port, the module at station
// 1: its wall time, against the line's floor (each silent station the request,
// the module's frame end and its reply's first character on the wire, and the
// hand-over; 9600 8N1 here).
void SweepRows(int runs)
{
    for (int latencyMs : {16, 1}) {
        SimProcess module;
        if (!module.start(SimProcess::usbAdapter(latencyMs))) {
            std::fprintf(stderr, "%s\n", qPrintable(module.errorString()));
            return;
        }
        Figures figures;
        for (int i = 0; i < runs; ++i) {
            QTemporaryDir config;
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
            p.setProcessEnvironment(env);
            QElapsedTimer wall;
            wall.start();
            p.start(QStringLiteral(ZRV_CLI_PATH), {QStringLiteral("scan"), QStringLiteral("-p"), module.linkPath(),
                                                   QStringLiteral("--stations"), QStringLiteral("1-247")});
            p.waitForFinished(60000);
            figures.ms.push_back(wall.elapsed());
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            figures.found += out.contains(QStringLiteral("station: 1")) && p.exitCode() == 0;
        }
        const LineShape shape{9600, false, LineCode::StopBits::One};
        const double stationUs =
            double(CharactersUs(8, shape) + FrameSilenceUs(shape) + CharactersUs(1, shape)) + 1000.0 * latencyMs;
        const double floorMs = 246 * stationUs / 1000.0;
        std::printf("| behind a %d ms USB hand-over: `zrv7716-cli scan --stations 1-247`, one module (floor %.0f ms, "
                    "aim %.2fx) | %s |\n",
                    latencyMs, floorMs, latencyMs == 16 ? 1.15 : 1.3, qPrintable(figures.Summary()));
    }
}

// A fast scan of one paced port whose module keeps silent: every setting at 1 and
// at 2 stop bits, each try given up at the first guess (aim under 4 s); then the
// same behind a two-wire adapter that hands every request back, at the slow
// rates a byte or two at a time.
void SilentPacedPortRows(int runs)
{
    for (const SimProcess::Echo echo : {SimProcess::Echo::Off, SimProcess::Echo::On}) {
        SimProcess module;
        if (!module.start(SimProcess::usbAdapter(16, echo) + QStringList{QStringLiteral("--silent")})) {
            std::fprintf(stderr, "%s\n", qPrintable(module.errorString()));
            return;
        }
        Figures figures;
        for (int i = 0; i < runs; ++i) {
            ScanOptions options;
            options.targets = {ScanTarget{1, module.linkPath()}};
            figures.ms.push_back(ScanInProcess(options, module.linkPath(), ScanPlan::kFactorySetting, nullptr).ms);
        }
        std::printf("| behind a 16 ms USB hand-over%s: fast scan of one silent port, stop bits 1 and 2 (aim 4000 ms) | "
                    "%s |\n",
                    echo == SimProcess::Echo::On ? " with the request's echo" : "", qPrintable(figures.Summary()));
    }
}

// One fast scan of a silent pseudo-terminal, each try stamped as it starts: the
// sum of the planned waits split into their parts, the floor that the wire and
// the module's delay alone set, and what the tries cost beyond their waits (the
// timer firing late, giving up, setting the port, writing the next request).
void SilentLineBreakdownRows()
{
    PseudoTerminal pty;
    AdapterFacts facts;
    {
        DeviceLine probe;
        if (!probe.Open(pty.path()).ok()) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(pty.path()));
            return;
        }
        facts = probe.Adapter();
    }
    const int handOverMs = facts.handOverMs - ScanPlan::kSchedulingMarginMs;
    const int allowanceMs = ScanPlan::AllowanceMs(kFirstGuessDelayMs, facts.handOverMs);

    ScanEnvironment env = ScanEnvironment::Real(NewQtTimer, nullptr);
    FastScan scan(env);
    std::vector<std::pair<LineSetting, int64_t>> starts;
    QObject::connect(&scan, &FastScan::Progress, [&](int, int, const ScanTarget&, const LineSetting& s, int) {
        if (starts.empty() || !(starts.back().first == s))
            starts.emplace_back(s, LineClockUs());
    });
    ScanOptions options;
    options.targets = {ScanTarget{1, pty.path()}};
    QElapsedTimer wall;
    wall.start();
    scan.Start(options);
    while (scan.Running() && wall.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const int64_t endUs = LineClockUs();

    int64_t wireUs = 0, plannedMs = 0, ranUs = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const LineShape shape = ScanPlan::ShapeOf(starts[i].first);
        wireUs += CharactersUs(8, shape) + FrameSilenceUs(shape) + CharactersUs(1, shape);
        plannedMs += ScanPlan::FirstByteHandedOverMs(8, starts[i].first, allowanceMs);
        ranUs += (i + 1 < starts.size() ? starts[i + 1].second : endUs) - starts[i].second;
    }
    const auto tries = static_cast<int64_t>(starts.size());
    const int64_t delayMs = tries * kFirstGuessDelayMs;
    const int64_t handOverSumMs = tries * handOverMs;
    const int64_t marginMs = tries * ScanPlan::kSchedulingMarginMs;
    const double roundingMs = double(plannedMs) - wireUs / 1000.0 - double(delayMs + handOverSumMs + marginMs);
    std::printf("| a silent port's %lld tries, the waits planned | %lld ms: %.0f ms on the wire (request, frame end, "
                "the reply's first character), %lld ms the module's delay, %lld ms the hand-over (%d ms a try), "
                "%lld ms the scheduling margin, %.0f ms rounding to whole ms |\n",
                static_cast<long long>(tries), static_cast<long long>(plannedMs), wireUs / 1000.0,
                static_cast<long long>(delayMs), static_cast<long long>(handOverSumMs), handOverMs,
                static_cast<long long>(marginMs), roundingMs);
    std::printf("| a silent port's tries as they ran | %.0f ms, %.2f ms a try beyond its planned wait |\n",
                ranUs / 1000.0, tries ? (ranUs / 1000.0 - double(plannedMs)) / double(tries) : 0.0);
    std::printf("| the floor of these tries with no hand-over at all: the wire and the module's delay | %.0f ms |\n",
                wireUs / 1000.0 + double(delayMs));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool shortMode = ShortBenchRun();
    const int runs = BenchCount(5, 1);

    SimProcess sim;
    if (!sim.start(
            {QStringLiteral("--baud"), QStringLiteral("115200"), QStringLiteral("--parity"), QStringLiteral("odd")})) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.errorString()));
        return 1;
    }
    std::vector<std::unique_ptr<PseudoTerminal>> silent;
    QMap<int, QString> map;
    QStringList mapText, comNames;
    for (int n = 1; n <= kPorts; ++n) {
        QString path = sim.linkPath();
        if (n < kPorts) {
            silent.push_back(std::make_unique<PseudoTerminal>());
            path = silent.back()->path();
        }
        map.insert(n, path);
        mapText << QStringLiteral("COM%1=%2").arg(n).arg(path);
        comNames << QStringLiteral("COM%1").arg(n);
    }

    const Figures cli = CliScans(runs, mapText, comNames);

    Figures inProcess;
    for (int i = 0; i < runs; ++i) {
        ScanOptions options;
        for (auto it = map.begin(); it != map.end(); ++it)
            options.targets.append(ScanTarget{it.key(), it.value()});
        const InProcessRun run = ScanInProcess(options, sim.linkPath(), LineSetting{115200, ScanParity::Odd}, nullptr);
        inProcess.ms.push_back(run.ms);
        inProcess.found += run.found;
    }

    std::printf("| `zrv7716-cli scan` of 16 ports (process start to exit) | %s |\n", qPrintable(cli.Summary()));
    std::printf("| fast scan of 16 ports inside one process, 15 silent, stop bits 1 and 2 (aim 3000 ms) | %s |\n",
                qPrintable(inProcess.Summary()));

    // Behind a USB adapter: the virtual module paced, its replies handed over after 16 ms.
    {
        SimProcess paced;
        if (!paced.start(SimProcess::usbAdapter(16) + QStringList{QStringLiteral("--baud"), QStringLiteral("115200"),
                                                                  QStringLiteral("--parity"), QStringLiteral("odd")})) {
            std::fprintf(stderr, "%s\n", qPrintable(paced.errorString()));
            return 1;
        }
        QStringList pacedMap = mapText;
        pacedMap.last() = QStringLiteral("COM%1=%2").arg(kPorts).arg(paced.linkPath());
        const Figures pacedCli = CliScans(runs, pacedMap, comNames);
        std::printf("| behind a 16 ms USB hand-over: `zrv7716-cli scan` of 16 ports | %s |\n",
                    qPrintable(pacedCli.Summary()));

        for (const QList<int>& stops : {QList<int>{1, 2}, QList<int>{1}}) {
            Figures pacedIn;
            for (int i = 0; i < runs; ++i) {
                ScanOptions options;
                for (auto it = map.begin(); it != map.end(); ++it)
                    options.targets.append(ScanTarget{it.key(), it.key() == kPorts ? paced.linkPath() : it.value()});
                options.stopBits = stops;
                const InProcessRun run =
                    ScanInProcess(options, paced.linkPath(), LineSetting{115200, ScanParity::Odd, 1}, nullptr);
                pacedIn.ms.push_back(run.ms);
                pacedIn.found += run.found;
            }
            std::printf("| behind a 16 ms USB hand-over: fast scan of 16 ports in one process, stop bits %s | %s |\n",
                        stops.size() == 2 ? "1 and 2" : "1 only", qPrintable(pacedIn.Summary()));
        }
    }

    // How soon a module is found on the paced line, alone on its port.
    struct Case
    {
        const char* name;
        QStringList simArgs;
        LineSetting setting;
        bool remembered;
    };
    const Case cases[] = {
        {"factory setting 9600 8N1", {}, LineSetting{9600, ScanParity::None, 1}, false},
        {"57600 odd, remembered from the last scan",
         {QStringLiteral("--baud"), QStringLiteral("57600"), QStringLiteral("--parity"), QStringLiteral("odd")},
         LineSetting{57600, ScanParity::Odd, 1},
         true},
        {"38400 odd, 2 stop bits, not remembered",
         {QStringLiteral("--baud"), QStringLiteral("38400"), QStringLiteral("--parity"), QStringLiteral("odd"),
          QStringLiteral("--stop"), QStringLiteral("2")},
         LineSetting{38400, ScanParity::Odd, 2},
         false},
        {"1200 none, 2 stop bits, behind the request's echo",
         {QStringLiteral("--baud"), QStringLiteral("1200"), QStringLiteral("--stop"), QStringLiteral("2"),
          QStringLiteral("--echo")},
         LineSetting{1200, ScanParity::None, 2},
         false},
    };
    for (const Case& c : cases) {
        SimProcess module;
        if (!module.start(SimProcess::usbAdapter(16) + c.simArgs)) {
            std::fprintf(stderr, "%s\n", qPrintable(module.errorString()));
            return 1;
        }
        std::vector<qint64> foundMs;
        int tries = 0, found = 0;
        for (int i = 0; i < runs; ++i) {
            QTemporaryDir config;
            ScanMemory memory(
                std::make_unique<QSettings>(config.filePath(QStringLiteral("scan.ini")), QSettings::IniFormat));
            if (c.remembered)
                memory.Remember(module.linkPath(), c.setting);
            ScanOptions options;
            options.targets = {ScanTarget{1, module.linkPath()}};
            const InProcessRun run = ScanInProcess(options, module.linkPath(), c.setting, &memory);
            foundMs.push_back(run.foundMs);
            tries = run.triesToFind;
            found += run.found;
        }
        std::sort(foundMs.begin(), foundMs.end());
        std::printf("| behind a 16 ms USB hand-over: a module at %s | found after %d tries, median %lld ms "
                    "(min %lld, max %lld), in %d of %zu |\n",
                    c.name, tries, foundMs[foundMs.size() / 2], foundMs.front(), foundMs.back(), found, foundMs.size());
    }

    SweepRows(runs);
    SilentPacedPortRows(runs);
    SilentLineBreakdownRows();

    if (shortMode) {
        std::printf("| window auto-search of the same 16 ports | not run in short mode |\n");
        return 0;
    }
    RecordingPrompt prompt;
    PComm::UseBackend(std::make_shared<QtSerialBackend>(map));
    {
        frmMain window(Seams::Real(&prompt));
        window.SetMonitorText(QString());
        window.Cycle().CreatePortObject();
        window.Search().CreateAutoDetect();
        for (int n = 1; n <= kPorts; ++n)
            window.ComboPort->addItem(QStringLiteral("COM%1").arg(n));
        QElapsedTimer wall;
        wall.start();
        window.Command1_Click();
        while (window.SearchRunning() && wall.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const bool found = window.ComboPort->currentText() == QStringLiteral("COM16") &&
                           window.Combt->currentText() == QStringLiteral("115200");
        std::printf("| window auto-search of the same 16 ports | %lld ms, one run, module %s |\n", wall.elapsed(),
                    found ? "found" : "NOT found");
    }
    PComm::UseBackend(nullptr);
    return 0;
}
