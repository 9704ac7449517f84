// What one `zrv7716-cli read temps` costs as its own process, the way a script
// calls it: wall time, CPU time (user + system) and peak resident memory, as
// the kernel counts them for the child (wait4), median of many runs, against
// the virtual module at 9600 bit/s. Once with a device path, once with a COM
// name mapped through ZRV7716_PORTS, once with a COM name from the settings file;
// beside them the command line's start alone (--version) and the floor, the
// same read by a program on Qt Core and Qt Serial Port alone (cli_read_floor).
//   bench_cli_start [RUNS [PROGRAM]]     default 30 runs, the built zrv7716-cli
#include "BenchMode.h"
#include "ProcFigures.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Figures
{
    QList<double> wallMs, cpuMs, peakMb;
    int failed = 0;
};

// The name of a NAME=value entry, with its "=".
QByteArray VariableOf(const QByteArray& entry) { return entry.left(entry.indexOf('=') + 1); }

// Runs the program once with `arguments` and the environment `env` added to this
// one's; a variable in `env` replaces this one's (getenv would find the first).
void RunOnce(const QByteArray& program, const QList<QByteArray>& arguments, const QList<QByteArray>& env,
             Figures& figures)
{
    QList<QByteArray> envStore;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (std::none_of(env.begin(), env.end(),
                         [&](const QByteArray& v) { return VariableOf(v) == VariableOf(entry); }))
            envStore << entry;
    }
    envStore << env;
    std::vector<char*> envp, argv;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QList<QByteArray> argStore = {program};
    argStore << arguments;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // fork, not posix_spawn: posix_spawn shares this process's memory until the
    // exec (vfork), and the kernel counts that memory into the child's peak
    // resident figure, so every program would seem to peak at least at this
    // benchmark's own size (9 MB). After a fork only the pages this process has
    // written to are the child's until the exec: a C program that does nothing
    // measures 1.1 MB this way. Between fork and exec the child calls only
    // async-signal-safe functions (Qt may have started threads here).
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    QElapsedTimer wall;
    wall.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::execve(program.constData(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(devNull);
    if (pid < 0) {
        ++figures.failed;
        return;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ++figures.failed;
        return;
    }
    figures.wallMs << wall.nsecsElapsed() / 1e6;
    figures.cpuMs << (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    figures.peakMb << usage.ru_maxrss / 1024.0;
}

void Row(const char* how, const Figures& f, int runs, const char* aim)
{
    using ProcFigures::Median;
    std::printf("| command line, %s, median of %d (%s) | wall %.1f ms, CPU %.1f ms, peak resident %.1f MB%s |\n", how,
                runs, aim, Median(f.wallMs), Median(f.cpuMs), Median(f.peakMb),
                f.failed ? qPrintable(QStringLiteral(", %1 failed").arg(f.failed)) : "");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : BenchCount(30, 2);
    const QByteArray program = argc > 2 ? QByteArray(argv[2]) : QByteArray(ZRV_CLI);

    SimProcess sim;
    if (!sim.start({"--baud", "9600"})) {
        std::fprintf(stderr, "virtual module: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    const QByteArray link = sim.linkPath().toLocal8Bit();
    QTemporaryDir home;
    // A settings file that maps COM7 to the module, as the window would have stored it.
    QDir(home.path()).mkpath(QStringLiteral("zrv7716"));
    QFile ini(home.filePath(QStringLiteral("zrv7716/zrv7716.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Ports]\nCOM7=" + link + "\n") < 0)
        return 1;
    ini.close();
    const QList<QByteArray> freshHome = {"XDG_CONFIG_HOME=" + home.path().toLocal8Bit()};

    Figures path, environment, settings, version, floor;
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so a change in the machine's load falls on all alike.
        RunOnce(program, {"-p", link, "-b", "9600", "read", "temps"}, freshHome, path);
        RunOnce(program, {"-p", "COM5", "-b", "9600", "read", "temps"},
                freshHome + QList<QByteArray>{"ZRV7716_PORTS=COM5=" + link}, environment);
        RunOnce(program, {"-p", "COM7", "-b", "9600", "read", "temps"}, freshHome, settings);
        RunOnce(program, {"--version"}, freshHome, version);
        RunOnce(ZRV_CLI_FLOOR, {link}, freshHome, floor);
    }
    sim.stop();
    const char* aim = "aim CPU 5 ms, peak 8 MB, wall no slower than before";
    Row("one read temps per process at 9600 bit/s, device path", path, runs, aim);
    Row("one read temps per process at 9600 bit/s, COM name from ZRV7716_PORTS", environment, runs, aim);
    Row("one read temps per process at 9600 bit/s, COM name from the settings file", settings, runs, aim);
    Row("zrv7716-cli --version, start and exit only", version, runs, "beside the read: what start-up costs");
    Row("floor, a program on Qt Core and Qt Serial Port alone doing the same read (cli_read_floor)", floor, runs,
        "beside the read: what Qt and the loader cost");
    return path.failed + environment.failed + settings.failed + version.failed + floor.failed == 0 ? 0 : 1;
}
