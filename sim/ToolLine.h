#pragma once
// The module's end of a line to the tool, whichever way it is carried (a
// pseudo-terminal, a TCP connection): what the server waits on and writes to.

#include <QByteArray>
#include <cstdint>

// What a wait for a line's bytes waits on: a descriptor where there are
// descriptors, a handle where there are handles.
struct LineWaitable
{
    std::intptr_t native = -1;
};

class ToolLine
{
public:
    virtual ~ToolLine() = default;

    virtual LineWaitable WaitOn() const = 0;
    // Hands the bytes to the tool at once. Bytes it has no room for are lost, as
    // on a line nobody listens to.
    virtual void Write(const QByteArray& bytes) = 0;
    virtual void Close() = 0;
};
