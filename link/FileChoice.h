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

// Answers with the prepared paths in turn (none once they are used up) and records every question.
class PreparedFileChoice final : public FileChoice
{
public:
    std::optional<QString> FileToSave(const QString& title, const QString&, const QString&) override
    {
        return Next(title);
    }
    std::optional<QString> FileToOpen(const QString& title, const QString&) override { return Next(title); }

    QList<std::optional<QString>> answers;
    QList<QString> asked; // the titles, in order

private:
    std::optional<QString> Next(const QString& title)
    {
        asked.append(title);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};
