#pragma once
// A process's memory, CPU time and threads as /proc shows them, for benchmarks
// that measure the programs themselves (the window, the command line).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

namespace ProcFigures {

inline QByteArray ReadProc(pid_t pid, const char* file)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value of a "Name:   1234 kB" line, in kB; -1 when it is absent.
inline long FieldKb(const QByteArray& text, const QByteArray& name)
{
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLong();
    return -1;
}

inline long ResidentKb(pid_t pid) { return FieldKb(ReadProc(pid, "status"), "VmRSS"); }
inline long PrivateDirtyKb(pid_t pid) { return FieldKb(ReadProc(pid, "smaps_rollup"), "Private_Dirty"); }

// User and system CPU time the process has used, in seconds.
inline double CpuSeconds(pid_t pid)
{
    const QByteArray stat = ReadProc(pid, "stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / sysconf(_SC_CLK_TCK);
}

// The names of the process's threads (/proc/PID/task/*/comm), sorted.
inline QStringList ThreadNames(pid_t pid)
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLocal8Bit(comm.readAll().trimmed());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// "QXcbEventQueue, gmain, zrv7716 × 2": each name once, with its count.
inline QString Summary(const QStringList& sortedNames)
{
    QStringList parts;
    for (qsizetype i = 0; i < sortedNames.size();) {
        qsizetype j = i;
        while (j < sortedNames.size() && sortedNames[j] == sortedNames[i])
            ++j;
        parts << (j - i > 1 ? QStringLiteral("%1 × %2").arg(sortedNames[i]).arg(j - i) : sortedNames[i]);
        i = j;
    }
    return parts.join(QStringLiteral(", "));
}

// The font files the process has mapped, by file name, sorted.
inline QStringList MappedFonts(pid_t pid)
{
    QStringList fonts;
    for (const QByteArray& line : ReadProc(pid, "maps").split('\n')) {
        const qsizetype at = line.indexOf("/usr/share/fonts/");
        if (at < 0)
            continue;
        const QString name = QString::fromLocal8Bit(line.mid(line.lastIndexOf('/') + 1));
        if (!fonts.contains(name))
            fonts << name;
    }
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

inline double Median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace ProcFigures
