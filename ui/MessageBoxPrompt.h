#pragma once
// Messages to the operator as modal message boxes with an OK button; questions
// with Yes and No.

#include "Prompt.h"

class MessageBoxPrompt final : public Prompt
{
public:
    void Show(const QString& text, const QString& title, PromptIcon icon) override;
    // A question box with "Yes" and "No", "No" the default.
    bool Ask(const QString& text, const QString& title) override;
};
