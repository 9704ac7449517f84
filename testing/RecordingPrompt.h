#pragma once
// A prompt for tests and the screenshot programs: records the messages
// instead of showing them.

#include "Prompt.h"

#include <QList>

class RecordingPrompt final : public Prompt
{
public:
    struct Message
    {
        QString text, title;
        PromptIcon icon;
    };
    void Show(const QString& text, const QString& title, PromptIcon icon) override
    {
        messages.append({text, title, icon});
    }
    // A question is recorded with the messages and answered from answers, in
    // turn; "no" once they are used up.
    bool Ask(const QString& text, const QString& title) override
    {
        messages.append({text, title, PromptIcon::Warning});
        ++questions;
        return !answers.isEmpty() && answers.takeFirst();
    }
    QList<Message> messages;
    QList<bool> answers;
    int questions = 0;
};
