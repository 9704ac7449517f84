#pragma once
// File choices through the desktop's file dialogs, over a given window.

#include "FileChoice.h"

class QWidget;

class DialogFileChoice final : public FileChoice
{
public:
    explicit DialogFileChoice(QWidget* over) : over(over) {}
    std::optional<QString> FileToSave(const QString& title, const QString& suggested, const QString& filter) override;
    std::optional<QString> FileToOpen(const QString& title, const QString& filter) override;

private:
    QWidget* over;
};
