/*
 * Runs a private PostgreSQL server through its own command-line programs. The constructor looks
 * for those programs, Start creates the cluster once and launches the server, Stop ends it, and
 * the destructor stops a server still running. Every program goes through Run, which changes to
 * the postgres user when the process is root. Available should be asked first, since Start does
 * not check for the programs itself.
 */
#include "ThrowawayPostgres.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int kPort = 55432; // names the socket file only: no TCP port is opened

QString FindBinFolder()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    if (!onPath.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("initdb")).isEmpty())
        return QFileInfo(onPath).absolutePath();
    // Debian keeps the server's programs out of PATH, one folder per major version.
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    // Reversed name order tries 17 before 16. A folder counts only when it holds both programs, as
    // a client-only installation may lack them.
    for (const QString& v : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed)) {
        const QString bin = versions.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    return {};
}

} // namespace

// A short path: the socket's path must stay under the 107 bytes a Unix socket name may have.
ThrowawayPostgres::ThrowawayPostgres() : dir(QStringLiteral("/tmp/zrv-pg-XXXXXX")), binFolder(FindBinFolder()) {}

// The server must be down before the temporary folder, a member destroyed after this body, removes
// its files. An error has nowhere to go here and is dropped.
ThrowawayPostgres::~ThrowawayPostgres()
{
    QString error;
    if (running)
        Stop(error);
}

bool ThrowawayPostgres::Available(QString& why) const
{
    if (binFolder.isEmpty()) {
        why = QStringLiteral("the PostgreSQL server's programs (initdb, pg_ctl) are not installed "
                             "(on Debian: the postgresql package)");
        return false;
    }
    if (::geteuid() == 0 && !::getpwnam("postgres")) {
        why = QStringLiteral("running as root, and there is no postgres user to run the server as");
        return false;
    }
    if (!dir.isValid()) {
        why = QStringLiteral("no temporary folder for the cluster");
        return false;
    }
    return true;
}

bool ThrowawayPostgres::Run(const QString& program, const QStringList& arguments, QString& error)
{
    QProcess p;
    // The postgres user may not be allowed into the test's own working folder, but it owns this
    // one.
    p.setWorkingDirectory(dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = binFolder + u'/' + program;
    // The "--" ends runuser's own options, so that -D and the rest reach the program.
    if (::geteuid() == 0)
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), path} + arguments);
    else
        p.start(path, arguments);
    // Two minutes outlast the 60 s pg_ctl is given to start the server, so its own message comes
    // first.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool ThrowawayPostgres::Start(QString& error)
{
    if (!made) {
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            // initdb runs as postgres and has to write into a folder that root created for itself
            // alone.
            if (!pw || ::chown(QFile::encodeName(dir.path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                error = QStringLiteral("cannot give %1 to the postgres user").arg(dir.path());
                return false;
            }
        }
        if (!Run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")), QStringLiteral("-A"),
                  QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                 error))
            return false;
        // Set only after initdb succeeded, so a later Start reuses the cluster and its data.
        made = true;
    }
    const QString options = QStringLiteral("-k %1 -c listen_addresses='' -p %2").arg(dir.path()).arg(kPort);
    if (!Run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")), QStringLiteral("-l"),
              dir.filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options, QStringLiteral("-w"),
              QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
             error))
        return false;
    running = true;
    return true;
}

bool ThrowawayPostgres::Stop(QString& error)
{
    // Fast mode disconnects clients instead of waiting for them to leave. On failure running stays
    // true, and the destructor tries once more.
    if (!Run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")), QStringLiteral("-m"), QStringLiteral("fast"),
              QStringLiteral("-w"), QStringLiteral("stop")},
             error))
        return false;
    running = false;
    return true;
}

QString ThrowawayPostgres::Url() const
{
    return QStringLiteral("postgresql://postgres@localhost/postgres?host=%1&port=%2").arg(dir.path()).arg(kPort);
}
