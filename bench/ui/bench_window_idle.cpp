// The window as a user runs it: the program zrv7716 started as its own process
// (splash, then the main window; port closed, fresh settings), left idle, and
// measured from outside through /proc: resident memory, private dirty memory,
// CPU share over the idle period, its threads and the font files it maps.
// Run it on a real display (./scripts/bench runs it under Xvfb); the platform
// is named in each row. Median of 5 runs.
//   bench_window_idle [SECONDS [PROGRAM]]   default 10 s idle, the built zrv7716
#include "BenchMode.h"
#include "ProcFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

struct Run
{
    double residentMb = 0, privateDirtyMb = 0, cpuShare = 0;
    QStringList threads, fonts;
};

// Starts the program, waits `seconds` (the splash closes after 2 s), measures it
// over the second half of the wait, and ends it.
std::optional<Run> MeasureOnce(const QString& program, int seconds)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.remove(QStringLiteral("ZRV7716_PORTS"));
    QProcess window;
    window.setProcessEnvironment(env);
    window.setStandardOutputFile(QProcess::nullDevice());
    window.setStandardErrorFile(QProcess::nullDevice());
    window.start(program, {});
    if (!window.waitForStarted(5000))
        return std::nullopt;
    const pid_t pid = static_cast<pid_t>(window.processId());
    QThread::msleep(static_cast<unsigned long>(seconds * 500));
    const double cpuBefore = ProcFigures::CpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    QThread::msleep(static_cast<unsigned long>(seconds * 500));
    Run run;
    run.cpuShare = (ProcFigures::CpuSeconds(pid) - cpuBefore) / (wall.nsecsElapsed() / 1e9) * 100.0;
    run.residentMb = ProcFigures::ResidentKb(pid) / 1024.0;
    run.privateDirtyMb = ProcFigures::PrivateDirtyKb(pid) / 1024.0;
    run.threads = ProcFigures::ThreadNames(pid);
    run.fonts = ProcFigures::MappedFonts(pid);
    const bool running = window.state() == QProcess::Running;
    window.terminate();
    if (!window.waitForFinished(5000)) {
        window.kill();
        window.waitForFinished(5000);
    }
    if (!running || run.residentMb <= 0)
        return std::nullopt;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : BenchCount(10, 4);
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ZRV_WINDOW);
    const int runs = BenchCount(5, 1);
    // A program just linked has its pages dirty in the page cache until they are
    // written out, and /proc counts them as the process's private dirty memory.
    sync();
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default platform"));

    QList<double> resident, privateDirty, cpu;
    Run last;
    for (int i = 0; i < runs; ++i) {
        const std::optional<Run> run = MeasureOnce(program, seconds);
        if (!run) {
            std::fprintf(stderr, "%s did not run for %d s\n", qPrintable(program), seconds);
            return 1;
        }
        resident << run->residentMb;
        privateDirty << run->privateDirtyMb;
        cpu << run->cpuShare;
        last = *run;
        std::fprintf(stderr, "run %d: %.1f MB resident, %.1f MB private dirty, %.2f %% CPU\n", i + 1, run->residentMb,
                     run->privateDirtyMb, run->cpuShare);
    }
    using ProcFigures::Median;
    std::printf("| window idle %d s, port closed (%s), resident memory, median of %d (aim 44 MB) | %.1f MB |\n",
                seconds, qPrintable(platform), runs, Median(resident));
    std::printf("| window idle %d s, port closed (%s), private dirty memory (aim 6 MB) | %.1f MB |\n", seconds,
                qPrintable(platform), Median(privateDirty));
    std::printf("| window idle, port closed (%s), CPU share of one core | %.2f %% |\n", qPrintable(platform),
                Median(cpu));
    std::printf("| window idle, port closed (%s), threads | %lld: %s |\n", qPrintable(platform),
                static_cast<long long>(last.threads.size()), qPrintable(ProcFigures::Summary(last.threads)));
    std::printf("| window idle, port closed (%s), font files mapped | %s |\n", qPrintable(platform),
                qPrintable(last.fonts.join(QStringLiteral(", "))));
    return 0;
}
