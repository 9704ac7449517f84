#pragma once
// A value read from the module as the window shows it: the number ("25.3"), or
// "错误" for a failed sensor, in the window's language.

#include "FieldUpdate.h"

#include <QString>

QString ShownText(const Reading& reading);
