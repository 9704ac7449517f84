#pragma once
// Every message to the operator goes through here: a message box with an OK
// button in the program, a recorder in tests (RecordingPrompt, in testing/).

#include <QList>
#include <QString>

// The application title, which a message box without a title of its own carries.
// Messages are written in Chinese and marked for the window's translation in
// the context "Messages"; the window translates them on their way to the screen.
inline const QString kAppTitle = QT_TRANSLATE_NOOP("Messages", "温度测试仪数据读");

enum class PromptIcon { None, Information, Warning };

class Prompt
{
public:
    virtual ~Prompt() = default;
    virtual void Show(const QString& text, const QString& title, PromptIcon icon) = 0;
};
