#include "DialogFileChoice.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& lastChosenFolder()
{
    static QString folder;
    return folder;
}

QString StartHere(const QString& suggested)
{
    return DialogFileChoice::StartPath(suggested, DialogFileChoice::LastFolder(),
                                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

std::optional<QString> Chosen(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    DialogFileChoice::Chose(path);
    return path;
}

} // namespace

QString DialogFileChoice::StartPath(const QString& suggested, const QString& lastFolder, const QString& documents)
{
    if (!suggested.isEmpty() && QFileInfo(suggested).isAbsolute())
        return suggested;
    const QString folder = !lastFolder.isEmpty() ? lastFolder : !documents.isEmpty() ? documents : QDir::homePath();
    return suggested.isEmpty() ? folder : QDir(folder).filePath(suggested);
}

QString DialogFileChoice::LastFolder() { return lastChosenFolder(); }

void DialogFileChoice::Chose(const QString& path) { lastChosenFolder() = QFileInfo(path).absolutePath(); }

std::optional<QString> DialogFileChoice::FileToSave(const QString& title, const QString& suggested,
                                                    const QString& filter)
{
    return Chosen(QFileDialog::getSaveFileName(over, title, StartHere(suggested), filter));
}

std::optional<QString> DialogFileChoice::FileToOpen(const QString& title, const QString& filter)
{
    return Chosen(QFileDialog::getOpenFileName(over, title, StartHere(QString()), filter));
}
