#pragma once
// SimProcess: runs the virtual module (zrv7716-sim) for one test.
//
//   SimProcess sim;
//   QVERIFY2(sim.start({"--baud", "19200"}), qPrintable(sim.errorString()));
//   openTheTool(sim.linkPath());
//   ...                                  // the destructor stops the sim
//
// start() launches the binary named by env ZRV7716_SIM (else zrv7716-sim next to
// the test executable) with --link inside a private temporary folder, unless
// extraArgs has a --link of its own, and waits (bounded) for the link path the
// sim prints as its first line. stop() sends SIGTERM, which makes the sim remove
// its link and exit 0, and kills it if it has not exited within 3 s.
// Add tests/support/SimProcess.cpp to the test's SOURCES.
//
// A line with real timing behind a USB adapter, and a two-wire one with echo:
//   sim.start(SimProcess::usbAdapter(16) + QStringList{"--baud", "19200"});
//   sim.start(SimProcess::usbAdapter(16, SimProcess::Echo::On));
// Several modules on the line: sim.start({"--stations", "3,7,12"}).
// Over the network (--tcp or --modbus-tcp) no --link is added, and linkPath() is
// the address the sim printed, e.g. tcp://127.0.0.1:40123.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SimProcess
{
public:
    SimProcess() = default;
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess();

    bool start(const QStringList& extraArgs = {}, int timeoutMs = 5000);
    // What the sim printed: a symbolic link to its terminal, or its network address.
    QString linkPath() const { return m_linkPath; }
    // Why start() failed, with what the sim wrote on stderr.
    QString errorString() const { return m_error; }

    bool isRunning() const;
    qint64 processId() const { return m_process.processId(); }
    // Everything the sim has written on stderr so far (it reports line changes there).
    QString standardError();
    // Sends SIGTERM and returns at once.
    void terminate();
    // Waits for the sim to end by itself (e.g. after --unplug-after); true when it did.
    bool waitForExit(int timeoutMs);
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    void stop();

    static QString executable();

    enum class Echo { Off, On };
    // The options of a paced line whose bytes reach the tool as through a USB
    // adapter with this latency (16 ms is the FTDI default), with or without echo.
    static QStringList usbAdapter(int latencyMs = 16, Echo echo = Echo::Off);

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_linkPath;
    QString m_error;
    QString m_stderr;
};
