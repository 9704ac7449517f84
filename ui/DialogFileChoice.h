#pragma once
// File choices through the desktop's file dialogs, over a given window. Every
// dialog starts in the folder of the file last chosen in any of them during this
// run, and before the first choice in the user's documents folder, never in the
// folder the program happened to be started from.

#include "FileChoice.h"

class QWidget;

class DialogFileChoice final : public FileChoice
{
public:
    explicit DialogFileChoice(QWidget* over) : over(over) {}
    std::optional<QString> FileToSave(const QString& title, const QString& suggested, const QString& filter) override;
    std::optional<QString> FileToOpen(const QString& title, const QString& filter) override;

    // Where a dialog starts: an absolute suggestion as it is; a file name in the
    // last folder, else in the documents folder; no name: the folder itself.
    static QString StartPath(const QString& suggested, const QString& lastFolder, const QString& documents);
    // The folder of the file last chosen in any dialog (empty before the first).
    static QString LastFolder();
    static void Chose(const QString& path);

private:
    QWidget* over;
};
