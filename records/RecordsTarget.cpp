/*
 * Turns a records URL into a driver with its connection values, and such a target back into text
 * for display. ParseRecordsUrl picks the driver from the scheme and refuses what it does not know;
 * blank text selects the default file under RecordsDataFolder.
 */
#include "RecordsTarget.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

QString RecordsTarget::Shown() const
{
    if (driver == u"QSQLITE")
        return database;
    // A host that starts with a slash is a socket folder. It cannot stand in the host's place in a
    // URL, so it is shown as the host= option, followed by the port.
    const bool socket = host.startsWith(u'/');
    QString text = QStringLiteral("postgresql://");
    // Encoding keeps a user name such as "a@b" from being read as a user and a host: it shows as
    // "a%40b@".
    if (!user.isEmpty())
        text += QString::fromUtf8(QUrl::toPercentEncoding(user)) + u'@';
    if (!socket) {
        text += host;
        if (port > 0)
            text += u':' + QString::number(port);
    }
    text += u'/' + QString::fromUtf8(QUrl::toPercentEncoding(database));
    if (socket)
        text += QStringLiteral("?host=") + host + (port > 0 ? QStringLiteral("&port=%1").arg(port) : QString());
    return text;
}

QString RecordsDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zrv7716");
}

QString DefaultRecordsFile() { return RecordsDataFolder() + QStringLiteral("/records.sqlite"); }

QString DefaultQueueFile() { return RecordsDataFolder() + QStringLiteral("/records-queue.jsonl"); }

std::optional<RecordsTarget> ParseRecordsUrl(const QString& text, QString& error)
{
    RecordsTarget t;
    // Blank text is not an error but the choice of the default SQLite file.
    if (text.trimmed().isEmpty()) {
        t.driver = QStringLiteral("QSQLITE");
        t.database = DefaultRecordsFile();
        return t;
    }
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && scheme == u"sqlite") {
        if (url.path().isEmpty() || !url.path().startsWith(u'/') || !url.host().isEmpty()) {
            error = QStringLiteral("An SQLite records URL names an absolute file: sqlite:///PATH.");
            return std::nullopt;
        }
        t.driver = QStringLiteral("QSQLITE");
        t.database = url.path();
        return t;
    }
    if (!url.isValid() || (scheme != u"postgresql" && scheme != u"postgres")) {
        error = QStringLiteral("The records URL must be postgresql://[USER@][HOST][:PORT]/DATABASE or "
                               "sqlite:///PATH.");
        return std::nullopt;
    }
    t.driver = QStringLiteral("QPSQL");
    // The path "/records" gives "records". A second slash, as in "/a/b", is refused below because
    // it names no single database.
    t.database = url.path().mid(1);
    if (t.database.isEmpty() || t.database.contains(u'/')) {
        error = QStringLiteral("The PostgreSQL records URL must name one database after the host: "
                               "postgresql://HOST/DATABASE.");
        return std::nullopt;
    }
    t.user = url.userName();
    t.password = url.password();
    t.host = url.host();
    // -1 stands for no port in the URL; Shown prints only a port above 0.
    t.port = url.port(-1);
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == u"host" && value.startsWith(u'/')) {
            t.host = value;
        } else if (key == u"port" && value.toInt() > 0 && value.toInt() < 65536) {
            t.port = value.toInt();
        } else {
            // Also reached by a host= that is no absolute folder and by a port outside 1 to 65535.
            // The message names the option's key and not its value.
            error = QStringLiteral("The records URL's option \"%1\" is not known; it takes host=/SOCKET/FOLDER "
                                   "and port=N.")
                        .arg(key);
            return std::nullopt;
        }
    }
    return t;
}
