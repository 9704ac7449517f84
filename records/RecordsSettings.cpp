#include "RecordsSettings.h"

std::optional<RecordsTarget> RecordsTargetOfSettings(const QSettings& settings, QString& error)
{
    const QVariant value = settings.value(QLatin1String(kRecordsUrlKey));
    // A url holding a comma reads back as a list: it is one URL all the same.
    const QString url = value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
    std::optional<RecordsTarget> target = ParseRecordsUrl(url, error);
    if (!target)
        error = QStringLiteral("The [Records] url of the settings: ") + error;
    return target;
}
