/*
 * Both boxes come from one helper as modeless children of the given window that delete themselves
 * on closing, so no pointer to them is kept.
 */
#include "HelpBoxes.h"

#include "HelpTexts.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

QMessageBox* BoxBeside(QWidget* window, const QString& title, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Close, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    return box;
}

} // namespace

void ShowGuide(QWidget* window)
{
    BoxBeside(window, QCoreApplication::translate("HelpBoxes", "使用说明"), GuideText())->show();
}

void ShowAbout(QWidget* window)
{
    QMessageBox* box =
        BoxBeside(window, QCoreApplication::translate("HelpBoxes", "关于"), AboutText(QStringLiteral(ZRV7716_VERSION)));
    // AboutText returns HTML, so the format is set outright instead of leaving Qt to detect it.
    box->setTextFormat(Qt::RichText);
    box->setIconPixmap(window->windowIcon().pixmap(48, 48));
    box->show();
}
