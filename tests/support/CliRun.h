#pragma once
// Runs zrv7716-cli (ZRV_CLI, given by the test's build) once, bounded, and
// gives its exit code and both outputs. Its standard input is closed once the
// input given (if any) is written, so that a command that reads it sees its
// end at once instead of waiting out the bound.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CliRun
{
    int exitCode = -1; // -1: it crashed or was ended at the bound
    QString out, err;
};

// What a run is given besides its arguments.
struct CliRunOptions
{
    int timeoutMs = 20000;
    QString folder;   // its working folder; none: the test's
    QByteArray input; // what it reads on its standard input
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

inline CliRun RunCliProgram(const QString& program, const QStringList& args, const CliRunOptions& options)
{
    QProcess p;
    if (!options.folder.isEmpty())
        p.setWorkingDirectory(options.folder);
    p.setProcessEnvironment(options.environment);
    p.start(program, args);
    if (!options.input.isEmpty())
        p.write(options.input);
    p.closeWriteChannel();
    CliRun r;
    if (!p.waitForFinished(options.timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline CliRun RunCliProgram(const QString& program, const QStringList& args, int timeoutMs = 20000,
                            const QString& folder = {})
{
    CliRunOptions options;
    options.timeoutMs = timeoutMs;
    options.folder = folder;
    return RunCliProgram(program, args, options);
}
