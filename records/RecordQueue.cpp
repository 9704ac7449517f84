#include "RecordQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>

#include <unistd.h>

namespace {

constexpr int kLockWaitMs = 30000;

bool Lock(QLockFile& lock, QString& error)
{
    lock.setStaleLockTime(0); // a lock is stale only when its process is gone
    if (lock.tryLock(kLockWaitMs))
        return true;
    error = QStringLiteral("the record queue is locked by another process (%1)").arg(lock.error());
    return false;
}

QList<QByteArray> Lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().split('\n');
}

} // namespace

bool RecordQueue::Append(const ProductionRecord& record, QString& error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("cannot make the folder of %1").arg(path);
        return false;
    }
    QLockFile lock(path + QStringLiteral(".lock"));
    return Lock(lock, error) && AppendLocked(record, error);
}

bool RecordQueue::AppendLocked(const ProductionRecord& record, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Append)) {
        error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    QByteArray line = QJsonDocument(RecordJson(record)).toJson(QJsonDocument::Compact) + '\n';
    // A line cut short by a killed process stays a line of its own.
    if (f.size() > 0) {
        f.seek(f.size() - 1);
        if (f.read(1) != "\n")
            line.prepend('\n');
    }
    if (f.write(line) != line.size() || !f.flush() || ::fsync(f.handle()) != 0) {
        error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool RecordQueue::AppendAndDrain(const ProductionRecord& record,
                                 const std::function<bool(const ProductionRecord&, QString&)>& send, int& sent,
                                 QString& appendError, QString& sendError)
{
    sent = 0;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        appendError = QStringLiteral("cannot make the folder of %1").arg(path);
        return false;
    }
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!Lock(lock, appendError) || !AppendLocked(record, appendError))
        return false;
    sent = DrainLocked(send, sendError);
    return true;
}

QList<ProductionRecord> RecordQueue::Waiting() const
{
    QList<ProductionRecord> records;
    for (const QByteArray& line : Lines(path)) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            if (std::optional<ProductionRecord> r = RecordFromJson(doc.object()))
                records << *r;
    }
    return records;
}

int RecordQueue::Drain(const std::function<bool(const ProductionRecord&, QString&)>& send, QString& error)
{
    if (!QFileInfo::exists(path))
        return 0;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!Lock(lock, error))
        return 0;
    return DrainLocked(send, error);
}

int RecordQueue::DrainLocked(const std::function<bool(const ProductionRecord&, QString&)>& send, QString& error)
{
    const QList<ProductionRecord> waiting = Waiting();
    qsizetype sent = 0;
    while (sent < waiting.size() && send(waiting[sent], error))
        ++sent;
    if (sent == waiting.size()) {
        if (!QFile::remove(path))
            error = QStringLiteral("%1: the sent records could not be cleared from the queue").arg(path);
        return int(sent);
    }
    if (sent == 0)
        return 0;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return int(sent);
    }
    for (qsizetype i = sent; i < waiting.size(); ++i)
        f.write(QJsonDocument(RecordJson(waiting[i])).toJson(QJsonDocument::Compact) + '\n');
    if (!f.commit())
        error = QStringLiteral("%1: %2").arg(path, f.errorString());
    return int(sent);
}
