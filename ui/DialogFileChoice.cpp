#include "DialogFileChoice.h"

#include <QFileDialog>

std::optional<QString> DialogFileChoice::FileToSave(const QString& title, const QString& suggested,
                                                    const QString& filter)
{
    const QString path = QFileDialog::getSaveFileName(over, title, suggested, filter);
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

std::optional<QString> DialogFileChoice::FileToOpen(const QString& title, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(over, title, QString(), filter);
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}
