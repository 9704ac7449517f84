// Arbitrary bytes as a line of the records queue or as a records URL: neither
// reader crashes; a record read writes out and reads back as the same record,
// and a URL's shown form is the same whatever its password.
#include "ProductionRecord.h"
#include "RecordsTarget.h"

#include <QJsonDocument>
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
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return 0;
    const std::optional<ProductionRecord> r = RecordFromJson(doc.object());
    if (r && RecordFromJson(RecordJson(*r)) != r)
        std::abort();
    return 0;
}
