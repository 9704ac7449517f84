#pragma once
// The module's end of the serial line: a pseudo-terminal master. The sim also keeps
// the terminal side open itself, so the pty survives while the tool has it closed.

#include "LineSettings.h"

#include <QByteArray>
#include <optional>
#include <string>

class PtyLine
{
public:
    PtyLine() = default;
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;
    ~PtyLine() { Close(); }

    bool Open(std::string& error);
    void Close();

    int MasterFd() const { return master; }
    const std::string& TerminalPath() const { return terminalPath; }

    // What the tool has sent so far; empty when nothing is waiting.
    QByteArray ReadAvailable();
    // The settings the tool last gave the terminal side.
    std::optional<ObservedLine> Observe() const;
    // Hands the bytes to the terminal side at once. Bytes it has no room for are
    // lost, as on a line nobody listens to.
    void Write(const QByteArray& bytes);

private:
    int master = -1;
    int terminal = -1;
    std::string terminalPath;
};
