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
    ~PtyLine() { close(); }

    bool open(std::string& error);
    void close();

    int masterFd() const { return m_master; }
    const std::string& terminalPath() const { return m_terminalPath; }

    // What the tool has sent so far; empty when nothing is waiting.
    QByteArray readAvailable();
    // The settings the tool last gave the terminal side.
    std::optional<ObservedLine> observe() const;
    // Hands the bytes to the terminal side at once. Bytes it has no room for are
    // lost, as on a line nobody listens to.
    void write(const QByteArray& bytes);

private:
    int m_master = -1;
    int m_terminal = -1;
    std::string m_terminalPath;
};
