#pragma once
// Every message to the operator goes through here: a message box with an OK
// button in the program, a recorder in tests (RecordingPrompt, in testing/).

#include <QList>
#include <QString>

// The application title, which a message box without a title of its own carries.
// Messages are written in Chinese, as the window shows them; the window puts them
// into its language on their way to the screen (ui/TranslatingPrompt).
inline const QString kAppTitle = QStringLiteral("温度测试仪数据读");

enum class PromptIcon { None, Information, Warning };

class Prompt
{
public:
    virtual ~Prompt() = default;
    virtual void Show(const QString& text, const QString& title, PromptIcon icon) = 0;
    // A question with "yes" and "no"; true for yes. Where nobody can answer, no.
    virtual bool Ask(const QString& text, const QString& title)
    {
        Q_UNUSED(text);
        Q_UNUSED(title);
        return false;
    }
};
