/*
 * Turns the first point of a calibration into JSON and back, in memory and on disk. Writing builds
 * all the bytes and then replaces the file in one step; reading takes a bounded number of bytes
 * and passes them to the parser. The parser checks the fields before it fills a result, so a
 * caller gets a whole point or none, with a sentence in error.
 */
#include "FirstPointFile.h"

#include "ChannelMeasure.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// Written into the file and compared on reading: with another text here, files stored before the
// change are refused.
constexpr const char* kFormat = "zrv7716-first-point";

} // namespace

QByteArray FirstPointBytes(const FirstPoint& point)
{
    QJsonArray ohms;
    for (const int r : point.resistances)
        ohms.append(r);
    // The temperature goes in as text with two decimals, such as "0.00", so the hundredths come
    // back exactly and do not pass through a floating-point number.
    const QJsonObject o{{QStringLiteral("format"), QString::fromLatin1(kFormat)},
                        {QStringLiteral("version"), 1},
                        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                        {QStringLiteral("id"), point.id},
                        {QStringLiteral("channel"), point.channel},
                        {QStringLiteral("celsius"), HundredthsText(point.celsiusHundredths)},
                        {QStringLiteral("resistances"), ohms},
                        {QStringLiteral("sensor-fault"), point.sensorFault}};
    return QJsonDocument(o).toJson();
}

std::optional<FirstPoint> ParseFirstPoint(const QByteArray& bytes, int channel, const QString& path, QString& error)
{
    const QString notOurs = QStringLiteral("%1 is not a first point this program stored.").arg(path);
    // The size is tested before the JSON is parsed; exactly 16384 bytes still pass.
    if (bytes.size() > kMaxFirstPointBytes) {
        error = notOurs;
        return std::nullopt;
    }
    // Bytes that are not JSON, or whose top level is not an object, give an empty object here. Its
    // missing fields then fail the checks below, so no parse error needs handling of its own.
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    QString ignored;
    const auto celsius =
        CelsiusOption(QStringLiteral("celsius"), o.value(QStringLiteral("celsius")).toString(), ignored);
    const QJsonArray ohms = o.value(QStringLiteral("resistances")).toArray();
    // A missing ID, a text or a fraction such as 14975.5 gives -1, which the range check refuses;
    // ID 0 stays valid.
    const int id = o.value(QStringLiteral("id")).toInt(-1);
    const QJsonValue stored = o.value(QStringLiteral("channel"));
    if (o.value(QStringLiteral("format")).toString() != QLatin1String(kFormat) ||
        o.value(QStringLiteral("version")).toInt() != 1 || !celsius || ohms.isEmpty() ||
        ohms.size() > kMaxCalibrationReadings || id < 0 || id > 65535 || !stored.isDouble()) {
        error = notOurs;
        return std::nullopt;
    }
    // Tested after the format, so that a genuine file taken for the other channel gets a sentence
    // naming both channels.
    if (stored.toInt() != channel) {
        error = QStringLiteral("%1 holds a first point of channel %2, not of channel %3.")
                    .arg(path)
                    .arg(stored.toInt())
                    .arg(channel);
        return std::nullopt;
    }
    FirstPoint p;
    for (const QJsonValue& v : ohms) {
        const int r = v.toInt(-1);
        // One bad reading refuses the whole file, since dropping it would change the set of
        // readings the calibration rests on. For example 32108 passes, while 32108.5, "32108" and
        // 70000 do not.
        if (!v.isDouble() || r < 0 || r > 65535 || v.toDouble() != r) {
            error = notOurs;
            return std::nullopt;
        }
        p.resistances << r;
    }
    p.id = static_cast<uint16_t>(id);
    p.channel = channel;
    p.celsiusHundredths = *celsius;
    p.sensorFault = o.value(QStringLiteral("sensor-fault")).toBool();
    return p;
}

bool WriteFirstPoint(const QString& path, const FirstPoint& point, QString& error)
{
    QSaveFile file(path);
    // The steps stop at the first failure, and errorString then tells of that step. QSaveFile
    // writes to a temporary file until commit, so a failure leaves an earlier first point at this
    // path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(FirstPointBytes(point)) < 0 || !file.commit()) {
        error = QStringLiteral("%1: the first point could not be stored: %2.").arg(path, file.errorString());
        return false;
    }
    return true;
}

std::optional<FirstPoint> ReadFirstPoint(const QString& path, int channel, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: no first point (%2); take it with --first-point in the first bath.")
                    .arg(path, file.errorString());
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so that an oversized file shows itself: of 20000
    // bytes 16385 are read, and the parser refuses them. Reading just 16384 would hand it a
    // cut-off text that passes the size test.
    return ParseFirstPoint(file.read(kMaxFirstPointBytes + 1), channel, path, error);
}
