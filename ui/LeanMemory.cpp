#include "LeanMemory.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QPixmapCache>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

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
        const qsizetype pathAt = line.indexOf('/'); // a path may hold spaces; nothing before it holds a '/'
        if (fields.size() < 6 || !fields[1].startsWith("r-") || pathAt < 0 || !IsFontFile(line.mid(pathAt).trimmed()))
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

// Removes itself at the widget's first paint and lets the memory go once that paint is done.
class FirstPaintWatch final : public QObject
{
public:
    explicit FirstPaintWatch(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, QCoreApplication::instance(), &ReleaseStartupMemory);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void ReleaseMemoryAfterFirstPaint(QWidget* widget) { new FirstPaintWatch(widget); }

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
    // The style's pieces drawn once (gradients, frames) are kept as pixmaps, in
    // the heap on a raster display; what is drawn again is made again on demand.
    QPixmapCache::clear();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
