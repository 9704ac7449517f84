#include "MessageBoxPrompt.h"

#include <QApplication>
#include <QMessageBox>

void MessageBoxPrompt::Show(const QString& text, const QString& title, PromptIcon icon)
{
    const QMessageBox::Icon shown = icon == PromptIcon::Information ? QMessageBox::Information
                                    : icon == PromptIcon::Warning   ? QMessageBox::Warning
                                                                    : QMessageBox::NoIcon;
    QMessageBox box(shown, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool MessageBoxPrompt::Ask(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
