/*
 * Binds the program's time hooks to real timers and clock.
 */
#include "Seams.h"

#include <QCoreApplication>

Seams Seams::Real(Prompt* prompt)
{
    Seams s;
    s.NewTimer = NewQtTimer;
    s.GetTickCount = MonotonicTickCount;
    s.DoEvents = [] { QCoreApplication::processEvents(); };
    // Not owned: the prompt must outlive its users.
    s.prompt = prompt;
    return s;
}
