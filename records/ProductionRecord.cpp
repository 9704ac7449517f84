/*
 * Creates records and converts them to and from JSON. NewRecord fills in what is known when a job
 * starts, and the caller adds the rest. RecordJson and RecordFromJson handle a whole record, while
 * ValuesText and ValuesFromText handle the value list alone; both pairs share the same two array
 * helpers, so the list has one format. Reading is strict: a malformed part rejects the whole
 * object instead of giving a partly filled record.
 */
#include "ProductionRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

// Goes by the effective user of the process; $USER is consulted only when the password database
// has no entry for it, and the result is empty when that is unset too.
QString SystemUserName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// Converting to UTC first gives every record the same zone suffix, without which the texts would
// not sort by time.
QString RecordTimeText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

ProductionRecord NewRecord(const QString& job, const QString& tool)
{
    ProductionRecord r;
    r.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.timeUtc = QDateTime::currentDateTimeUtc();
    r.host = QSysInfo::machineHostName();
    r.operatorName = SystemUserName();
    r.tool = tool;
    r.job = job;
    return r;
}

namespace {

QJsonArray ValuesJson(const QList<ValueChange>& values)
{
    QJsonArray array;
    for (const ValueChange& v : values)
        array.append(QJsonObject{{QStringLiteral("name"), v.name},
                                 {QStringLiteral("before"), v.before},
                                 {QStringLiteral("after"), v.after}});
    return array;
}

// One bad item rejects the whole list. An item that is not an object turns into an empty one and
// fails the name check. A missing "before" or "after" is accepted and reads as empty, the same as
// a value that could not be read.
std::optional<QList<ValueChange>> ValuesFromJson(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<ValueChange> values;
    for (const QJsonValue& item : value.toArray()) {
        const QJsonObject o = item.toObject();
        if (!o.value(QStringLiteral("name")).isString())
            return std::nullopt;
        values << ValueChange{o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("before")).toString(),
                              o.value(QStringLiteral("after")).toString()};
    }
    return values;
}

} // namespace

QString ValuesText(const QList<ValueChange>& values)
{
    return QString::fromUtf8(QJsonDocument(ValuesJson(values)).toJson(QJsonDocument::Compact));
}

// Text that does not parse gives a null document, which is not an array, so it ends as none; "[]"
// is a valid empty list.
std::optional<QList<ValueChange>> ValuesFromText(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isArray() ? ValuesFromJson(doc.array()) : std::nullopt;
}

QJsonObject RecordJson(const ProductionRecord& r)
{
    // A record without a module ID gets a JSON null, not 0, because 0 is read back as a real ID.
    // The keys and the PASS/FAIL words must match what RecordFromJson demands.
    QJsonObject o{{QStringLiteral("uuid"), r.uuid},
                  {QStringLiteral("time"), RecordTimeText(r.timeUtc)},
                  {QStringLiteral("host"), r.host},
                  {QStringLiteral("operator"), r.operatorName},
                  {QStringLiteral("tool"), r.tool},
                  {QStringLiteral("job"), r.job},
                  {QStringLiteral("id"), r.moduleId ? QJsonValue(double(*r.moduleId)) : QJsonValue()},
                  {QStringLiteral("station"), r.station},
                  {QStringLiteral("line"), r.line},
                  {QStringLiteral("batch"), r.batch},
                  {QStringLiteral("values"), ValuesJson(r.values)},
                  {QStringLiteral("result"), r.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL")},
                  {QStringLiteral("reason"), r.reason}};
    return o;
}

std::optional<ProductionRecord> RecordFromJson(const QJsonObject& o)
{
    // These keys must be present as strings, though most may be empty: only the uuid, time and
    // result have their content checked below.
    for (const char* key : {"uuid", "time", "host", "operator", "tool", "job", "line", "batch", "result", "reason"})
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    ProductionRecord r;
    r.uuid = o.value(QStringLiteral("uuid")).toString();
    r.timeUtc = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    const QString result = o.value(QStringLiteral("result")).toString();
    if (r.uuid.isEmpty() || !r.timeUtc.isValid() || (result != u"PASS" && result != u"FAIL") ||
        !o.value(QStringLiteral("station")).isDouble())
        return std::nullopt;
    // A time written with another offset names the same instant; normalising it keeps timeUtc in
    // UTC.
    r.timeUtc = r.timeUtc.toUTC();
    r.host = o.value(QStringLiteral("host")).toString();
    r.operatorName = o.value(QStringLiteral("operator")).toString();
    r.tool = o.value(QStringLiteral("tool")).toString();
    r.job = o.value(QStringLiteral("job")).toString();
    // Only a whole number a double holds exactly: any other is not an ID (and
    // converting it would be undefined).
    if (const QJsonValue id = o.value(QStringLiteral("id")); id.isDouble()) {
        const double v = id.toDouble();
        // The range is tested first so that the cast is reached only by values qint64 can hold. A
        // fraction then fails the comparison: 12.5 casts to 12, which differs. Writing the range
        // as a negated condition also rejects NaN.
        if (!(v >= 0 && v <= 9007199254740992.0) || v != double(qint64(v)))
            return std::nullopt;
        r.moduleId = qint64(v);
    } else if (!id.isNull() && !id.isUndefined()) {
        // A null or absent id means the module's ID is unknown and is accepted; a string or any
        // other type rejects the record.
        return std::nullopt;
    }
    r.station = o.value(QStringLiteral("station")).toInt();
    r.line = o.value(QStringLiteral("line")).toString();
    r.batch = o.value(QStringLiteral("batch")).toString();
    const std::optional<QList<ValueChange>> values = ValuesFromJson(o.value(QStringLiteral("values")));
    if (!values)
        return std::nullopt;
    r.values = *values;
    r.passed = result == u"PASS";
    r.reason = o.value(QStringLiteral("reason")).toString();
    return r;
}
