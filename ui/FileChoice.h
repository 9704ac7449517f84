#pragma once
// Every choice of a file by the operator goes through here: the desktop's file
// dialog in the program, a list of prepared answers in tests, so that no test
// waits on a modal dialog.

#include <QList>
#include <QString>
#include <optional>

class FileChoice
{
public:
    virtual ~FileChoice() = default;
    // The file to write, or none when the operator cancels. suggested: a name or path to start from.
    virtual std::optional<QString> FileToSave(const QString& title, const QString& suggested,
                                              const QString& filter) = 0;
    // The file to read, or none when the operator cancels.
    virtual std::optional<QString> FileToOpen(const QString& title, const QString& filter) = 0;
};
