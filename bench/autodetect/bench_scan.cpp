// Wall time of a scan of 16 mapped ports: 15 silent pseudo-terminals and the
// virtual module at 115200 bit/s, odd parity, on COM16. Measured three ways:
// `zrv7716-cli scan` as a process, the fast scan in this process, and the
// window's auto-search (Command1) over the same 16 ports.
//
// ZRV_BENCH_SHORT=1: one run of each fast scan, and no auto-search (it takes over a minute).
#include "BenchMode.h"
#include "FastScan.h"
#include "PComm.h"
#include "Prompt.h"
#include "PseudoTerminal.h"
#include "QtSerialBackend.h"
#include "RecordingPrompt.h"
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

bool CliFinds(const QString& output)
{
    return output.contains(QStringLiteral("port: COM16")) && output.contains(QStringLiteral("baud: 115200")) &&
           output.contains(QStringLiteral("parity: odd"));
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

    // Each run with a fresh settings folder, so no remembered setting helps.
    Figures cli;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir config;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZRV7716_PORTS"), mapText.join(u','));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        p.setProcessEnvironment(env);
        QElapsedTimer wall;
        wall.start();
        p.start(QStringLiteral(ZRV_CLI_PATH), {QStringLiteral("scan"), QStringLiteral("-p"), comNames.join(u',')});
        p.waitForFinished(60000);
        cli.ms.push_back(wall.elapsed());
        cli.found += CliFinds(QString::fromUtf8(p.readAllStandardOutput())) && p.exitCode() == 0;
    }

    Figures inProcess;
    for (int i = 0; i < runs; ++i) {
        ScanEnvironment env = ScanEnvironment::Real(NewQtTimer, nullptr);
        FastScan scan(env);
        ScanOptions options;
        for (auto it = map.begin(); it != map.end(); ++it)
            options.targets.append(ScanTarget{it.key(), it.value()});
        bool found = false;
        QObject::connect(&scan, &FastScan::ModuleFound, [&](const FoundModule& m) {
            found = m.target.comPort == kPorts && m.setting == LineSetting{115200, ScanParity::Odd};
        });
        QElapsedTimer wall;
        wall.start();
        scan.Start(options);
        while (scan.Running() && wall.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        inProcess.ms.push_back(wall.elapsed());
        inProcess.found += found;
    }

    std::printf("| `zrv7716-cli scan` of 16 ports (process start to exit) | %s |\n", qPrintable(cli.Summary()));
    std::printf("| fast scan of 16 ports inside one process | %s |\n", qPrintable(inProcess.Summary()));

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
