#include "ModOpenFile.h"

#include <QDesktopServices>
#include <QUrl>

void ShellOpen(const QString& file, const QString& directory, int showCommand)
{
    Q_UNUSED(directory);
    Q_UNUSED(showCommand);
    const QUrl given(file);
    const QUrl url = given.scheme().isEmpty() ? QUrl(QStringLiteral("http://") + file) : given;
    QDesktopServices::openUrl(url);
}
