#include "MonitorLogSaving.h"

#include "DialogFileChoice.h"
#include "MainStatusBar.h"
#include "MonitorLog.h"
#include "MonitorLogFile.h"

#include <QDateTime>
#include <QDir>

MonitorLogSaving::MonitorLogSaving(MonitorLog* l, MainStatusBar& bar, QWidget* w) : log(l), statusBar(bar), window(w)
{
    BoundMonitorLog(log);
}

bool MonitorLogSaving::SaveTo(const QString& path)
{
    const QString why = SaveMonitorLog(path, log->MonitorText());
    statusBar.SetPassing(why.isEmpty() ? tr("监视记录已保存到 %1").arg(QDir::toNativeSeparators(path)) : why);
    return why.isEmpty();
}

void MonitorLogSaving::SaveAs()
{
    const QString name =
        tr("监视记录-%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const std::optional<QString> path =
        DialogFileChoice(window).FileToSave(tr("保存监视记录"), name, tr("文本文件 (*.txt);;所有文件 (*)"));
    if (path)
        SaveTo(*path);
}
