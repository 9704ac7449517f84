// Arbitrary bytes as a line of the records queue, a whole queue file, or a
// records URL: no reader crashes; a record read writes out and reads back as
// the same record; a queue drained into a store that takes all holds none of
// the records it sent; and a URL's shown form is the same whatever its password.
#include "ProductionRecord.h"
#include "RecordQueue.h"
#include "RecordsTarget.h"

#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        QString error;
        const std::optional<RecordsTarget> t = ParseRecordsUrl(QString::fromUtf8(bytes), error);
        if (!t && error.isEmpty())
            std::abort();
        if (t) { // the shown form does not depend on the password
            RecordsTarget without = *t;
            without.password.clear();
            if (without.Shown() != t->Shown())
                std::abort();
        }
        return 0;
    }
    if (data[0] & 2) {
        static QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("queue.jsonl"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
        f.close();
        RecordQueue queue(path);
        QSet<QString> sent;
        QString error;
        queue.Drain([&](const ProductionRecord& r, QString&) { return sent.insert(r.uuid), true; }, error);
        for (const ProductionRecord& r : queue.Waiting())
            if (sent.contains(r.uuid))
                std::abort();
        QFile::remove(path);
        QFile::remove(queue.JunkPath());
        return 0;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return 0;
    const std::optional<ProductionRecord> r = RecordFromJson(doc.object());
    if (r && RecordFromJson(RecordJson(*r)) != r)
        std::abort();
    return 0;
}
