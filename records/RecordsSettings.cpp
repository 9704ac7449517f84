/*
 * Reads the records URL from the settings and checks the raw settings file by itself.
 * RecordsTargetOfSettings hands the URL to ParseRecordsUrl, while SettingsFileProblem scans the
 * file's bytes and lines for faults that it can name with a line number.
 */
#include "RecordsSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

std::optional<RecordsTarget> RecordsTargetOfSettings(const QSettings& settings, QString& error)
{
    const QVariant value = settings.value(QLatin1String(kRecordsUrlKey));
    // A url holding a comma reads back as a list: it is one URL all the same.
    const QString url = value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
    std::optional<RecordsTarget> target = ParseRecordsUrl(url, error);
    // The parser knows only the URL, so the entry it came from is put in front of its reason.
    if (!target)
        error = QStringLiteral("The [Records] url of the settings: ") + error;
    return target;
}

std::optional<QString> SettingsFileProblem(const QString& path)
{
    const QFileInfo info(path);
    // A link whose target is missing does not "exist" but is still a link; it goes on to the next
    // test and is reported instead of passing as absent.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    if (!info.isFile())
        return QStringLiteral("The settings file %1 is not a regular file.").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The settings file %1 cannot be read: %2.").arg(path, file.errorString());
    const QByteArray bytes = file.readAll();
    // Zero bytes are valid UTF-8, so the decoder below would let them through; UTF-16 text has one
    // in each ASCII character.
    if (bytes.contains('\0'))
        return QStringLiteral("The settings file %1 is not text (binary, or UTF-16).").arg(path);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // The decoder notes errors as it converts, so this is asked only after the text was decoded.
    if (utf8.hasError())
        return QStringLiteral("The settings file %1 is not UTF-8 text.").arg(path);
    QString section;
    // Not reset at a section header, so a url in each of two [Records] sections counts as given
    // twice.
    bool urlSeen = false;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                return QStringLiteral("The settings file %1, line %2: the section \"%3\" lacks its \"]\".")
                    .arg(path)
                    .arg(i + 1)
                    .arg(line);
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        if (section.compare(u"Records", Qt::CaseInsensitive) != 0 || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.section(u'=', 0, 0).trimmed().compare(u"url", Qt::CaseInsensitive) == 0 && line.contains(u'=')) {
            if (urlSeen)
                return QStringLiteral("The settings file %1, line %2: the [Records] url is given twice.")
                    .arg(path)
                    .arg(i + 1);
            urlSeen = true;
        }
    }
    return std::nullopt;
}
