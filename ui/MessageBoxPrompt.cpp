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
