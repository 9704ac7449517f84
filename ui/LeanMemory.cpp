#include "LeanMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QThreadPool>

#include <cstdint>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace {

bool IsFontFile(const QByteArray& path)
{
    return path.endsWith(".ttf") || path.endsWith(".ttc") || path.endsWith(".otf") || path.endsWith(".otc");
}

// Read-only mappings of font files in /proc/self/maps: "start-end r--p offset dev inode path".
void ForgetFontPages()
{
#if defined(Q_OS_LINUX)
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || !fields[1].startsWith("r-") || !IsFontFile(fields[5]))
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        bool startOk = false, endOk = false;
        const std::uintptr_t start = range.value(0).toULongLong(&startOk, 16);
        const std::uintptr_t end = range.value(1).toULongLong(&endOk, 16);
        if (!startOk || !endOk || end <= start)
            continue;
        void* at = reinterpret_cast<void*>(start);
        madvise(at, end - start, MADV_RANDOM);
        madvise(at, end - start, MADV_DONTNEED);
    }
#endif
}

} // namespace

void LimitMallocArenas()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

void LimitWorkerThreads() { QThreadPool::globalInstance()->setMaxThreadCount(1); }

void ReleaseStartupMemory()
{
    ForgetFontPages();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
