/*
 * Launches the virtual module as a child process and blocks until its first line of standard
 * output arrives, which becomes the link path. Standard error is kept apart, gathered in m_stderr,
 * and goes into the error text when no line comes. Every wait here pumps the QProcess itself, so
 * no event loop is needed.
 */
#include "SimProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <algorithm>

SimProcess::~SimProcess() { stop(); }

QString SimProcess::executable()
{
    const QString fromEnv = qEnvironmentVariable("ZRV7716_SIM");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zrv7716-sim");
}

bool SimProcess::start(const QStringList& extraArgs, int timeoutMs)
{
    // Ends an earlier run first, so one object can be started again without mixing in its old
    // results.
    stop();
    m_linkPath.clear();
    m_error.clear();
    m_stderr.clear();
    const QString program = executable();
    if (!QFileInfo(program).isExecutable()) {
        m_error = QStringLiteral("no virtual module at %1").arg(program);
        return false;
    }
    QStringList args = extraArgs;
    // A network line has no terminal to link to.
    const bool network = std::any_of(args.begin(), args.end(), [](const QString& arg) {
        return arg.startsWith(QLatin1String("--tcp")) || arg.startsWith(QLatin1String("--modbus-tcp"));
    });
    if (!network && !args.contains(QStringLiteral("--link")))
        args << QStringLiteral("--link") << m_folder.filePath(QStringLiteral("ttyVIRT"));
    m_process.start(program, args);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    // The time limit starts afresh here, so a launch taking 2 s of 5000 ms still leaves 5 s for
    // the line.
    const QDeadlineTimer deadline(timeoutMs);
    // One wake-up may bring only part of a line, hence the loop.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    if (!m_process.canReadLine()) {
        m_process.waitForFinished(100);
        m_error = QStringLiteral("the virtual module printed no link path: %1").arg(standardError().trimmed());
        stop();
        return false;
    }
    m_linkPath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return true;
}

QStringList SimProcess::usbAdapter(int latencyMs, Echo echo)
{
    QStringList args{QStringLiteral("--paced"), QStringLiteral("--usb-latency"), QString::number(latencyMs)};
    if (echo == Echo::On)
        args << QStringLiteral("--echo");
    return args;
}

bool SimProcess::isRunning() const { return m_process.state() != QProcess::NotRunning; }

QString SimProcess::standardError()
{
    // Reading empties QProcess's buffer, so the text is accumulated for repeated calls.
    m_stderr += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_stderr;
}

void SimProcess::terminate()
{
    if (isRunning())
        m_process.terminate();
}

// waitForFinished() returns false for a process that has already ended, so that case is answered
// first.
bool SimProcess::waitForExit(int timeoutMs) { return !isRunning() || m_process.waitForFinished(timeoutMs); }

void SimProcess::stop()
{
    if (!isRunning())
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}
