#include "TranslatingPrompt.h"

#include <QCoreApplication>

QString TranslatedMessage(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QCoreApplication::translate(kMessagesContext, text.toUtf8().constData());
}

void TranslatingPrompt::Show(const QString& text, const QString& title, PromptIcon icon)
{
    shown->Show(TranslatedMessage(text), TranslatedMessage(title), icon);
}
