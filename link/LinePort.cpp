/*
 * Bytes the line signals are held here until Take copies them out. An arrival that leaves little
 * room pauses the line, and Take or DropHeld lets it go on once room is back.
 */
#include "LinePort.h"

#include <algorithm>
#include <cstring>

void LinePort::Listen(ILine& listened, std::function<void(const SerialError&)> vanished)
{
    line = &listened;
    QObject::connect(line, &ILine::BytesArrived, line, [this](const QByteArray& bytes, int64_t) {
        // Only what still fits is kept: with 65000 bytes held, 536 more.
        held += bytes.first(std::min(bytes.size(), kHeldBytes - held.size()));
        PauseWhenFull();
        Wake();
    });
    QObject::connect(line, &ILine::Vanished, line, [this, vanished = std::move(vanished)](const SerialError& e) {
        hungUp = true;
        if (vanished)
            vanished(e);
        Wake();
    });
}

int LinePort::Take(char* buf, int len)
{
    const int n = int(std::min<qsizetype>(len, held.size()));
    if (n > 0) {
        std::memcpy(buf, held.constData(), size_t(n));
        held.remove(0, n);
        PauseWhenFull();
    }
    return n;
}

void LinePort::DropHeld()
{
    held.clear();
    PauseWhenFull();
}

void LinePort::PauseWhenFull()
{
    // Full from 61441 held bytes on (65536 - 61441 = 4095, less than 4096).
    const bool full = kHeldBytes - held.size() < kRoomForAnArrival;
    if (line && full != paused) {
        paused = full;
        line->PauseArrivals(paused);
    }
}

void LinePort::Wake() const
{
    if (watcher)
        watcher();
}
