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
    QList<Message> messages;
};
