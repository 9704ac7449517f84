#pragma once
// The symbolic link through which the tool finds the virtual module's terminal.

#include <string>

// $XDG_RUNTIME_DIR/zrv7716/ttyVIRT, else /tmp/zrv7716-$UID/ttyVIRT. Creates the
// folder (mode 0700) and refuses one that is not a private folder of this user.
bool PrepareDefaultLinkPath(std::string& path, std::string& error);

// Points path at target, creating missing folders on the way (mode 0700). Only a
// missing path or an existing symbolic link is accepted; a regular file, folder
// or device at path is left alone and refused.
bool InstallLink(const std::string& target, const std::string& path, std::string& error);

// Removes path if it still is a symbolic link to target (another sim may have taken it over).
void RemoveLink(const std::string& path, const std::string& target);
