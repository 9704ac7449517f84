#pragma once
// The module's end of the serial line: one side of a pseudo-terminal, whose
// other side the tool opens as a serial port. The module keeps that side open
// itself too, so the line survives while the tool has it closed. Its one
// implementation is chosen when building (PtyLinePosix.cpp).

#include "LineSettings.h"
#include "ToolLine.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <string>

class PtyLine : public ToolLine
{
public:
    // A new line; none, with `error` saying why, when the system gives none.
    static std::unique_ptr<PtyLine> Open(std::string& error);

    // The name the tool opens.
    virtual const std::string& TerminalPath() const = 0;
    // What the tool has sent so far; empty when nothing is waiting.
    virtual QByteArray ReadAvailable() = 0;
    // The settings the tool last gave its side of the line.
    virtual std::optional<ObservedLine> Observe() const = 0;
};
