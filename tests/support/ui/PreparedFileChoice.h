#pragma once
// A file choice for tests: prepared answers instead of the desktop's dialog.

#include "FileChoice.h"

#include <QList>
#include <QString>
#include <optional>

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
