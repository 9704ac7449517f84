#pragma once
// A control of a window's form found by its object name, as the screenshot
// programs, the tests and the benchmarks reach the tool windows' controls (the
// windows keep them to themselves). A name that is not there, or a control of
// another kind, stops the program with both named, rather than going on with a
// null control.

#include <QObject>
#include <QString>
#include <QtGlobal>

template <typename W>
W* Named(const QObject& window, const char* name)
{
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("%s has no %s named \"%s\"", qPrintable(window.objectName()), W::staticMetaObject.className(), name);
    return w;
}
