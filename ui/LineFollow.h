#pragma once
// Moves the main window's port to the line settings a module has just been
// given, the way the operator would: the connection panel closes the port,
// selects the new rate, stop bits and parity, and opens it again.

struct LineCodes;
class ConnectionPanel;

// False, with the port left closed, when the PC cannot run the settings (1.5
// stop bits, or a rate its lists do not hold) or the port does not open again.
bool FollowLine(ConnectionPanel& panel, const LineCodes& line);
