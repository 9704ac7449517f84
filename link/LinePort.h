#pragma once
// What a serial-library port keeps of the line it stands on: the bytes the line
// has delivered, held until the port's poll reads them, and whether the line has
// gone. Both kinds of port (a serial device, a network line) keep it so.

#include "Line.h"

#include <QByteArray>
#include <functional>

class LinePort
{
public:
    // What arrives between two polls is bounded, as a serial port's read buffer is.
    static constexpr qsizetype kHeldBytes = 64 * 1024;
    // With less room than this the line is paused, so that the device holds what
    // follows; a line that pauses brings no more than this at once.
    static constexpr qsizetype kRoomForAnArrival = 4096;

    // Holds the line's bytes and keeps its going; each wakes the watcher. `vanished`
    // is told the line's reason first. The port must outlive the line's signals.
    void Listen(ILine& line, std::function<void(const SerialError&)> vanished);
    // Moves up to len held bytes to buf, oldest first; the number moved.
    int Take(char* buf, int len);
    // Drops what is held (a line opened again brings none of the old bytes).
    void DropHeld();
    qsizetype Held() const { return held.size(); }

    bool HungUp() const { return hungUp; }
    // The line is in use again after a hang-up.
    void Resumed() { hungUp = false; }

    // `wake` is called whenever a read would see something new; none: nobody watches.
    void Watch(std::function<void()> wake) { watcher = std::move(wake); }
    void Wake() const;

private:
    void PauseWhenFull();

    ILine* line = nullptr;
    bool paused = false;
    QByteArray held;
    std::function<void()> watcher;
    bool hungUp = false;
};
