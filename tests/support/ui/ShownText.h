#pragma once
// What a parameter field shows: a text box's text or a list's selected entry.

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

inline QString ShownText(const QWidget& window, const QString& name)
{
    if (auto* box = window.findChild<QLineEdit*>(name))
        return box->text();
    if (auto* list = window.findChild<QComboBox*>(name))
        return list->currentText();
    return QStringLiteral("<no field %1>").arg(name);
}
