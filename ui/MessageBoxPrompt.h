#pragma once
// Messages to the operator as modal message boxes with an OK button.

#include "Prompt.h"

class MessageBoxPrompt final : public Prompt
{
public:
    void Show(const QString& text, const QString& title, PromptIcon icon) override;
};
