#pragma once
// The words of a stopped set-up transfer (SetupTransfer), in the current
// language: what happened and at which step, the step named by the main window's
// frame that shows its register.

#include "SetupTransfer.h"

#include <QString>

QString SetupFailureText(const SetupFailure& failure);
