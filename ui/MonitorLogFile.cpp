#include "MonitorLogFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QSaveFile>

void BoundMonitorLog(QPlainTextEdit* log, int maxLines)
{
    // The document removes whole blocks (lines) from its start as new ones come:
    // cheap, and nothing of the newest lines moves.
    log->setMaximumBlockCount(maxLines);
}

QString SaveMonitorLog(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QCoreApplication::translate("MonitorLogFile", "监视记录未保存到 %1：%2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QCoreApplication::translate("MonitorLogFile", "监视记录未保存到 %1：%2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}
