#pragma once
// Hands a document or web address to the desktop shell's default action.

#include <QString>
#include <functional>

// The show command that shows a window without activating it.
inline constexpr int SW_SHOWNOACTIVATE = 4;

// Opens file (an address without a scheme is taken as http) in directory with the
// given show command; the shell's result is not examined. The desktop here takes
// neither a directory nor a show command, so both are only carried.
void ShellOpen(const QString& file, const QString& directory, int showCommand);

// The shell as the splash window sees it, so that tests can take the call.
using ShellOpenFunction = std::function<void(const QString& file, const QString& directory, int showCommand)>;
