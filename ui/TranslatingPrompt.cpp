#include "TranslatingPrompt.h"

#include <QCoreApplication>

namespace {

// The texts the core writes as the window shows them in Chinese, marked here so
// that the translation holds them: its messages, and the baud list's one word.
// The title of every message box, a request with the port closed, the baud list's entry for code 0.
[[maybe_unused]] const char* const kCoreTexts[] = {
    QT_TRANSLATE_NOOP("Messages", "温度测试仪数据读"),
    QT_TRANSLATE_NOOP("Messages", "串口未打开!"),
    QT_TRANSLATE_NOOP("Layout", "不支持"),
};

} // namespace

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

bool TranslatingPrompt::Ask(const QString& text, const QString& title)
{
    return shown->Ask(TranslatedMessage(text), TranslatedMessage(title));
}
