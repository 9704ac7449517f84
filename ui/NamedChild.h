#pragma once
// A control made as a child of its frame under the name the layout gives it.

#include <QString>
#include <QWidget>

template <typename W>
W* makeChild(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
