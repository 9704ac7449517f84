/*
 * Keeps records as JSON lines on disk until a sender takes them. An append reads the whole queue,
 * adds a line and swaps the new content in. A drain parses the lines, lets PendingOf sort them
 * into records to send, jobs still running and junk, calls the sender, and only then rewrites the
 * file without what was sent. Both work under a lock on a separate file, because the queue file
 * itself is replaced or deleted along the way.
 */
#include "RecordQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSet>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// How long a caller waits for the lock, 10 seconds, before it gives up with an error.
constexpr int kLockWaitMs = 10000;

// WriteWhole calls write through this pointer, so that a test can put a failing function in its
// place.
RecordQueue::WriteFunction gWrite = ::write;

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The caller owns the lock object and holds the lock for as long as that object lives, so it must
// stay in scope until the file work is over.
bool Lock(QLockFile& lock, QString& error)
{
    lock.setStaleLockTime(0); // a lock is stale only when its process is gone
    if (lock.tryLock(kLockWaitMs))
        return true;
    error = QStringLiteral("the record queue is locked by another process (%1)").arg(lock.error());
    return false;
}

bool MakeFolder(const QString& path, QString& error)
{
    if (QDir().mkpath(QFileInfo(path).absolutePath()))
        return true;
    error = QStringLiteral("cannot make the folder of %1").arg(path);
    return false;
}

// A rename or an unlink changes the folder, not the file, so the folder needs its own sync for the
// change to outlast a power cut. A failure here is ignored: the change is already visible under
// the path.
void SyncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes bytes as the whole new content of path: into a file beside it, synced,
// then renamed over it. On any failure path is as it was.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString& error)
{
    const QByteArray target = QFile::encodeName(path);
    // The temporary file sits in the target's own folder, since rename works only within one file
    // system.
    const QByteArray temporary = target + ".new";
    // O_TRUNC clears what a tool killed half-way may have left under this name. Mode 0600 lets
    // only the owner read the records.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = QStringLiteral("%1: %2").arg(QFile::decodeName(temporary), ErrnoText(errno));
        return false;
    }
    qsizetype done = 0;
    int failure = 0;
    // write may take fewer bytes than it was given: of 1000 bytes with 600 taken, the next round
    // offers the remaining 400 from offset 600.
    while (done < bytes.size()) {
        const ssize_t n = gWrite(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so it is reported as a full disk; without this the loop
            // would spin on the same bytes.
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    // The sync must come before the rename. In the other order a power cut could leave the new
    // name on a file whose bytes never reached the disk.
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    // The descriptor is closed on failure too, but an error of close counts only when nothing
    // failed earlier, so that the first cause is the one reported.
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.constData());
        error = QStringLiteral("%1: %2").arg(path, ErrnoText(failure));
        return false;
    }
    SyncFolder(path);
    return true;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// When a process started, in clock ticks since boot; empty where /proc is not.
QString StartTimeOf(qint64 pid)
{
    const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
    // The command's name is in parentheses and may hold spaces: count from after it.
    const qsizetype close = stat.lastIndexOf(')');
    // No parenthesis means that the stat file was empty or missing, as for a process that has
    // ended.
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // After the name, fields[0] is the state, the third field of the stat line, so index 19 is the
    // 22nd field, the start time.
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

// One line of the queue file, parsed. The pid, host and start time are filled in by AppendBegun's
// lines and stay zero or empty for outcomes.
struct Line
{
    enum Kind { Outcome, Begun, Junk };
    Kind kind = Junk;
    // The bytes as read, so that a rewrite puts back a kept line unchanged instead of a re-encoded
    // record.
    QByteArray raw;
    ProductionRecord record;
    qint64 pid = 0;
    QString host, started;
};

// Blank lines are dropped, among them the empty piece that split leaves after the last newline.
// What does not parse as a JSON object, or is refused by RecordFromJson, stays Junk with its raw
// bytes.
QList<Line> ReadLines(const QString& path)
{
    QList<Line> lines;
    for (const QByteArray& raw : ReadAll(path).split('\n')) {
        if (raw.trimmed().isEmpty())
            continue;
        Line line;
        line.raw = raw;
        const QJsonDocument doc = QJsonDocument::fromJson(raw);
        if (doc.isObject())
            if (std::optional<ProductionRecord> r = RecordFromJson(doc.object())) {
                const QJsonObject o = doc.object();
                line.record = *r;
                // Append writes no state marker, so a record without "begun" counts as an outcome.
                line.kind = o.value(QStringLiteral("state")).toString() == u"begun" ? Line::Begun : Line::Outcome;
                line.pid = qint64(o.value(QStringLiteral("pid")).toDouble());
                line.host = o.value(QStringLiteral("pidHost")).toString();
                line.started = o.value(QStringLiteral("pidStarted")).toString();
            }
        lines << line;
    }
    return lines;
}

// Decides whether the process that wrote a begun line still lives. A line from another host, or
// without a pid, counts as not running, since a pid can be looked up only on its own machine.
bool StillRunning(const Line& line)
{
    if (line.pid <= 0 || line.host != QSysInfo::machineHostName())
        return false;
    if (line.pid == ::getpid())
        return true;
    // Pids are reused, so the start time must match too. If pid 4242 was recorded with start 900
    // and the process now under 4242 started at 5000, the job's process is gone. An ended process
    // gives an empty text, which does not match either.
    if (!line.started.isEmpty())
        return StartTimeOf(line.pid) == line.started;
    // Without a recorded start time only existence can be tested: signal 0 delivers nothing, and
    // EPERM means that the process exists but belongs to another user.
    return ::kill(pid_t(line.pid), 0) == 0 || errno == EPERM;
}

// What waits to be sent, in the file's order: each job's outcome, or, for a job
// begun and never ended by a process that is gone, its record as interrupted.
struct Pending
{
    QList<ProductionRecord> toSend;
    // Jobs not to be sent yet: Waiting lists them, while DrainLocked leaves their lines in the
    // file.
    QList<ProductionRecord> running;
    QList<QByteArray> junk;
};

Pending PendingOf(const QList<Line>& lines)
{
    // The outcomes are collected in a first pass because a job's begun line stands before its
    // outcome. For the lines begun A, outcome A, begun B, with B's process gone, the second pass
    // skips the first, sends A's outcome and sends B as interrupted.
    QSet<QString> ended;
    for (const Line& l : lines)
        if (l.kind == Line::Outcome)
            ended.insert(l.record.uuid);
    Pending p;
    QSet<QString> seen;
    for (const Line& l : lines) {
        if (l.kind == Line::Junk) {
            p.junk << l.raw;
            continue;
        }
        // Of several lines with one UUID only the first that was taken counts, so a record is sent
        // once per drain.
        if (seen.contains(l.record.uuid))
            continue;
        if (l.kind == Line::Outcome) {
            seen.insert(l.record.uuid);
            p.toSend << l.record;
        } else if (!ended.contains(l.record.uuid)) {
            seen.insert(l.record.uuid);
            if (StillRunning(l)) {
                p.running << l.record;
            } else {
                // The change is made on a copy; the line in the file stays marked as begun until
                // the record is sent.
                ProductionRecord r = l.record;
                r.passed = false;
                r.reason = RecordQueue::InterruptedReason();
                p.toSend << r;
            }
        }
    }
    return p;
}

QByteArray LineOf(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

} // namespace

// A null pointer puts the system's write back.
void RecordQueue::SetWriteFunctionForTests(WriteFunction write) { gWrite = write ? write : ::write; }

QString RecordQueue::InterruptedReason()
{
    return QStringLiteral("interrupted: the tool stopped after the job began and before its outcome; the values "
                          "after are what it was writing, not read back");
}

bool RecordQueue::Append(const ProductionRecord& record, QString& error)
{
    // The folder comes before the lock, because the lock file is made in it.
    if (!MakeFolder(path, error))
        return false;
    QLockFile lock(path + QStringLiteral(".lock"));
    // AppendLocked runs only if the lock was taken, and the lock is released when this returns.
    return Lock(lock, error) && AppendLocked(LineOf(RecordJson(record)), error);
}

bool RecordQueue::AppendBegun(const ProductionRecord& record, QString& error)
{
    if (!MakeFolder(path, error))
        return false;
    // The markers are added to an ordinary record object, so ReadLines gets the record and the
    // process from the same line.
    QJsonObject o = RecordJson(record);
    o.insert(QStringLiteral("state"), QStringLiteral("begun"));
    o.insert(QStringLiteral("pid"), double(::getpid()));
    o.insert(QStringLiteral("pidHost"), QSysInfo::machineHostName());
    // Empty where /proc is missing; StillRunning then goes by the pid alone.
    o.insert(QStringLiteral("pidStarted"), StartTimeOf(::getpid()));
    QLockFile lock(path + QStringLiteral(".lock"));
    return Lock(lock, error) && AppendLocked(LineOf(o), error);
}

// Reads the file, adds the line and writes it all back, so the lock must be held throughout: a
// line added by another tool in between would be lost.
bool RecordQueue::AppendLocked(const QByteArray& line, QString& error)
{
    QByteArray bytes = ReadAll(path);
    // A line cut short (by an older tool killed while appending) stays a line of its own.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    return WriteWhole(path, bytes + line, error);
}

// The result tells only whether the record reached the file. If the sender then fails, this still
// returns true, the record waits in the queue and sendError holds the reason.
bool RecordQueue::AppendAndDrain(const ProductionRecord& record, const Send& send, int& sent, QString& appendError,
                                 QString& sendError, QString* notice)
{
    sent = 0;
    if (!MakeFolder(path, appendError))
        return false;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!Lock(lock, appendError) || !AppendLocked(LineOf(RecordJson(record)), appendError))
        return false;
    sent = DrainLocked(send, sendError, notice);
    return true;
}

QList<ProductionRecord> RecordQueue::Waiting() const
{
    // Takes no lock: the rename swaps whole files, so a reader gets the old content or the new.
    // The running jobs come after everything that is ready to send.
    const Pending p = PendingOf(ReadLines(path));
    return p.toSend + p.running;
}

int RecordQueue::Drain(const Send& send, QString& error, QString* notice)
{
    // With no queue there is nothing to lock, and the folder for the lock file may not exist.
    if (!QFileInfo::exists(path))
        return 0;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!Lock(lock, error))
        return 0;
    return DrainLocked(send, error, notice);
}

// Needs the lock held. The sends come before the rewrite, so a tool stopped between them leaves a
// record to be sent twice rather than lost.
int RecordQueue::DrainLocked(const Send& send, QString& error, QString* notice)
{
    const QList<Line> lines = ReadLines(path);
    const Pending pending = PendingOf(lines);
    if (!pending.junk.isEmpty()) {
        QByteArray junk = ReadAll(JunkPath());
        if (!junk.isEmpty() && !junk.endsWith('\n'))
            junk += '\n';
        QString junkError;
        // Junk reaches its own file before the queue is rewritten without it, so a stop in between
        // leaves it in both files and not in neither.
        if (WriteWhole(JunkPath(), junk + pending.junk.join('\n') + '\n', junkError)) {
            if (notice)
                *notice = QStringLiteral("%1 line(s) of %2 were not records; they were moved to %3.")
                              .arg(pending.junk.size())
                              .arg(path, JunkPath());
        } else if (notice) {
            *notice = QStringLiteral("%1 line(s) of %2 are not records and could not be moved aside: %3")
                          .arg(pending.junk.size())
                          .arg(path, junkError);
        }
    }
    QSet<QString> sentUuids;
    int sent = 0;
    for (const ProductionRecord& r : pending.toSend) {
        // The first refusal ends the round, which keeps the order; what was sent before it is
        // still cleared below.
        if (!send(r, error))
            break;
        sentUuids.insert(r.uuid);
        ++sent;
    }
    const bool junkMoved = notice && notice->contains(QStringLiteral("were moved"));
    // Nothing left the queue, so the file is not rewritten.
    if (sent == 0 && !junkMoved)
        return 0;
    QSet<QString> ended;
    for (const Line& l : lines)
        if (l.kind == Line::Outcome)
            ended.insert(l.record.uuid);
    QByteArray kept;
    for (const Line& l : lines) {
        if (l.kind == Line::Junk && junkMoved)
            continue;
        // Once A's outcome is sent, its begun line goes as well. A begun line with an outcome is
        // dropped even when that outcome is still waiting, since the outcome's own line carries
        // the record.
        if (l.kind != Line::Junk &&
            (sentUuids.contains(l.record.uuid) || (l.kind == Line::Begun && ended.contains(l.record.uuid))))
            continue;
        kept += l.raw + '\n';
    }
    QString rewriteError;
    if (kept.isEmpty()) {
        // An empty queue is deleted rather than left as an empty file. ENOENT is no error: the
        // file is gone, as wanted.
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            rewriteError = QStringLiteral("%1: the sent records could not be cleared from the queue: %2")
                               .arg(path, ErrnoText(errno));
        SyncFolder(path);
    } else {
        WriteWhole(path, kept, rewriteError);
    }
    // A failed rewrite replaces the sender's error, while the count returned still covers the
    // records that were sent.
    if (!rewriteError.isEmpty())
        error = rewriteError;
    return sent;
}
