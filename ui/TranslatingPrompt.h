#pragma once
// Puts a message to the operator into the current language on its way to the
// screen. The floors below write their messages in Chinese and mark them for
// translation in the context "Messages"; the texts stay exactly as written while
// no translation is installed.

#include "Prompt.h"

inline constexpr const char* kMessagesContext = "Messages";

// The text in the current language; itself when there is no translation for it.
QString TranslatedMessage(const QString& text);

class TranslatingPrompt final : public Prompt
{
public:
    explicit TranslatingPrompt(Prompt* shown) : shown(shown) {}
    void Show(const QString& text, const QString& title, PromptIcon icon) override;
    bool Ask(const QString& text, const QString& title) override;

private:
    Prompt* shown;
};
